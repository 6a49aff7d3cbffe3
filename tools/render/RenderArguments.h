#pragma once
// The renderer's command line: percussomatic-render [--card FILE] [--seconds S] OUT.wav

#include <string>
#include <vector>

namespace quillmark::render {

inline constexpr double kDefaultSeconds = 8.0;
// The render streams to the file, so only the WAV format bounds it: its 32-bit sizes hold
// 6 h 12 min 49 s of 48 kHz 16-bit stereo.
inline constexpr double kMaxSeconds = 22369.0;

struct RenderRequest {
    std::string cardPath;  // empty: the built-in demo card
    double seconds = kDefaultSeconds;
    std::string outputPath;
    bool help = false;  // --help: print the usage, render nothing
};

struct ParsedArguments {
    bool ok = false;
    RenderRequest request;
    std::string error;  // one line, when not ok
};

ParsedArguments ParseRenderArguments(const std::vector<std::string>& arguments);

const char* RenderUsage();

}  // namespace quillmark::render

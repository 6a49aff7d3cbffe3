#pragma once
// The renderer's command line: percussomatic-render [--card FILE] [--seconds S] OUT.wav

#include <string>
#include <vector>

namespace quillmark::render {

inline constexpr double kDefaultSeconds = 8.0;
// Ten minutes of 16-bit stereo is 115 MB held in memory before it is written.
inline constexpr double kMaxSeconds = 600.0;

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

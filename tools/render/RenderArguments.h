#pragma once
// The renderer's command line:
// percussomatic-render [--card FILE] [--seconds S | --bars N] OUT.wav

#include <cstdint>
#include <string>
#include <vector>

namespace quillmark::render {

inline constexpr double kDefaultSeconds = 8.0;
// The render streams to the file, so only the WAV format bounds it: its 32-bit sizes hold
// 6 h 12 min 49 s of 48 kHz 16-bit stereo.
inline constexpr double kMaxSeconds = 22369.0;
// A bar is 16 steps; at the fastest tempo, 240 BPM, one second. The card's own tempo may
// bound it lower, which only the card tells (RenderFrames).
inline constexpr uint64_t kStepsPerBar = 16;
inline constexpr uint64_t kMaxBars = 22369;

struct RenderRequest {
    std::string cardPath;  // empty: the built-in demo card
    double seconds = kDefaultSeconds;
    uint64_t bars = 0;  // 0: render `seconds`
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

struct RenderLength {
    bool ok = false;
    uint64_t frames = 0;
    std::string error;  // one line, when not ok
};

// The frames the request renders at rate, on a grid of framesPerStep (the card's tempo):
// whole bars end where the grid's next bar would start, to the nearest frame, so a loop of
// them repeats seamlessly. Refused beyond what a WAV file holds.
RenderLength RenderFrames(const RenderRequest& request, uint32_t rate, double framesPerStep);

}  // namespace quillmark::render

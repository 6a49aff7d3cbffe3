#pragma once
// The line a long render keeps up to date on a terminal: redrawn in place (carriage return)
// at most ten times a second, and only once the render has run for a second, so a short
// one prints nothing.

#include <chrono>
#include <cstdint>
#include <string>

namespace quillmark::render {

class ProgressLine {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kQuietStart{1000};
    static constexpr std::chrono::milliseconds kInterval{100};

    ProgressLine(uint64_t totalFrames, uint32_t rate, Clock::time_point start)
        : totalFrames_(totalFrames), rate_(rate), start_(start) {}

    // What to print when framesDone are rendered at now; empty when the line stays as it is.
    std::string At(uint64_t framesDone, Clock::time_point now);
    // The line's last state and its end, once every frame is rendered; empty when it never showed.
    std::string End();
    bool Shown() const { return shown_; }

private:
    std::string Text(uint64_t framesDone) const;

    uint64_t totalFrames_;
    uint32_t rate_;
    Clock::time_point start_;
    Clock::time_point shownAt_{};
    bool shown_ = false;
};

}  // namespace quillmark::render

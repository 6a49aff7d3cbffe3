/*
 * Paces and formats the progress text: elapsed time decides whether the line is redrawn, and the
 * closing newline comes only if it was ever shown.
 */
#include "ProgressLine.h"

#include <cstdio>

namespace quillmark::render {

std::string ProgressLine::Text(uint64_t framesDone) const {
    char text[96];
    const double rate = static_cast<double>(rate_);
    // A zero total is caught before the division; otherwise the percentage is cut, so 999 of 1000
    // frames shows 99%.
    const auto percent = totalFrames_ == 0 ? 100 : static_cast<int>(100 * framesDone / totalFrames_);
    std::snprintf(text, sizeof text, "\rrendered %.1f of %.1f s (%d%%)", static_cast<double>(framesDone) / rate,
                  static_cast<double>(totalFrames_) / rate, percent);
    return text;
}

std::string ProgressLine::At(uint64_t framesDone, Clock::time_point now) {
    if (now - start_ < kQuietStart || (shown_ && now - shownAt_ < kInterval)) return {};
    shown_ = true;
    shownAt_ = now;
    return Text(framesDone);
}

std::string ProgressLine::End() {
    if (!shown_) return {};
    return Text(totalFrames_) + "\n";
}

}  // namespace quillmark::render

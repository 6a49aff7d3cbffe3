#pragma once
// The session over the system's Link library, in the Linux and the Windows build alike. Its
// clock is not the steady clock (CLOCK_MONOTONIC_RAW on Linux, the performance counter in
// microseconds on Windows), which stands a steady offset apart, so each capture reads both
// clocks once and converts with that offset. Included by the seam's implementation and by
// the benchmark, which times the capture beside the seam's headless twin (hence a name of
// its own: the seam's `LinkSession` is the twin's there).

#include <ableton/Link.hpp>

#include <chrono>
#include <optional>

#include "platform/LinkSession.h"

namespace quillmark::platform {

struct AbletonLinkSession {
    explicit AbletonLinkSession(double bpm) : link(bpm) {}

    ableton::Link link;
    // The audio thread's slot: the state captured for the current period.
    std::optional<ableton::Link::SessionState> audio;
    std::chrono::microseconds steadyToLink{0};

    void Capture() {
        const auto steadyNow = std::chrono::steady_clock::now();
        const std::chrono::microseconds linkNow = link.clock().micros();
        steadyToLink = linkNow - std::chrono::duration_cast<std::chrono::microseconds>(steadyNow.time_since_epoch());
        audio.emplace(link.captureAudioSessionState());
    }
    std::chrono::microseconds ToLink(LinkTime time) const {
        return std::chrono::duration_cast<std::chrono::microseconds>(time.time_since_epoch()) + steadyToLink;
    }
    LinkTime FromLink(std::chrono::microseconds micros) const { return LinkTime(micros - steadyToLink); }
};

}  // namespace quillmark::platform

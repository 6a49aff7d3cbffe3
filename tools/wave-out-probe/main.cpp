// percussomatic-wave-out-probe [--seconds S]
//
// Opens the desktop build's audio output as the engine does (48 kHz, 512-frame periods,
// four of them) and plays S seconds of a signal whose every frame says where it belongs in
// the stream: left rises by 8 each frame through a 4096-frame sawtooth, never 0, and right
// is its negative. A recording then shows whether any period was lost, repeated or played
// out of turn. Prints the stream it got, how many frames were asked for, whether the
// requests took the buffers in turn and their time stamps only went forward, the stream's
// health, and whether any request came after the close returned.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "platform/AudioOutput.h"

namespace {

using Clock = std::chrono::steady_clock;
using quillmark::platform::AudioOutputStatus;

constexpr uint32_t kSawFrames = 4096;

constexpr std::size_t kQueued = 4;

struct Probe {
    std::atomic<uint64_t> frames{0};
    std::atomic<uint64_t> calls{0};
    std::atomic<bool> backwards{false};
    std::atomic<bool> outOfTurn{false};
    Clock::time_point lastCalledAt{};
    const int16_t* buffers[kQueued] = {};  // in the order the first requests used them
};

int16_t SawValue(uint64_t frame) {
    return static_cast<int16_t>((static_cast<int>(frame % kSawFrames) - static_cast<int>(kSawFrames / 2)) * 8 + 4);
}

void Fill(void* context, const quillmark::platform::AudioPeriod& period) {
    int16_t* const out = period.out;
    const uint32_t frames = period.frames;
    const Clock::time_point calledAt = period.calledAt;
    auto& probe = *static_cast<Probe*>(context);
    const uint64_t first = probe.frames.load();
    for (uint32_t i = 0; i < frames; ++i) {
        const int16_t value = SawValue(first + i);
        out[2 * i] = value;
        out[2 * i + 1] = static_cast<int16_t>(-value);
    }
    if (calledAt < probe.lastCalledAt) probe.backwards.store(true);
    // The queue plays in order, so the buffers must come back, and be asked for, in turn.
    const uint64_t call = probe.calls.load();
    const int16_t*& expected = probe.buffers[call % kQueued];
    if (call < kQueued) expected = out;
    if (expected != out) probe.outOfTurn.store(true);
    probe.lastCalledAt = calledAt;
    probe.frames.store(first + frames);
    probe.calls.fetch_add(1);
}

const char* StatusText(AudioOutputStatus status) {
    switch (status) {
        case AudioOutputStatus::ok: return "ok";
        case AudioOutputStatus::noDevice: return "no device";
        case AudioOutputStatus::formatRefused: return "format refused";
        case AudioOutputStatus::serverGone: return "server gone";
    }
    return "unknown";
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 2.0;
    if (argc == 3 && std::string_view(argv[1]) == "--seconds") {
        char* end = nullptr;
        seconds = std::strtod(argv[2], &end);
        if (end == argv[2] || *end != '\0' || seconds < 0.1 || seconds > 600.0) seconds = -1.0;
    } else if (argc != 1) {
        seconds = -1.0;
    }
    if (seconds < 0.0) {
        std::fprintf(stderr, "usage: percussomatic-wave-out-probe [--seconds S]\n");
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    Probe probe;
    quillmark::platform::AudioOutputRequest request;
    const auto opened = quillmark::platform::OpenAudioOutput(request, &Fill, &probe);
    std::printf("open: %s\n", StatusText(opened.status));
    if (opened.device == nullptr) return 1;
    std::printf("system: %s, period %u frames\n",
                std::string(quillmark::platform::AudioOutputSystemName(opened.device)).c_str(), opened.periodFrames);
    const AudioOutputStatus started = quillmark::platform::StartAudioOutput(opened.device);
    std::printf("start: %s\n", StatusText(started));
    const Clock::time_point begin = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double elapsed = std::chrono::duration<double>(Clock::now() - begin).count();
    std::printf("health: %s\n", StatusText(quillmark::platform::AudioOutputHealth(opened.device)));
    quillmark::platform::CloseAudioOutput(opened.device);
    const uint64_t callsAtClose = probe.calls.load();
    std::printf("frames: %llu in %llu requests over %.3f s\n", static_cast<unsigned long long>(probe.frames.load()),
                static_cast<unsigned long long>(callsAtClose), elapsed);
    std::printf("time stamps: %s\n", probe.backwards.load() ? "went backwards" : "forward");
    std::printf("buffers: %s\n", probe.outOfTurn.load() ? "out of turn" : "in turn");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::printf("requests after close: %llu\n", static_cast<unsigned long long>(probe.calls.load() - callsAtClose));
    return 0;
}

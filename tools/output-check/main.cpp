// percussomatic-output-check [--seconds S] [--lead MS] [--gap MS] [--expected DIR]
//
// Opens the audio output the way start-up does, loads the instruments, stays silent for the
// lead time, then strikes three short instruments `gap` apart and keeps the output open until
// S seconds have passed since the open. It prints which sound system carries the stream, the
// device's period, the peak each hit should reach (rendered offline through a second engine)
// and whether the server went away meanwhile. Without any device it runs the same, silently.
// With --expected, each hit's offline rendering is also written to DIR/hit_N.raw (16-bit
// stereo, native byte order) for comparing a recording sample by sample.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "audio/AudioEngine.h"
#include "audio/Instruments.h"
#include "audio/SoundPart.h"
#include "panel/AssetDirectory.h"
#include "platform/AudioOutput.h"

using namespace quillmark;
using Clock = std::chrono::steady_clock;

namespace {

struct Options {
    double seconds = 3.0;
    int leadMs = 800;
    int gapMs = 700;
    std::string expectedDir;
};

struct Hit {
    int instrument;
    float gain;
};

// Short instruments only, so that with the default gap no two hits overlap.
constexpr Hit kHits[] = {{11, 0.8f}, {7, 0.8f}, {10, 0.8f}};

bool ParseNumber(const char* text, double low, double high, double& value) {
    char* end = nullptr;
    value = std::strtod(text, &end);
    return end != text && *end == '\0' && value >= low && value <= high;
}

bool Parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view flag = argv[i];
        double value = 0.0;
        if (i + 1 >= argc) return false;
        const char* text = argv[++i];
        if (flag == "--seconds" && ParseNumber(text, 0.1, 600.0, value)) {
            options.seconds = value;
        } else if (flag == "--lead" && ParseNumber(text, 0.0, 60000.0, value)) {
            options.leadMs = static_cast<int>(value);
        } else if (flag == "--gap" && ParseNumber(text, 0.0, 60000.0, value)) {
            options.gapMs = static_cast<int>(value);
        } else if (flag == "--expected") {
            options.expectedDir = text;
        } else {
            return false;
        }
    }
    return true;
}

// A hit on its own, through the same mixer with the same settings, until it is freed.
std::vector<int16_t> RenderAlone(const Hit& hit) {
    AudioEngine twin;
    twin.SetAutoStop(true, 0.00001f, 100, 50);
    LoadInstrumentsInto(twin, FindAsset);
    twin.TriggerVoice(hit.instrument, hit.gain);
    std::vector<int16_t> all;
    while (twin.ActiveVoiceCount() > 0) {
        const std::size_t at = all.size();
        all.resize(at + 2 * kBlockFrames);
        twin.RenderBlock(all.data() + at, kBlockFrames);
    }
    return all;
}

int PeakOf(const std::vector<int16_t>& pcm) {
    int peak = 0;
    for (int16_t v : pcm) peak = std::max(peak, std::abs(static_cast<int>(v)));
    return peak;
}

void WriteRaw(const std::string& path, const std::vector<int16_t>& pcm) {
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(pcm.data(), sizeof(int16_t), pcm.size(), file);
        std::fclose(file);
    } else {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
    }
}

const char* HealthText(platform::AudioOutputStatus status) {
    switch (status) {
        case platform::AudioOutputStatus::ok: return "ok";
        case platform::AudioOutputStatus::noDevice: return "no device";
        case platform::AudioOutputStatus::formatRefused: return "format refused";
        case platform::AudioOutputStatus::serverGone: return "server gone";
    }
    return "unknown";
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!Parse(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: percussomatic-output-check [--seconds S] [--lead MS] [--gap MS] [--expected DIR]\n");
        return 2;
    }

    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // lines appear as they happen, even in a pipe
    const Clock::time_point opened = Clock::now();
    // On the heap: the engine's voices and accumulators are large.
    const auto sound = std::make_unique<SoundPart>();
    AudioEngine& audioEngine = sound->audioEngine;
    const bool open = audioEngine.OpenOutput();
    if (open) {
        std::printf("output: %s, period %u frames\n", std::string(audioEngine.OutputSystemName()).c_str(),
                    audioEngine.OutputPeriodFrames());
    } else {
        std::printf("output: none, running silently\n");
    }
    audioEngine.SetAutoStop(true, 0.00001f, 100, 50);
    LoadInstruments(*sound);

    const auto seconds = [&] { return std::chrono::duration<double>(Clock::now() - opened).count(); };
    const auto waitUntil = [&](double at) {
        while (seconds() < at) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };

    double at = options.leadMs / 1000.0;
    int number = 0;
    for (const Hit& hit : kHits) {
        waitUntil(at);
        audioEngine.TriggerVoice(hit.instrument, hit.gain);
        const double struck = seconds();
        const std::vector<int16_t> alone = RenderAlone(hit);
        const int peak = PeakOf(alone);
        ++number;
        if (!options.expectedDir.empty()) {
            WriteRaw(options.expectedDir + "/hit_" + std::to_string(number) + ".raw", alone);
        }
        std::printf("hit at %.3f s: %s, gain %.2f, expected peak %d (%.6f)\n", struck,
                    InstrumentFileName(hit.instrument), hit.gain, peak, peak / 32768.0);
        at += options.gapMs / 1000.0;
    }

    waitUntil(options.seconds);
    std::printf("health: %s\n", open ? HealthText(audioEngine.OutputHealth()) : "silent");
    audioEngine.CloseOutput();
    std::printf("closed after %.2f s\n", seconds());
    return 0;
}

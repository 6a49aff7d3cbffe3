// percussomatic-instrument-preview OUTDIR
//
// Loads the embedded instruments the way start-up does and plays them through the mixer,
// as the machine would, writing:
//   OUTDIR/<file name>            each instrument alone, until silence detection frees it
//   OUTDIR/all_instruments.wav    the twelve one after the other, by instrument number
//   OUTDIR/line_pairs.wav         A then B of each line, to judge the pairs on one fader
//   OUTDIR/rolling_snare_steps.wav the roll started on every step at 120 and 240 BPM
//   OUTDIR/groove.wav             a two-bar beat with every fader at the same height
//   OUTDIR/measures.txt           the table printed to standard output

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tools/instrument-preview/PreviewMix.h"
#include "tools/instrument-preview/SoundMeasures.h"
#include "tools/instrument-preview/Wav16.h"
#include "audio/AudioEngine.h"
#include "audio/Instruments.h"
#include "panel/AssetDirectory.h"

using namespace quillmark;
using preview::Trigger;

namespace {

std::string MeasureLine(const char* name, const std::vector<int16_t>& pcm, double freedSeconds) {
    std::vector<float> left, right;
    for (std::size_t i = 0; i + 1 < pcm.size(); i += 2) {
        left.push_back(pcm[i] / 32768.0f);
        right.push_back(pcm[i + 1] / 32768.0f);
    }
    const measures::StereoView view{left, right, static_cast<double>(kOutputRate)};
    const measures::Spectrum spectrum = measures::LongTermSpectrum(view);
    char line[256];
    std::snprintf(line, sizeof line, "%-18s %7.2f %8.2f %7.3f %9.0f %9.0f %6.3f %7.2f\n", name,
                  measures::PeakDb(view), measures::RmsDb(view, 0.2), measures::DecaySeconds(view),
                  measures::CentroidHz(spectrum), measures::DominantHz(spectrum), measures::Correlation(view),
                  freedSeconds);
    return line;
}

// Sixteenth-note steps of a pattern: one string per instrument number, 'x' = hole.
std::vector<Trigger> Pattern(const std::vector<std::pair<int, const char*>>& rows, double bpm, int bars,
                             float gain) {
    const double step = 60.0 / (bpm * 4.0);
    std::vector<Trigger> triggers;
    for (int bar = 0; bar < bars; ++bar) {
        for (const auto& [number, holes] : rows) {
            for (int s = 0; holes[s] != '\0'; ++s) {
                if (holes[s] == 'x') triggers.push_back({(bar * 16 + s) * step, number, gain});
            }
        }
    }
    return triggers;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: percussomatic-instrument-preview OUTDIR\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::error_code error;
    std::filesystem::create_directories(out, error);

    auto engine = std::make_unique<AudioEngine>();
    engine->SetAutoStop(true, 0.00001f, 100, 50);
    const LineSamples loaded = LoadInstrumentsInto(*engine, FindAsset);
    for (int number = 0; number < kInstrumentCount; ++number) {
        if (loaded[InstrumentLineOf(number)][InstrumentSideOf(number)] != number) {
            std::fprintf(stderr, "the embedded %s does not load\n", InstrumentFileName(number));
            return 1;
        }
    }

    bool ok = true;
    auto write = [&](const std::string& name, const std::vector<int16_t>& pcm) {
        if (!preview::WriteWav16Stereo((out / name).string(), pcm, kOutputRate)) {
            std::fprintf(stderr, "cannot write %s\n", (out / name).string().c_str());
            ok = false;
        }
    };

    std::ostringstream table;
    table << "instrument         peak dB  rms200 dB  T60 s  centroid  dominant  L/R r  freed s\n";
    for (int number = 0; number < kInstrumentCount; ++number) {
        const preview::SingleHit hit = preview::RenderUntilFreed(*engine, number, 10.5);
        write(InstrumentFileName(number), hit.pcm);
        table << MeasureLine(InstrumentFileName(number), hit.pcm, hit.freedSeconds);
    }

    std::vector<Trigger> sequence;
    for (int number = 0; number < kInstrumentCount; ++number) sequence.push_back({number * 0.6, number, 1.0f});
    write("all_instruments.wav", preview::RenderTriggers(*engine, sequence, 12 * 0.6 + 2.0));

    std::vector<Trigger> pairs;
    for (int line = 0; line < kInstrumentLineCount; ++line) {
        pairs.push_back({line * 1.6, InstrumentNumber(line, kSideA), 1.0f});
        pairs.push_back({line * 1.6 + 0.8, InstrumentNumber(line, kSideB), 1.0f});
    }
    write("line_pairs.wav", preview::RenderTriggers(*engine, pairs, 6 * 1.6 + 1.0));

    const char* everyStep = "xxxxxxxxxxxxxxxx";
    std::vector<Trigger> rolls = Pattern({{0, everyStep}}, 120.0, 1, 1.0f);
    for (Trigger t : Pattern({{0, everyStep}}, 240.0, 2, 1.0f)) rolls.push_back({t.seconds + 3.0, t.sampleIndex, t.gain});
    write("rolling_snare_steps.wav", preview::RenderTriggers(*engine, rolls, 6.5));

    const std::vector<std::pair<int, const char*>> beat = {
        {11, "x.....x...x....."},  // bass drum
        {3, "....x.......x..."},   // snare
        {5, "x.x.x.x.x.x.x.x."},   // charleston
        {7, "...x.....x....x."},   // clave
        {1, "x..............."},   // cymbal 1
        {9, "...........x.x.."},   // timbal 1
        {4, "..............x."},   // timbal 2
    };
    write("groove.wav", preview::RenderTriggers(*engine, Pattern(beat, 110.0, 2, 0.5f), 6.0));

    std::printf("%s", table.str().c_str());
    std::ofstream(out / "measures.txt") << table.str();
    return ok ? 0 : 1;
}

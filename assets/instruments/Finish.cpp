// The chain every voice goes through on its way to the file.

#include <algorithm>
#include <array>
#include <cmath>

#include "assets/instruments/Dsp.h"
#include "assets/instruments/Instruments.h"
#include "assets/instruments/Loudness.h"

namespace quillmark::instruments {
namespace {

// Highest peak a file may reach, dBFS.
constexpr double kPeakCeilingDb = -1.0;
constexpr double kFullScale = 8388608.0;  // 2^23

// The machine plays these files at half their rate by taking every second frame without
// filtering, so whatever lies above 24 kHz would fold back; a sixteenth-order Butterworth
// low-pass (40 dB down at 24 kHz, 60 dB at 28 kHz) keeps that out.
void RemoveUltrasonics(std::vector<double>& x) {
    constexpr int kOrder = 16;
    std::array<Biquad, kOrder / 2> sections;
    for (int k = 0; k < kOrder / 2; ++k) {
        const double q = 1.0 / (2.0 * Sin((2 * k + 1) * kPi / (2 * kOrder)));
        sections[k] = LowPassBiquad(18000.0, q);
    }
    for (double& v : x) {
        for (Biquad& s : sections) v = s.Process(v);
    }
}

// Decaying sines have a mean; a gentle high-pass far below the lowest voice removes it.
void RemoveDc(std::vector<double>& x) {
    OnePole lowCut(12.0);
    for (double& v : x) v = lowCut.High(v);
}

void FadeOut(std::vector<double>& x, std::size_t fadeStart) {
    const std::size_t end = x.size();
    if (fadeStart >= end) return;
    const double length = static_cast<double>(end - fadeStart);
    for (std::size_t i = fadeStart; i < end; ++i) {
        x[i] *= 0.5 * (1.0 + Cos(kPi * (i - fadeStart + 1) / length));
    }
}

double Peak(const std::vector<double>& x) {
    double peak = 0.0;
    for (double v : x) peak = std::max(peak, std::fabs(v));
    return peak;
}

}  // namespace

RenderedInstrument RenderInstrument(const InstrumentRecipe& recipe) {
    const std::size_t cut = std::min(recipe.frames, SecondsToFrames(recipe.fadeEnd));
    Sound sound(cut);
    recipe.render(sound);
    for (std::vector<double>* channel : {&sound.left, &sound.right}) {
        RemoveUltrasonics(*channel);
        RemoveDc(*channel);
        FadeOut(*channel, SecondsToFrames(recipe.fadeStart));
    }

    const double loudness = MomentaryLoudness(sound.left, sound.right);
    const double loudnessGain = DbToGain(recipe.loudness - loudness);
    const double peakGain = DbToGain(kPeakCeilingDb) / std::max(Peak(sound.left), Peak(sound.right));
    const double gain = std::min(loudnessGain, peakGain);

    // Plain rounding, no dither: the tail after the cut must stay exactly zero.
    RenderedInstrument out{std::vector<int32_t>(2 * recipe.frames, 0), loudness, GainToDb(gain),
                           peakGain < loudnessGain};
    for (std::size_t i = 0; i < cut; ++i) {
        out.interleaved[2 * i] = static_cast<int32_t>(std::lround(sound.left[i] * gain * kFullScale));
        out.interleaved[2 * i + 1] = static_cast<int32_t>(std::lround(sound.right[i] * gain * kFullScale));
    }
    return out;
}

}  // namespace quillmark::instruments

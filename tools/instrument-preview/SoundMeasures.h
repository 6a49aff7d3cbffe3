#pragma once
// Objective measures of a stereo sound, used to judge and balance the instruments: by the
// listening tool for its table and by the instrument tests for their bounds.

#include <cstddef>
#include <span>
#include <vector>

namespace quillmark::measures {

struct StereoView {
    std::span<const float> left;
    std::span<const float> right;
    double rate;  // Hz
};

double ToDb(double linear);  // -200 for 0

double PeakDb(StereoView s);
// RMS over both channels of frames [0, seconds × rate).
double RmsDb(StereoView s, double seconds);
// Mean of both channels over the whole sound.
double Mean(StereoView s);
// Pearson correlation of left and right over the whole sound (1 when both are silent).
double Correlation(StereoView s);
// Seconds from the loudest 2-ms RMS block of the mid channel to the last block within 60 dB
// of it.
double DecaySeconds(StereoView s);
// First frame whose magnitude reaches `fraction` of the peak, in seconds.
double OnsetSeconds(StereoView s, double fraction);

// Long-term power spectrum of the mid channel: Hann windows of 8192 frames, half overlap,
// over the frames before the trailing silence.
struct Spectrum {
    double binHz;
    std::vector<double> power;  // bins 0 .. 4096
};
Spectrum LongTermSpectrum(StereoView s);
// Power-weighted mean frequency between 20 Hz and 20 kHz.
double CentroidHz(const Spectrum& spectrum);
// Frequency of the strongest bin between 20 Hz and 20 kHz.
double DominantHz(const Spectrum& spectrum);
// Share of the power at or above `hz`, in dB (relative to all bins).
double PowerAboveDb(const Spectrum& spectrum, double hz);

// Frames before the trailing exact zeros of both channels.
std::size_t SoundingFrames(StereoView s);

}  // namespace quillmark::measures

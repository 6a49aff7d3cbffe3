/*
 * Finds how loud a stereo sound gets at its loudest moment. Each channel runs through the shelf
 * and then the low cut, and the squares of the result build up a prefix array. Subtracting two
 * entries of that array gives the energy of any stretch in one step, so a sliding window needs no
 * inner loop. The filters are made afresh for each channel, so no state carries over between
 * channels or calls.
 */
#include "assets/instruments/Loudness.h"

#include <algorithm>
#include <cmath>

#include "assets/instruments/Dsp.h"

namespace quillmark::instruments {
namespace {

// The two stages of the broadcast loudness weighting, designed for kSampleRate.
Biquad HeadShelf() {
    const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
    const double k = Tan(kPi * f0 / kSampleRate);
    const double vh = DbToGain(gainDb);
    const double vb = Pow(vh, 0.4996667741545416);
    const double a0 = 1.0 + k / q + k * k;
    Biquad f;
    f.b0 = (vh + vb * k / q + k * k) / a0;
    f.b1 = 2.0 * (k * k - vh) / a0;
    f.b2 = (vh - vb * k / q + k * k) / a0;
    f.a1 = 2.0 * (k * k - 1.0) / a0;
    f.a2 = (1.0 - k / q + k * k) / a0;
    return f;
}

Biquad LowCut() {
    const double f0 = 38.13547087602444, q = 0.5003270373238773;
    const double k = Tan(kPi * f0 / kSampleRate);
    const double a0 = 1.0 + k / q + k * k;
    Biquad f;
    // The three coefficients sum to zero, so a constant offset in the input stops counting as
    // energy once the filter has settled.
    f.b0 = 1.0;
    f.b1 = -2.0;
    f.b2 = 1.0;
    f.a1 = 2.0 * (k * k - 1.0) / a0;
    f.a2 = (1.0 - k / q + k * k) / a0;
    return f;
}

// Running sum of the weighted squares of one channel, prefix[0] = 0.
std::vector<double> WeightedEnergyPrefix(const std::vector<double>& x) {
    Biquad shelf = HeadShelf();
    Biquad cut = LowCut();
    std::vector<double> prefix(x.size() + 1, 0.0);
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double y = cut.Process(shelf.Process(x[i]));
        prefix[i + 1] = prefix[i] + y * y;
    }
    return prefix;
}

}  // namespace

double MomentaryLoudness(const std::vector<double>& left, const std::vector<double>& right) {
    const std::size_t window = static_cast<std::size_t>(0.4 * kSampleRate);
    const std::size_t hop = static_cast<std::size_t>(0.01 * kSampleRate);
    const std::vector<double> l = WeightedEnergyPrefix(left);
    const std::vector<double> r = WeightedEnergyPrefix(right);
    const std::size_t n = left.size();
    double loudest = 0.0;
    // Windows reaching past the end count the rest as silence, as it is in the file.
    for (std::size_t start = 0; start < n; start += hop) {
        // end is bounded by left alone but indexes both prefixes, so right must be at least as
        // long as left.
        const std::size_t end = std::min(n, start + window);
        const double energy = (l[end] - l[start]) + (r[end] - r[start]);
        loudest = std::max(loudest, energy / window);
    }
    // Silence and empty input have no logarithm and get this floor instead. A mean square of 0.01
    // gives -20.691.
    if (loudest <= 0.0) return -200.0;
    return -0.691 + 10.0 * Log(loudest) / Log(10.0);
}

}  // namespace quillmark::instruments

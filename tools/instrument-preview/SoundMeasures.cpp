/*
 * Reduces a stereo sound to single figures, in time and in frequency. The time measures read the
 * samples directly; the frequency measures take a Spectrum, so LongTermSpectrum runs first and its
 * result can serve several of them. Nothing is kept between calls. Levels in dB bottom out at
 * -200, so silence yields a finite number.
 */
#include "tools/instrument-preview/SoundMeasures.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace quillmark::measures {
namespace {

// Must stay a power of two, because Fft halves its way through the data.
constexpr std::size_t kFftSize = 8192;

// In-place radix-2 forward transform without scaling; the size must be a power of two.
void Fft(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    // Puts the input in bit-reversed order, which the in-place butterflies need. j counts with its
    // bits reversed: for n = 8, i = 1, 2, 3 gives j = 4, 2, 6. The test i < j swaps a pair once
    // instead of swapping it back.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    // Merges transforms of length len / 2 into length len; w walks round the unit circle by one
    // step per k.
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const double angle = -2.0 * std::numbers::pi / static_cast<double>(len);
        const std::complex<double> step(std::cos(angle), std::sin(angle));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> w(1.0, 0.0);
            for (std::size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> u = a[i + k];
                const std::complex<double> v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= step;
            }
        }
    }
}

double Mid(StereoView s, std::size_t i) { return 0.5 * (static_cast<double>(s.left[i]) + s.right[i]); }

}  // namespace

// For amplitudes, hence the factor 20: 0.5 gives about -6 dB. Powers need 10, as in PowerAboveDb.
double ToDb(double linear) { return linear > 0.0 ? 20.0 * std::log10(linear) : -200.0; }

std::size_t SoundingFrames(StereoView s) {
    std::size_t n = s.left.size();
    while (n > 0 && s.left[n - 1] == 0.0f && s.right[n - 1] == 0.0f) --n;
    return n;
}

double PeakDb(StereoView s) {
    double peak = 0.0;
    for (std::size_t i = 0; i < s.left.size(); ++i) {
        peak = std::max({peak, std::fabs(static_cast<double>(s.left[i])), std::fabs(static_cast<double>(s.right[i]))});
    }
    return ToDb(peak);
}

// A sound shorter than the span is averaged over its own length, not padded with silence.
double RmsDb(StereoView s, double seconds) {
    const std::size_t n = std::min(s.left.size(), static_cast<std::size_t>(seconds * s.rate));
    if (n == 0) return -200.0;
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        sum += static_cast<double>(s.left[i]) * s.left[i] + static_cast<double>(s.right[i]) * s.right[i];
    }
    return ToDb(std::sqrt(sum / (2.0 * n)));
}

double Mean(StereoView s) {
    if (s.left.empty()) return 0.0;
    double sum = 0.0;
    for (std::size_t i = 0; i < s.left.size(); ++i) sum += static_cast<double>(s.left[i]) + s.right[i];
    return sum / (2.0 * s.left.size());
}

double Correlation(StereoView s) {
    const std::size_t n = s.left.size();
    if (n == 0) return 1.0;
    double ml = 0.0, mr = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        ml += s.left[i];
        mr += s.right[i];
    }
    ml /= n;
    mr /= n;
    double lr = 0.0, ll = 0.0, rr = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double l = s.left[i] - ml, r = s.right[i] - mr;
        lr += l * r;
        ll += l * l;
        rr += r * r;
    }
    // A constant channel has no variance and would divide by zero: two of them count as alike, one
    // alone as unrelated.
    if (ll == 0.0 && rr == 0.0) return 1.0;
    if (ll == 0.0 || rr == 0.0) return 0.0;
    return lr / std::sqrt(ll * rr);
}

double DecaySeconds(StereoView s) {
    // 96 frames at 48 kHz. A tail shorter than one block is ignored.
    const std::size_t block = std::max<std::size_t>(1, static_cast<std::size_t>(0.002 * s.rate));
    std::vector<double> level;
    for (std::size_t start = 0; start + block <= s.left.size(); start += block) {
        double sum = 0.0;
        for (std::size_t i = start; i < start + block; ++i) sum += Mid(s, i) * Mid(s, i);
        level.push_back(sum / block);
    }
    if (level.empty()) return 0.0;
    const std::size_t loudest = std::max_element(level.begin(), level.end()) - level.begin();
    const double floor = level[loudest] * 1e-6;  // -60 dB in power
    std::size_t last = loudest;
    // Does not stop at the first quiet block, so a sound that dips and returns counts up to its
    // last return. For silence nothing exceeds the zero floor and the result is 0.
    for (std::size_t k = loudest; k < level.size(); ++k) {
        if (level[k] > floor) last = k;
    }
    return static_cast<double>((last - loudest) * block) / s.rate;
}

double OnsetSeconds(StereoView s, double fraction) {
    double peak = 0.0;
    for (std::size_t i = 0; i < s.left.size(); ++i) {
        peak = std::max({peak, std::fabs(static_cast<double>(s.left[i])), std::fabs(static_cast<double>(s.right[i]))});
    }
    for (std::size_t i = 0; i < s.left.size(); ++i) {
        // In a silent sound the peak is 0 and frame 0 already matches, giving 0. A fraction above
        // 1 is not reached and gives the full length.
        if (std::max(std::fabs(s.left[i]), std::fabs(s.right[i])) >= fraction * peak) return i / s.rate;
    }
    return s.left.size() / s.rate;
}

Spectrum LongTermSpectrum(StereoView s) {
    Spectrum out{s.rate / kFftSize, std::vector<double>(kFftSize / 2 + 1, 0.0)};
    const std::size_t n = SoundingFrames(s);
    std::vector<double> window(kFftSize);
    for (std::size_t i = 0; i < kFftSize; ++i) {
        // Periodic Hann: points half a window apart add up to 1, so with half overlap the frames
        // inside the sound weigh equally.
        window[i] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / kFftSize);
    }
    std::vector<std::complex<double>> frame(kFftSize);
    // The first window is centred on frame 0 so the attack counts fully; windows read zeros
    // before the start and past the end.
    const std::ptrdiff_t half = kFftSize / 2;
    // Even an empty sound gets one window, all zeros, so the power is then zero in all bins.
    // Powers are summed, not averaged, so they grow with length; the measures below use ratios or
    // the position of the maximum.
    for (std::ptrdiff_t start = -half; start < static_cast<std::ptrdiff_t>(n); start += half) {
        for (std::size_t i = 0; i < kFftSize; ++i) {
            const std::ptrdiff_t at = start + static_cast<std::ptrdiff_t>(i);
            const bool inside = at >= 0 && at < static_cast<std::ptrdiff_t>(s.left.size());
            frame[i] = inside ? Mid(s, static_cast<std::size_t>(at)) * window[i] : 0.0;
        }
        Fft(frame);
        for (std::size_t k = 0; k < out.power.size(); ++k) out.power[k] += std::norm(frame[k]);
    }
    return out;
}

double CentroidHz(const Spectrum& spectrum) {
    double weighted = 0.0, total = 0.0;
    for (std::size_t k = 0; k < spectrum.power.size(); ++k) {
        const double f = k * spectrum.binHz;
        if (f < 20.0 || f > 20000.0) continue;
        weighted += f * spectrum.power[k];
        total += spectrum.power[k];
    }
    return total > 0.0 ? weighted / total : 0.0;
}

double DominantHz(const Spectrum& spectrum) {
    // Starting below zero lets a silent spectrum choose the first bin in range, 23.4 Hz at 48 kHz,
    // instead of 0. Ties keep the lower frequency.
    double best = -1.0, bestHz = 0.0;
    for (std::size_t k = 0; k < spectrum.power.size(); ++k) {
        const double f = k * spectrum.binHz;
        if (f < 20.0 || f > 20000.0) continue;
        if (spectrum.power[k] > best) {
            best = spectrum.power[k];
            bestHz = f;
        }
    }
    return bestHz;
}

double PowerAboveDb(const Spectrum& spectrum, double hz) {
    double above = 0.0, total = 0.0;
    for (std::size_t k = 0; k < spectrum.power.size(); ++k) {
        total += spectrum.power[k];
        if (k * spectrum.binHz >= hz) above += spectrum.power[k];
    }
    // Avoids the division by zero and the logarithm of zero. Half of the power above hz gives
    // about -3 dB.
    if (total <= 0.0 || above <= 0.0) return -200.0;
    return 10.0 * std::log10(above / total);
}

}  // namespace quillmark::measures

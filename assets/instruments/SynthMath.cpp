/*
 * Computes the elementary functions from series over a small range. Exp, Log and Sin first reduce
 * their argument so that a fixed number of terms is enough, and the other functions are built from
 * these three. The fixed term counts and order of operations are part of the result: changing
 * either can alter the last bits of rendered samples.
 */
#include "assets/instruments/SynthMath.h"

#include <cmath>
#include <limits>

namespace quillmark::instruments {
namespace {

// ln 2 in two parts: the high part ends in zero bits, so k * kLn2Hi is exact and the subtraction
// in Exp loses no precision.
constexpr double kLn2Hi = 6.93147180369123816490e-01;
constexpr double kLn2Lo = 1.90821492927058770002e-10;
constexpr double kLn2 = 0.69314718055994530942;
constexpr double kTwoPi = 2.0 * kPi;
constexpr double kHalfPi = 0.5 * kPi;

}  // namespace

double Exp(double x) {
    if (x < -745.0) return 0.0;
    if (x > 709.0) return std::numeric_limits<double>::infinity();
    const double k = std::floor(x / kLn2 + 0.5);
    const double r = (x - k * kLn2Hi) - k * kLn2Lo;  // |r| <= ln2 / 2
    // Taylor series: r^19 / 19! is far below one ulp for |r| <= 0.35.
    double term = 1.0;
    double sum = 1.0;
    for (int n = 1; n <= 19; ++n) {
        term = term * r / n;
        sum += term;
    }
    return std::ldexp(sum, static_cast<int>(k));
}

double Log(double x) {
    int e = 0;
    double m = std::frexp(x, &e);  // m in [0.5, 1)
    // Moves m into about [0.707, 1.414), centred on 1 where the series converges fastest. For x =
    // 8, m = 0.5 and e = 4 become 1 and 3, giving 3 ln 2.
    if (m < 0.70710678118654752440) {
        m *= 2.0;
        --e;
    }
    // ln m = 2 atanh(s), |s| <= 0.172.
    const double s = (m - 1.0) / (m + 1.0);
    const double s2 = s * s;
    double power = s;
    double sum = 0.0;
    for (int n = 1; n <= 31; n += 2) {
        sum += power / n;
        power *= s2;
    }
    return 2.0 * sum + e * kLn2;
}

double Sin(double x) {
    double r = x - std::floor(x / kTwoPi + 0.5) * kTwoPi;  // [-pi, pi]
    // Folds the outer quarters inward using sin(pi - r) = sin(r), so the series sees at most pi /
    // 2; 3.0 becomes about 0.1416.
    if (r > kHalfPi) r = kPi - r;
    if (r < -kHalfPi) r = -kPi - r;
    const double r2 = r * r;
    double term = r;
    double sum = r;
    for (int n = 3; n <= 27; n += 2) {
        term = -term * r2 / ((n - 1) * n);
        sum += term;
    }
    return sum;
}

double Cos(double x) { return Sin(x + kHalfPi); }

double Tan(double x) { return Sin(x) / Cos(x); }

double Tanh(double x) {
    // Past 20 the result rounds to 1 anyway, and for large x the quotient below would be infinity
    // over infinity.
    if (x > 20.0) return 1.0;
    if (x < -20.0) return -1.0;
    const double e = Exp(2.0 * x);
    return (e - 1.0) / (e + 1.0);
}

double Pow(double base, double exponent) { return Exp(exponent * Log(base)); }

double DbToGain(double db) { return Exp(db * (Log(10.0) / 20.0)); }

double GainToDb(double gain) { return 20.0 * Log(gain) / Log(10.0); }

double DecayFactor(double t60Seconds) { return Exp(-6.907755278982137 / (t60Seconds * kSampleRate)); }

double TimeConstantFactor(double tauSeconds) { return Exp(-1.0 / (tauSeconds * kSampleRate)); }

}  // namespace quillmark::instruments

#pragma once
// Elementary functions in plain double arithmetic, so every build machine computes the
// same bits (the system libm may differ in the last bit between versions and platforms).

namespace quillmark::instruments {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kSampleRate = 96000.0;

double Exp(double x);
double Log(double x);  // x > 0
double Sin(double x);
double Cos(double x);
double Tan(double x);
double Tanh(double x);
double Pow(double base, double exponent);  // base > 0

double DbToGain(double db);
double GainToDb(double gain);  // gain > 0

// Per-sample multiplier of an exponential decay reaching -60 dB after t60 seconds.
double DecayFactor(double t60Seconds);
// Per-sample multiplier of exp(-t / tau).
double TimeConstantFactor(double tauSeconds);

}  // namespace quillmark::instruments

#pragma once
// Loudness of a short sound: the largest momentary loudness (K-weighted mean square over
// 400 ms, summed over both channels), in LUFS. Used to level the instruments against
// each other by how loud they sound rather than by their peaks.

#include <vector>

namespace quillmark::instruments {

double MomentaryLoudness(const std::vector<double>& left, const std::vector<double>& right);

}  // namespace quillmark::instruments

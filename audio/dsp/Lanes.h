#pragma once
// Four floats processed at once with the vector extensions GCC and clang share: portable
// across the x86-64 targets we build for while using the processor's vector instructions. Each lane follows
// exactly the scalar arithmetic, so vector and scalar paths give the same bits.

#include <cstdint>
#include <cstring>

namespace quillmark::dsp {

using Lanes = float __attribute__((vector_size(16)));
using LaneBits = int32_t __attribute__((vector_size(16)));

inline Lanes LoadLanes(const float* p) {
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void StoreLanes(float* p, Lanes v) { std::memcpy(p, &v, sizeof v); }

inline Lanes Broadcast(float v) { return Lanes{} + v; }

// |v| per lane, by clearing the sign bits.
inline Lanes Magnitude(Lanes v) {
    return reinterpret_cast<Lanes>(reinterpret_cast<LaneBits>(v) & 0x7FFFFFFF);
}

// Lanes picked from a (indexes 0-3) and b (4-7). The two compilers spell the builtin
// differently; both only move bits.
template <int i0, int i1, int i2, int i3>
inline Lanes Shuffle(Lanes a, Lanes b) {
#if defined(__clang__)
    return __builtin_shufflevector(a, b, i0, i1, i2, i3);
#else
    return __builtin_shuffle(a, b, LaneBits{i0, i1, i2, i3});
#endif
}

// Whether any lane of a comparison result is set.
inline bool AnyLane(LaneBits mask) { return (mask[0] | mask[1] | mask[2] | mask[3]) != 0; }

}  // namespace quillmark::dsp

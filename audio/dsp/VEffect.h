#pragma once

namespace quillmark::dsp {

struct StereoFrame {
    float left = 0.0f;
    float right = 0.0f;
};

// A stereo effect processed one frame at a time. The owner serialises every call.
class VEffect {
public:
    virtual ~VEffect() = default;
    // Sizes every internal buffer for the rate and clears it.
    virtual void Prepare(double sampleRate) = 0;
    // Clears the state; sizes and parameters stay.
    virtual void Reset() = 0;
    virtual StereoFrame Process(float left, float right) = 0;
};

}  // namespace quillmark::dsp

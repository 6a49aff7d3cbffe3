#pragma once
// The twelve generated instrument files, read and decoded once per test program.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/instrument-preview/SoundMeasures.h"
#include "audio/AudioEngine.h"

namespace quillmark::testing {

struct GeneratedInstrument {
    int number;                   // instrument number, 0 … 11
    std::string fileName;
    std::vector<uint8_t> bytes;   // the file as stored
    bool decoded = false;
    SampleData sample;            // through the program's own decoder

    measures::StereoView View() const { return {sample.left, sample.right, static_cast<double>(sample.sampleRate)}; }
    const measures::Spectrum& Spectrum() const;

private:
    mutable measures::Spectrum spectrum_{};
    mutable bool spectrumReady_ = false;
};

// All twelve by instrument number. A file that is missing has empty bytes and decoded false.
const std::vector<GeneratedInstrument>& GeneratedInstruments();

}  // namespace quillmark::testing

/*
 * Loads the generated instrument files from the asset folder, decodes each and keeps the results
 * in one vector that lasts until the program ends, so the tests share a single load. Spectra are
 * left out of that load: each is worked out at its first request and kept in the shared element
 * for later callers.
 */
#include "tests/instruments/GeneratedInstruments.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "audio/Instruments.h"
#include "audio/WavDecoder.h"

namespace quillmark::testing {

const measures::Spectrum& GeneratedInstrument::Spectrum() const {
    if (!spectrumReady_) {
        spectrum_ = measures::LongTermSpectrum(View());
        spectrumReady_ = true;
    }
    return spectrum_;
}

const std::vector<GeneratedInstrument>& GeneratedInstruments() {
    static const std::vector<GeneratedInstrument> instruments = [] {
        // Sized up front, so an index is the instrument number even where a file fails to decode.
        std::vector<GeneratedInstrument> all(kInstrumentCount);
        for (int number = 0; number < kInstrumentCount; ++number) {
            GeneratedInstrument& g = all[number];
            g.number = number;
            g.fileName = InstrumentFileName(number);
            std::ifstream in(std::filesystem::path(PERCUSSOMATIC_ASSET_DIR) / g.fileName, std::ios::binary);
            g.bytes.assign(std::istreambuf_iterator<char>(in), {});
            if (auto sample = DecodeWav(g.bytes.data(), g.bytes.size())) {
                g.sample = std::move(*sample);
                g.decoded = true;
            }
        }
        return all;
    }();
    return instruments;
}

}  // namespace quillmark::testing

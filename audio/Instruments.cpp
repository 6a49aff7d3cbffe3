#include "audio/Instruments.h"

#include <cstddef>

#include "audio/AudioEngine.h"
#include "panel/AssetDirectory.h"

namespace quillmark {

namespace {

LineSamples NoSamples() {
    LineSamples table;
    for (auto& line : table) line = {-1, -1};
    return table;
}

int32_t LoadOne(AudioEngine& engine, AssetFinder findAsset, const char* fileName) {
    const EmbeddedAsset* asset = findAsset(fileName);
    if (asset == nullptr) return engine.LoadSample(nullptr, 0);
    const std::size_t size = asset->size < 0 ? 0 : static_cast<std::size_t>(asset->size);
    return engine.LoadSample(asset->bytes, size);
}

}  // namespace

LineSamples LineSampleTable = NoSamples();

LineSamples LoadInstrumentsInto(AudioEngine& engine, AssetFinder findAsset) {
    LineSamples table = NoSamples();
    for (int line = 0; line < kInstrumentLineCount; ++line) {
        table[line][kSideA] = LoadOne(engine, findAsset, InstrumentLineTable[line].fileA);
        table[line][kSideB] = LoadOne(engine, findAsset, InstrumentLineTable[line].fileB);
    }
    return table;
}

void LoadInstruments() { LineSampleTable = LoadInstrumentsInto(audioEngine, FindAsset); }

}  // namespace quillmark

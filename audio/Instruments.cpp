#include "audio/Instruments.h"

#include <cstddef>
#include <vector>

#include "audio/AudioEngine.h"
#include "audio/SoundPart.h"
#include "panel/AssetDirectory.h"

namespace quillmark {

namespace {

AudioEngine::SampleBlock BlockOf(AssetFinder findAsset, const char* fileName) {
    const EmbeddedAsset* asset = findAsset(fileName);
    if (asset == nullptr) return {nullptr, 0};
    return {asset->bytes, asset->size < 0 ? 0 : static_cast<std::size_t>(asset->size)};
}

}  // namespace

LineSamples NoLineSamples() {
    LineSamples table;
    for (auto& line : table) line = {-1, -1};
    return table;
}

LineSamples LoadInstrumentsInto(AudioEngine& engine, AssetFinder findAsset) {
    // Line order, side A before B: a complete load gives index = instrument number.
    std::vector<AudioEngine::SampleBlock> blocks;
    for (int line = 0; line < kInstrumentLineCount; ++line) {
        blocks.push_back(BlockOf(findAsset, InstrumentLineTable[line].fileA));
        blocks.push_back(BlockOf(findAsset, InstrumentLineTable[line].fileB));
    }
    const std::vector<int32_t> indexes = engine.LoadSamples(blocks);
    LineSamples table = NoLineSamples();
    for (int line = 0; line < kInstrumentLineCount; ++line) {
        table[line][kSideA] = indexes[2 * static_cast<std::size_t>(line)];
        table[line][kSideB] = indexes[2 * static_cast<std::size_t>(line) + 1];
    }
    return table;
}

void LoadInstruments(SoundPart& sound) { sound.LineSampleTable = LoadInstrumentsInto(sound.audioEngine, FindAsset); }

}  // namespace quillmark

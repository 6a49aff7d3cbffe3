/*
 * Looks up the recordings by file name, hands them to the engine in one batch and sorts the
 * returned indexes into a table by line and side. Both loaders share this path and differ in the
 * asset finder, the embedded flag and where the table goes.
 */
#include "audio/Instruments.h"

#include <cstddef>
#include <vector>

#include "audio/AudioEngine.h"
#include "audio/SoundPart.h"
#include "panel/AssetDirectory.h"

namespace quillmark {

namespace {

AudioEngine::SampleBlock BlockOf(AssetFinder findAsset, const char* fileName, bool embedded) {
    const EmbeddedAsset* asset = findAsset(fileName);
    // A missing recording still takes its place as an empty block, so the ones after it keep their
    // positions in the batch.
    if (asset == nullptr) return {nullptr, 0};
    return {asset->bytes, asset->size < 0 ? 0 : static_cast<std::size_t>(asset->size), embedded};
}

LineSamples LoadFound(AudioEngine& engine, AssetFinder findAsset, bool embedded) {
    // Line order, side A before B: a complete load gives index = instrument number.
    std::vector<AudioEngine::SampleBlock> blocks;
    for (int line = 0; line < kInstrumentLineCount; ++line) {
        blocks.push_back(BlockOf(findAsset, InstrumentLineTable[line].fileA, embedded));
        blocks.push_back(BlockOf(findAsset, InstrumentLineTable[line].fileB, embedded));
    }
    const std::vector<int32_t> indexes = engine.LoadSamples(blocks);
    LineSamples table = NoLineSamples();
    for (int line = 0; line < kInstrumentLineCount; ++line) {
        table[line][kSideA] = indexes[2 * static_cast<std::size_t>(line)];
        table[line][kSideB] = indexes[2 * static_cast<std::size_t>(line) + 1];
    }
    return table;
}

}  // namespace

LineSamples NoLineSamples() {
    LineSamples table;
    // The array starts uninitialised, and 0 would be a real index, so each entry is set to -1.
    for (auto& line : table) line = {-1, -1};
    return table;
}

LineSamples LoadInstrumentsInto(AudioEngine& engine, AssetFinder findAsset) { return LoadFound(engine, findAsset, false); }

void LoadInstruments(SoundPart& sound) { sound.LineSampleTable = LoadFound(sound.audioEngine, FindAsset, true); }

}  // namespace quillmark

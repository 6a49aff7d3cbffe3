/*
 * Finds compiled-in files by exact name and turns their bytes into images or icons. A named PNG
 * goes from its table row straight to the platform decoder, while an arbitrary block is copied
 * first. An icon takes a longer path: the ICO directory is checked, the entry nearest the
 * requested size is chosen, and just that entry's bytes are handed on.
 */
#include "panel/AssetDirectory.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "platform/Memory.h"

namespace quillmark {

// The build writes the table to this layout, so a moved field would make every row misread; offset
// 8 for bytes also presumes 8-byte pointers.
static_assert(sizeof(EmbeddedAsset) == 24 && offsetof(EmbeddedAsset, bytes) == 8 &&
                  offsetof(EmbeddedAsset, size) == 16,
              "the embedded table (assets/CMakeLists.txt) is laid out for this row");

namespace {

uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t ReadU32(const uint8_t* p) {
    // Widened before shifting, since a top byte of 0x80 or more would not fit a signed int.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

constexpr int64_t kIcoHeaderBytes = 6;
constexpr int64_t kIcoEntryBytes = 16;

}  // namespace

const EmbeddedAsset* FindAsset(std::string_view fileName) {
    for (const EmbeddedAsset& asset : AssetDirectory) {
        // The null test must come first: comparing with a null name would read through it.
        if (asset.fileName != nullptr && fileName == asset.fileName) return &asset;
    }
    return nullptr;
}

void ReleaseEmbeddedFilePages() {
    for (const EmbeddedAsset& asset : AssetDirectory) {
        if (asset.bytes != nullptr && asset.size > 0) {
            platform::ReleaseFilePages(asset.bytes, static_cast<std::size_t>(asset.size));
        }
    }
}

platform::ImagePtr DecodeImageCopy(const uint8_t* bytes, int32_t size) {
    if (bytes == nullptr || size < 1) return nullptr;
    std::vector<uint8_t> copy;
    try {
        copy.assign(bytes, bytes + size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return platform::DecodePng(copy.data(), copy.size());
}

platform::ImagePtr LoadEmbeddedImage(std::string_view fileName) {
    const EmbeddedAsset* asset = FindAsset(fileName);
    if (asset == nullptr || asset->bytes == nullptr || asset->size < 1) return nullptr;
    return platform::DecodeEmbeddedPng(asset->bytes, static_cast<std::size_t>(asset->size));
}

IconEntryChoice ChooseIconEntry(const uint8_t* bytes, int32_t size, int width, int height) {
    if (bytes == nullptr || size < kIcoHeaderBytes) return {};
    // Held in 64 bits so the range checks cannot wrap: offset 0xFFFFFFF0 plus 0x20 bytes would
    // come to 0x10 in 32 bits and pass.
    const int64_t blockSize = size;
    const uint16_t count = ReadU16(bytes + 4);
    // The whole directory must fit before any entry is read; two entries need 6 + 16 * 2 = 38
    // bytes.
    if (ReadU16(bytes) != 0 || ReadU16(bytes + 2) != 1 || count == 0 ||
        kIcoHeaderBytes + kIcoEntryBytes * count > blockSize) {
        return {};
    }

    IconEntryChoice best;
    int64_t bestScore = 0;
    for (int i = 0; i < count; ++i) {
        const uint8_t* entry = bytes + kIcoHeaderBytes + kIcoEntryBytes * i;
        // A side of 256 does not fit in a byte, so ICO stores it as 0.
        const int64_t entryWidth = entry[0] == 0 ? 256 : entry[0];
        const int64_t entryHeight = entry[1] == 0 ? 256 : entry[1];
        const uint32_t byteCount = ReadU32(entry + 8);
        const uint32_t offset = ReadU32(entry + 12);
        const bool usable = offset < blockSize && byteCount != 0 &&
                            static_cast<int64_t>(offset) + byteCount <= blockSize;
        if (!usable) continue;
        const int64_t score = std::abs(width - entryWidth) + std::abs(height - entryHeight);
        // Strictly less, so a tie keeps the earlier entry: for 32x32, entries of 16x16 and 48x48
        // both score 32.
        if (best.index < 0 || score < bestScore) {
            best = {i, offset, byteCount};
            bestScore = score;
        }
    }
    return best;
}

platform::IconPtr MakeIconFromIco(const uint8_t* bytes, int32_t size, int width, int height) {
    const IconEntryChoice choice = ChooseIconEntry(bytes, size, width, height);
    if (choice.index < 0) return nullptr;
    return platform::MakeIcon(bytes + choice.offset, choice.byteCount, width, height);
}

platform::IconPtr MakeAppIcon(int width, int height) {
    const EmbeddedAsset* asset = FindAsset("AppIcon.ico");
    if (asset == nullptr) return nullptr;
    // A row without bytes needs no test here, because ChooseIconEntry turns null away.
    return MakeIconFromIco(asset->bytes, asset->size, width, height);
}

}  // namespace quillmark

#pragma once
// The files compiled into the program (instruments, panel pictures, the icon), found by
// name, and the two ways of turning them into pictures: a PNG image and the program icon.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/Drawing.h"

namespace quillmark {

struct EmbeddedAsset {
    const char* fileName;  // compared byte for byte
    const uint8_t* bytes;  // the stored file, read-only, valid for the whole run
    int32_t size;
};

inline constexpr int kAssetCount = 29;

// The directory rows, in their fixed order. The build writes this table next to the
// embedded bytes (assets/CMakeLists.txt); a row whose file was not generated has no bytes.
extern "C" const EmbeddedAsset quillmark_asset_directory[kAssetCount];
inline constexpr std::span<const EmbeddedAsset, kAssetCount> AssetDirectory{quillmark_asset_directory};

// The first row whose name equals fileName exactly (case and every byte), or null.
const EmbeddedAsset* FindAsset(std::string_view fileName);

// Every embedded file's pages leave the resident set (platform::ReleaseFilePages): for after
// start-up has decoded them. Reading one later still works; it pages the bytes in again.
void ReleaseEmbeddedFilePages();

// Decodes the named PNG row into an image the caller owns (platform::DecodeEmbeddedPng: the
// build made these bytes); null on any failure.
platform::ImagePtr LoadEmbeddedImage(std::string_view fileName);
// The same decode for any byte block: works on a copy, never on the bytes themselves.
platform::ImagePtr DecodeImageCopy(const uint8_t* bytes, int32_t size);

// The program icon of the requested size, made from the best entry of "AppIcon.ico".
platform::IconPtr MakeAppIcon(int width, int height);

// Which entry of an ICO file suits a requested size, and where its picture lies.
struct IconEntryChoice {
    int index = -1;  // -1: the directory is damaged or has no usable entry
    uint32_t offset = 0;
    uint32_t byteCount = 0;
};
// Reads nothing outside [bytes, bytes + size).
IconEntryChoice ChooseIconEntry(const uint8_t* bytes, int32_t size, int width, int height);
// The icon made from the chosen entry of any ICO block; null when there is none.
platform::IconPtr MakeIconFromIco(const uint8_t* bytes, int32_t size, int width, int height);

}  // namespace quillmark

// The icon directory: for any ICO block and any requested size the chosen entry lies inside
// the block and is the entry the directory describes; an icon made from it has exactly the
// requested size. The program's own icon is made for every size asked of it.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/FuzzCheck.h"
#include "panel/AssetDirectory.h"

namespace {

uint32_t ReadU32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24); }

int32_t ReadI32(const uint8_t* p) {
    const uint32_t bits = ReadU32(p);
    int32_t v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

}  // namespace

// Input: requested width and height (4 bytes each, little-endian), then the ICO block.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 8) return 0;
    const int width = ReadI32(data);
    const int height = ReadI32(data + 4);
    const uint8_t* ico = data + 8;
    const int32_t icoSize = static_cast<int32_t>(size - 8);

    const quillmark::IconEntryChoice choice = quillmark::ChooseIconEntry(ico, icoSize, width, height);
    if (choice.index >= 0) {
        const int count = ico[4] | (ico[5] << 8);
        FUZZ_CHECK(icoSize >= 6 + 16 * count && choice.index < count);
        FUZZ_CHECK(choice.byteCount != 0 && choice.offset < static_cast<uint32_t>(icoSize));
        FUZZ_CHECK(uint64_t{choice.offset} + choice.byteCount <= static_cast<uint64_t>(icoSize));
        const uint8_t* entry = ico + 6 + 16 * choice.index;
        FUZZ_CHECK(ReadU32(entry + 8) == choice.byteCount && ReadU32(entry + 12) == choice.offset);
    }

    // Icons are made at the sizes a desktop asks for; bring the request into that range.
    const int iconWidth = 1 + static_cast<int>(static_cast<uint32_t>(width) % 256);
    const int iconHeight = 1 + static_cast<int>(static_cast<uint32_t>(height) % 256);
    quillmark::platform::IconPtr icon = quillmark::MakeIconFromIco(ico, icoSize, iconWidth, iconHeight);
    if (icon) {
        const quillmark::platform::Image* image = quillmark::platform::IconImage(icon.get());
        FUZZ_CHECK(image != nullptr);
        FUZZ_CHECK(quillmark::platform::ImageWidth(image) == iconWidth &&
                   quillmark::platform::ImageHeight(image) == iconHeight);
    }
    quillmark::platform::IconPtr appIcon = quillmark::MakeAppIcon(iconWidth, iconHeight);
    FUZZ_CHECK(appIcon != nullptr);
    FUZZ_CHECK(quillmark::platform::ImageWidth(quillmark::platform::IconImage(appIcon.get())) == iconWidth);
    return 0;
}

#include "panel/ElementImages.h"

#include <cstring>

#include "panel/AssetDirectory.h"
#include "panel/LayoutTable.h"

namespace quillmark {

std::vector<ElementImagePair> ElementImages;

namespace {

// The lamp's lit picture is not named in its row.
constexpr char kBeatLampLitImage[] = "BIN_onPNG.PNG";

}  // namespace

void ReleaseElementImages() {
    for (ElementImagePair& pair : ElementImages) {
        pair.lit.reset();
        pair.normal.reset();
    }
    ElementImages.clear();
}

void LoadElementImages() {
    ReleaseElementImages();
    ElementImages.resize(kLayoutRowCount);
    for (int row = 0; row < kLayoutRowCount; ++row) {
        const LayoutElement& e = LayoutTable[static_cast<std::size_t>(row)];
        if (!e.visible) continue;
        ElementImagePair& pair = ElementImages[static_cast<std::size_t>(row)];
        pair.normal = LoadEmbeddedImage(e.imageOff);
        if (std::strcmp(e.type, "ImageToggleButton") == 0 && e.imageOn[0] != '\0') {
            pair.lit = LoadEmbeddedImage(e.imageOn);
        } else if (std::strcmp(e.name, "bin_001") == 0 || std::strcmp(e.imageOff, "BIN_off.PNG") == 0) {
            pair.lit = LoadEmbeddedImage(kBeatLampLitImage);
        }
    }
}

}  // namespace quillmark

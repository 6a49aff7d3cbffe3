// The decoded panel pictures: one pair per row, lit halves only where the element lights,
// each picture the size of its element.

#include <gtest/gtest.h>

#include "panel/AssetDirectory.h"
#include "panel/ElementImages.h"
#include "panel/LayoutRoles.h"
#include "panel/LayoutTable.h"

namespace quillmark {
namespace {

bool PanelArtIsEmbedded() {
    const EmbeddedAsset* asset = FindAsset("bottone_off.PNG");
    return asset != nullptr && asset->bytes != nullptr && asset->size > 0;
}

class ElementImagesTest : public ::testing::Test {
protected:
    void TearDown() override { ReleaseElementImages(); }
};

TEST_F(ElementImagesTest, EveryRowGetsItsPictures) {
    if (!PanelArtIsEmbedded()) GTEST_SKIP() << "the panel art is not generated in this build";
    // Loaded twice, as a second start-up would: the old pictures are released first.
    ElementImages.resize(2);
    ElementImages[0].normal = LoadEmbeddedImage("slider.PNG");
    LoadElementImages();
    ASSERT_EQ(ElementImages.size(), static_cast<std::size_t>(kLayoutRowCount));
    const platform::Image* firstKey = nullptr;
    for (int row = 0; row < kLayoutRowCount; ++row) {
        const LayoutElement& e = LayoutTable[static_cast<std::size_t>(row)];
        SCOPED_TRACE(e.name);
        const ElementImagePair& pair = ElementImages[static_cast<std::size_t>(row)];
        ASSERT_NE(pair.normal, nullptr);
        if (row == 3) firstKey = pair.normal.get();
        const bool lights = std::string_view(e.type) == "ImageToggleButton" || IsBeatLamp(row);
        EXPECT_EQ(pair.lit != nullptr, lights);
        EXPECT_EQ(platform::ImageWidth(pair.normal.get()), e.w);
        EXPECT_EQ(platform::ImageHeight(pair.normal.get()), e.h);
        if (pair.lit) {
            EXPECT_EQ(platform::ImageWidth(pair.lit.get()), e.w);
            EXPECT_EQ(platform::ImageHeight(pair.lit.get()), e.h);
        }
    }
    // Every key has a picture of its own.
    EXPECT_NE(ElementImages[4].normal.get(), firstKey);

    ReleaseElementImages();
    EXPECT_TRUE(ElementImages.empty());
}

}  // namespace
}  // namespace quillmark

// The decoded panel pictures: one pair per row, lit halves only where the element lights,
// each file decoded once and shared by the rows that name it, the scenery kept no larger
// than the screen can show it.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "panel/AssetDirectory.h"
#include "panel/ElementImages.h"
#include "panel/LayoutRoles.h"
#include "panel/LayoutTable.h"
#include "panel/Scenery.h"
#include "platform/headless/HeadlessWindow.h"

namespace quillmark {
namespace {

bool PanelArtIsEmbedded() {
    const EmbeddedAsset* asset = FindAsset("bottone_off.PNG");
    return asset != nullptr && asset->bytes != nullptr && asset->size > 0;
}

class ElementImagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!PanelArtIsEmbedded()) GTEST_SKIP() << "the panel art is not generated in this build";
    }
    void TearDown() override {
        ReleaseElementImages();
        platform::headless::ResetHeadlessWindows();  // the screen size too
    }
};

bool IsScenery(int row) { return LargestScenerySize(row).width > 0; }

// The power of two f with picture = ceil(full / f) on both sides; 0 when there is none.
int ReductionOf(const platform::Image* picture, int fullWidth, int fullHeight) {
    for (int f = 1; f <= fullWidth; f *= 2) {
        if (platform::ImageWidth(picture) == (fullWidth + f - 1) / f &&
            platform::ImageHeight(picture) == (fullHeight + f - 1) / f) {
            return f;
        }
    }
    return 0;
}

TEST_F(ElementImagesTest, EveryRowGetsItsPictures) {
    // Loaded twice, as a second start-up would: the old pictures are released first.
    ElementImages.resize(2);
    ElementImages[0].normal = LoadEmbeddedImage("slider.PNG");
    const std::weak_ptr<const platform::Image> stale = ElementImages[0].normal;
    LoadElementImages();
    EXPECT_TRUE(stale.expired());
    ASSERT_EQ(ElementImages.size(), static_cast<std::size_t>(kLayoutRowCount));
    for (int row = 0; row < kLayoutRowCount; ++row) {
        const LayoutElement& e = LayoutTable[static_cast<std::size_t>(row)];
        SCOPED_TRACE(e.name);
        const ElementImagePair& pair = ElementImages[static_cast<std::size_t>(row)];
        ASSERT_NE(pair.normal, nullptr);
        const bool lights = std::string_view(e.type) == "ImageToggleButton" || IsBeatLamp(row);
        EXPECT_EQ(pair.lit != nullptr, lights);
        if (!IsScenery(row)) {
            EXPECT_EQ(platform::ImageWidth(pair.normal.get()), e.w);
            EXPECT_EQ(platform::ImageHeight(pair.normal.get()), e.h);
        }
        if (pair.lit) {
            EXPECT_EQ(platform::ImageWidth(pair.lit.get()), e.w);
            EXPECT_EQ(platform::ImageHeight(pair.lit.get()), e.h);
        }
    }
}

TEST_F(ElementImagesTest, RowsNamingTheSameFileShareOnePicture) {
    LoadElementImages();
    ASSERT_EQ(ElementImages.size(), static_cast<std::size_t>(kLayoutRowCount));
    for (int a = 0; a < kLayoutRowCount; ++a) {
        for (int b = a + 1; b < kLayoutRowCount; ++b) {
            const LayoutElement& ea = LayoutTable[static_cast<std::size_t>(a)];
            const LayoutElement& eb = LayoutTable[static_cast<std::size_t>(b)];
            const ElementImagePair& pa = ElementImages[static_cast<std::size_t>(a)];
            const ElementImagePair& pb = ElementImages[static_cast<std::size_t>(b)];
            SCOPED_TRACE(std::string(ea.name) + " / " + eb.name);
            EXPECT_EQ(std::string_view(ea.imageOff) == eb.imageOff, pa.normal == pb.normal);
            if (pa.lit && pb.lit) {
                EXPECT_EQ(std::string_view(ea.imageOn) == eb.imageOn, pa.lit == pb.lit);
            }
        }
    }
    // 96 keys, one picture each way.
    const int firstKey = FindElementRow("bottone_001");
    const int lastKey = FindElementRow("bottone_096");
    ASSERT_GE(firstKey, 0);
    const ElementImagePair& first = ElementImages[static_cast<std::size_t>(firstKey)];
    const ElementImagePair& last = ElementImages[static_cast<std::size_t>(lastKey)];
    EXPECT_EQ(last.normal, first.normal);
    EXPECT_EQ(last.lit, first.lit);
    EXPECT_NE(first.normal, first.lit);
}

TEST_F(ElementImagesTest, ReleasingTheListFreesEveryPicture) {
    LoadElementImages();
    std::vector<std::weak_ptr<const platform::Image>> pictures;
    for (const ElementImagePair& pair : ElementImages) {
        pictures.push_back(pair.normal);
        pictures.push_back(pair.lit);
    }
    // A picture someone still holds outlives the list; the rest go with it.
    const SharedImage kept = ElementImages[static_cast<std::size_t>(FindElementRow("sw_001"))].lit;
    ASSERT_NE(kept, nullptr);
    ReleaseElementImages();
    EXPECT_TRUE(ElementImages.empty());
    for (const auto& p : pictures) {
        if (const SharedImage alive = p.lock()) {
            EXPECT_EQ(alive, kept) << "a picture outlived the list";
        }
    }
    EXPECT_EQ(platform::ImageWidth(kept.get()), 142);
}

// The pictures decoded side by side on several threads are exactly the ones a plain
// decode, one at a time, gives: the controls as decoded, the scenery reduced from that.
TEST_F(ElementImagesTest, DecodingInParallelGivesThePlainDecode) {
    LoadElementImages();
    std::set<std::string_view> seen;
    for (int row = 0; row < kLayoutRowCount; ++row) {
        const LayoutElement& e = LayoutTable[static_cast<std::size_t>(row)];
        const ElementImagePair& pair = ElementImages[static_cast<std::size_t>(row)];
        if (!seen.insert(e.imageOff).second) continue;  // the same picture as an earlier row
        SCOPED_TRACE(e.name);
        SharedImage plain = LoadEmbeddedImage(e.imageOff);
        if (IsScenery(row)) {
            const platform::PixelSize keep = LargestScenerySize(row);
            plain = ReduceToCover(std::move(plain), keep.width, keep.height);
        }
        EXPECT_EQ(platform::ReadPixels(pair.normal.get()), platform::ReadPixels(plain.get()));
        if (pair.lit) {
            const platform::ImagePtr lit = LoadEmbeddedImage(IsBeatLamp(row) ? "BIN_onPNG.PNG" : e.imageOn);
            EXPECT_EQ(platform::ReadPixels(pair.lit.get()), platform::ReadPixels(lit.get()));
        }
    }
}

// The scenery keeps the largest power-of-two reduction that still covers the largest size
// the screen shows it at: never smaller, and never twice as large on both sides.
class SceneryKeptSizeTest : public ElementImagesTest, public ::testing::WithParamInterface<platform::PixelSize> {};

TEST_P(SceneryKeptSizeTest, CoversTheLargestWindowAndNoMore) {
    platform::headless::SetScreenSize(GetParam());
    LoadElementImages();
    int scenery = 0;
    for (int row = 0; row < kLayoutRowCount; ++row) {
        if (!IsScenery(row)) continue;
        ++scenery;
        const LayoutElement& e = LayoutTable[static_cast<std::size_t>(row)];
        SCOPED_TRACE(e.name);
        const platform::Image* picture = ElementImages[static_cast<std::size_t>(row)].normal.get();
        ASSERT_NE(picture, nullptr);
        const platform::PixelSize shown = LargestScenerySize(row);
        EXPECT_GE(platform::ImageWidth(picture), shown.width);
        EXPECT_GE(platform::ImageHeight(picture), shown.height);
        const int f = ReductionOf(picture, e.w, e.h);
        ASSERT_GE(f, 1) << "not a power-of-two reduction of the picture";
        EXPECT_TRUE(e.w / (2 * f) < shown.width || e.h / (2 * f) < shown.height) << "could have been halved again";
    }
    EXPECT_EQ(scenery, 4);  // cabinet, front plate, lower plate, card slot
}

INSTANTIATE_TEST_SUITE_P(Screens, SceneryKeptSizeTest,
                         ::testing::Values(platform::PixelSize{1920, 1080}, platform::PixelSize{1280, 720},
                                           platform::PixelSize{3840, 2160}),
                         [](const ::testing::TestParamInfo<platform::PixelSize>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace quillmark

// The card and slot-front pictures are kept at the size this screen can show them, and what
// is drawn from them looks as it did from the full pictures.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "panel/AssetDirectory.h"
#include "panel/ElementImages.h"
#include "panel/LayoutScale.h"
#include "panel/LayoutTable.h"
#include "panel/Scenery.h"
#include "platform/headless/HeadlessWindow.h"
#include "ui/CardInsertion.h"
#include "ui/CardMenu.h"
#include "ui/RendererControlPictures.h"

namespace quillmark {
namespace {

using platform::PixelSize;

bool CardArtIsEmbedded() {
    const EmbeddedAsset* asset = FindAsset("pounch.PNG");
    return asset != nullptr && asset->bytes != nullptr && asset->size > 0;
}

int SlotFrontRowOfTable() {
    for (int row = 0; row < kLayoutRowCount; ++row) {
        if (std::string(LayoutTable[static_cast<std::size_t>(row)].imageOff) == "c_scheda.PNG") return row;
    }
    return -1;
}

// How far a picture drawn from a kept reduction may be from one drawn from the full picture,
// in levels of 255: cairo stays within two, Wine's GDI+ within four.
constexpr int kLevels = 4;

// The largest channel difference between two pictures of one size.
int LargestDifference(const platform::Image* a, const platform::Image* b) {
    const std::vector<uint32_t> pa = platform::ReadPixels(a), pb = platform::ReadPixels(b);
    EXPECT_EQ(pa.size(), pb.size());
    int largest = 0;
    for (std::size_t i = 0; i < std::min(pa.size(), pb.size()); ++i) {
        for (int shift = 0; shift < 32; shift += 8) {
            largest = std::max(largest, std::abs(static_cast<int>((pa[i] >> shift) & 0xFF) -
                                                 static_cast<int>((pb[i] >> shift) & 0xFF)));
        }
    }
    return largest;
}

class CardPicturesTest : public ::testing::TestWithParam<PixelSize> {
protected:
    void SetUp() override {
        if (!CardArtIsEmbedded()) GTEST_SKIP() << "the card art is not generated in this build";
        platform::headless::SetScreenSize(GetParam());
    }
    void TearDown() override {
        ReleaseCardPictures();
        ReleaseElementImages();
        platform::headless::ResetHeadlessWindows();  // the screen size too
    }
};

// Kept halved when that still covers the card at its largest (in the card menu of the largest
// window), never more, and scaled to the sizes it is drawn at (the menu's, the slot's) as the
// full picture would be, to within kLevels.
TEST_P(CardPicturesTest, TheCardCoversItsLargestSizeAndLooksAsFromTheFullPicture) {
    LoadCardPictures();
    const KeptPicture kept = KeptCardPicture();
    ASSERT_NE(kept.picture, nullptr);
    const platform::ImagePtr full = LoadEmbeddedImage("pounch.PNG");
    const int fullWidth = platform::ImageWidth(full.get()), fullHeight = platform::ImageHeight(full.get());

    const platform::PixelRect window = WindowSizeFor(kMaxLayoutScale, GetParam());
    const platform::PixelSize client{window.right, window.bottom};
    const platform::PixelRect menu = CardMenuLayout(client).card;
    const int shownWidth = menu.right - menu.left, shownHeight = menu.bottom - menu.top;
    EXPECT_GE(kept.whole.width, shownWidth);
    EXPECT_GE(kept.whole.height, shownHeight);
    const double factor = fullWidth / kept.whole.width;
    EXPECT_DOUBLE_EQ(fullHeight / kept.whole.height, factor);
    if (factor > 1.0) {
        EXPECT_EQ(platform::ImageWidth(kept.picture), (fullWidth + static_cast<int>(factor) - 1) / static_cast<int>(factor));
    }
    // Halved where that still covers it, never more.
    EXPECT_EQ(factor, fullWidth / 2 >= shownWidth && fullHeight / 2 >= shownHeight ? 2.0 : 1.0);

    const platform::PixelRect slot = SlotCardRect(CardInsertion{}, client);
    for (const PixelSize size : {PixelSize{shownWidth, shownHeight}, PixelSize{slot.right - slot.left, slot.bottom - slot.top}}) {
        ControlPictures fromFull, fromKept;
        EXPECT_LE(LargestDifference(ScaledControlPicture(fromFull, full.get(), size.width, size.height),
                                    ScaledControlPicture(fromKept, kept.picture, kept.whole, size.width, size.height)),
                  kLevels)
            << size.width << " x " << size.height;
    }
}

// The slot front is the very picture the panel keeps for its row, drawn from the same part
// (so it matches the static background under it); without the panel's pictures it is reduced
// the same way. At its largest it looks as drawn from the full picture.
TEST_P(CardPicturesTest, TheSlotFrontIsThePanelsOwnPicture) {
    const int row = SlotFrontRowOfTable();
    ASSERT_GE(row, 0);
    LoadCardPictures();
    const KeptPicture alone = KeptSlotFrontPicture();
    ASSERT_NE(alone.picture, nullptr);
    const int aloneWidth = platform::ImageWidth(alone.picture);
    const platform::DrawRect aloneWhole = alone.whole;
    ReleaseCardPictures();

    LoadElementImages();
    LoadCardPictures();
    const KeptPicture shared = KeptSlotFrontPicture();
    EXPECT_EQ(shared.picture, ElementImages[static_cast<std::size_t>(row)].normal.get());
    EXPECT_EQ(platform::ImageWidth(shared.picture), aloneWidth);
    EXPECT_DOUBLE_EQ(shared.whole.width, aloneWhole.width);
    EXPECT_DOUBLE_EQ(shared.whole.height, aloneWhole.height);
    EXPECT_LT(platform::ImageWidth(shared.picture), LayoutTable[static_cast<std::size_t>(row)].w);

    const platform::PixelSize largest = LargestScenerySize(row);
    const platform::ImagePtr full = LoadEmbeddedImage("c_scheda.PNG");
    ControlPictures fromFull, fromKept;
    EXPECT_LE(LargestDifference(ScaledControlPicture(fromFull, full.get(), largest.width, largest.height),
                                ScaledControlPicture(fromKept, shared.picture, shared.whole, largest.width,
                                                     largest.height)),
              kLevels);
}

INSTANTIATE_TEST_SUITE_P(Screens, CardPicturesTest,
                         ::testing::Values(PixelSize{1920, 1080}, PixelSize{1280, 720}, PixelSize{3840, 2160}),
                         [](const ::testing::TestParamInfo<PixelSize>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace quillmark

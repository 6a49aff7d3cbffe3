// Lit and unlit pictures must tell apart at a glance, also at the panel's usual scale of
// about 0.2, where a picture shrinks to a few pixels and only its mean brightness is left.

#include <gtest/gtest.h>

#include <vector>

#include "tests/art/ArtFiles.h"

namespace quillmark::art_test {
namespace {

// Grey levels of the two plates: light brushed aluminium above, black steel below.
constexpr double kFrontPlate = 0.72;
constexpr double kLowerPlate = 0.11;

struct LitPair {
    const char* unlit;
    const char* lit;
    std::vector<double> backgrounds;  // the plates the element sits on
};

// Smallest mean-luminance step that still reads as "on" beside its neighbours: a tenth of
// the full range.
constexpr double kClearlyBrighter = 0.10;

TEST(LitStates, EveryLitPictureIsClearlyBrighterThanItsUnlitTwin) {
    const LitPair pairs[] = {
        {"bottone_off.PNG", "bottone_on.PNG", {kFrontPlate}},
        {"SW_off.PNG", "SW_on.PNG", {kFrontPlate, kLowerPlate}},
        {"PW_off.PNG", "PW_on.PNG", {kLowerPlate}},
        {"BIN_off.PNG", "BIN_onPNG.PNG", {kLowerPlate}},
    };
    for (const LitPair& pair : pairs) {
        const Picture unlit = DecodePng(AssetPath(pair.unlit));
        const Picture lit = DecodePng(AssetPath(pair.lit));
        ASSERT_FALSE(unlit.pixels.empty()) << pair.unlit;
        ASSERT_FALSE(lit.pixels.empty()) << pair.lit;
        for (double background : pair.backgrounds) {
            const double off = MeanLuminanceOver(unlit, background);
            const double on = MeanLuminanceOver(lit, background);
            EXPECT_GE(on - off, kClearlyBrighter)
                << pair.lit << " vs " << pair.unlit << " over " << background << ": " << on << " against " << off;
        }
    }
}

}  // namespace
}  // namespace quillmark::art_test

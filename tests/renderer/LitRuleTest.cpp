// Which picture each element shows for a panel state: the lit rule, case by case, and the
// choice between the two pictures of a pair.

#include <functional>

#include "panel/AssetDirectory.h"
#include "panel/ElementImages.h"
#include "panel/LayoutRoles.h"
#include "sequencer/HeldButtons.h"
#include "sequencer/PanelState.h"
#include "sequencer/StepPlayback.h"
#include "tests/renderer/RenderFixture.h"
#include "ui/Renderer.h"

namespace quillmark::testing {
namespace {

// One row of the rule table. The expected lit value is checked against both the rule itself and
// the picture chosen from it.
struct LitCase {
    const char* what;
    const char* element;
    std::function<void()> state;  // applied to the start state
    bool lit;
};

// Rows index ElementImages and toggleBits. A negative result means the name was not found, so a
// test checks for that before using it as an index.
int RowOf(const char* name) { return FindVisibleElementRow(name); }

// bottone_020 is line 1, step 3.
void PunchKey20() { livePattern[1][3] = true; }

// A case lists just its differences from the start state, in which nothing runs, the length is 16
// and the power switch is on. The functions run inside the test body, after the fixture has reset
// the panel, so their order in the table does not matter. Neighbouring cases mostly change one
// condition, such as step 3 against step 4, so a failure points at the condition that broke.
const LitCase kLitCases[] = {
    {"stopped, not in pattern view: a punched key stays dark", "bottone_020", [] { PunchKey20(); }, false},
    {"stopped at its step: still dark", "bottone_020", [] { PunchKey20(); currentStep = 3; }, false},
    {"running at its step", "bottone_020", [] { PunchKey20(); running = true; currentStep = 3; }, true},
    {"running at another step", "bottone_020", [] { PunchKey20(); running = true; currentStep = 4; }, false},
    {"pattern view lights every punched key", "bottone_020", [] { PunchKey20(); patternView = true; }, true},
    {"held while punched", "bottone_020", [] { PunchKey20(); heldStepKey = RowOf("bottone_020"); }, true},
    {"another key held", "bottone_020", [] { PunchKey20(); heldStepKey = RowOf("bottone_021"); }, false},
    {"unpunched: dark in pattern view", "bottone_020", [] { patternView = true; running = true; currentStep = 3; }, false},
    {"unpunched: dark while held", "bottone_020", [] { heldStepKey = RowOf("bottone_020"); }, false},
    {"a key's own toggle bit does not light it", "bottone_020",
     [] { toggleBits.set(static_cast<std::size_t>(RowOf("bottone_020"))); }, false},

    {"beat lamp dark while stopped", "bin_001", [] { currentStep = 0; patternView = true; }, false},
    {"beat lamp lit on step 0", "bin_001", [] { running = true; currentStep = 0; }, true},
    {"beat lamp dark on step 1", "bin_001", [] { running = true; currentStep = 1; }, false},
    {"beat lamp lit on every step in pattern view", "bin_001",
     [] { running = true; patternView = true; currentStep = 7; }, true},

    {"run switch follows running", "sw_007", [] { running = true; }, true},
    {"run switch ignores its toggle bit", "sw_007", [] { toggleBits.set(static_cast<std::size_t>(RowOf("sw_007"))); },
     false},
    {"pattern switch follows pattern view", "sw_008", [] { patternView = true; }, true},
    {"clear-all lit while held", "sw_018", [] { clearAllHeld = true; }, true},
    {"clear-all dark otherwise", "sw_018", [] {}, false},
    {"line clear lit while it is held", "sw_027", [] { heldLineClear = RowOf("sw_027"); }, true},
    {"line clear dark while another is held", "sw_027", [] { heldLineClear = RowOf("sw_029"); }, false},
    {"length switch of the current length", "sw_013", [] { sequenceLength = 12; }, true},
    {"16 is lit at start", "sw_016", [] {}, true},
    {"other length switch", "sw_016", [] { sequenceLength = 12; }, false},
    {"length switch ignores its toggle bit", "sw_009",
     [] { toggleBits.set(static_cast<std::size_t>(RowOf("sw_009"))); }, false},

    {"instrument switch by its bit", "sw_001", [] { toggleBits.set(static_cast<std::size_t>(RowOf("sw_001"))); }, true},
    {"instrument switch off at start", "sw_028", [] {}, false},
    {"power switch on at start", "pw_001", [] {}, true},
    {"a fader never lights", "slider_001",
     [] { toggleBits.set(static_cast<std::size_t>(RowOf("slider_001"))); }, false},
    {"scenery never lights", "mobile_001", [] { toggleBits.set(0); }, false},
};

// The choice between the pictures of a pair needs pictures, not the real ones: small
// stand-ins, a pair for every row, unless the real ones are already loaded.
class PictureChoiceTest : public PanelStateTest {
protected:
    // Resets the panel through the base class, then makes sure that pictures exist.
    void SetUp() override {
        PanelStateTest::SetUp();
        if (!ElementImages.empty()) return;
        // Set before the loading loop, so that if a load fails halfway TearDown(), which still
        // runs, releases what was already loaded. It stays false when the pictures were there
        // beforehand, and those are then left for later tests.
        standIns_ = true;
        ElementImages.resize(kLayoutRowCount);
        // One file serves both halves of a pair: the tests compare pointers, so what the picture
        // shows is irrelevant.
        for (ElementImagePair& pair : ElementImages) {
            pair.normal = LoadEmbeddedImage("hole.PNG");
            pair.lit = LoadEmbeddedImage("hole.PNG");
            ASSERT_NE(pair.normal, nullptr);
            ASSERT_NE(pair.lit, nullptr);
        }
    }
    void TearDown() override {
        if (standIns_) ReleaseElementImages();
        PanelStateTest::TearDown();
    }

private:
    bool standIns_ = false;
};

class LitRuleTest : public PictureChoiceTest, public ::testing::WithParamInterface<LitCase> {};

TEST_P(LitRuleTest, ElementShowsThePictureOfItsState) {
    const LitCase& c = GetParam();
    const int row = RowOf(c.element);
    // Fatal because a negative row cast to std::size_t would index far beyond ElementImages.
    ASSERT_GE(row, 0);
    // Applied after SetUp(), so it alters a known state and not what an earlier case left.
    c.state();
    EXPECT_EQ(IsElementLit(row), c.lit);
    const ElementImagePair& pair = ElementImages[static_cast<std::size_t>(row)];
    // A lit element falls back to its normal picture when the pair has no lit one, which can
    // happen with the real pictures.
    const platform::Image* expected = c.lit && pair.lit ? pair.lit.get() : pair.normal.get();
    EXPECT_EQ(ElementImage(row), expected);
}

// Test names must be unique, and many cases share an element, so the index goes in front:
// 0_bottone_020, 1_bottone_020.
INSTANTIATE_TEST_SUITE_P(Cases, LitRuleTest, ::testing::ValuesIn(kLitCases),
                         [](const ::testing::TestParamInfo<LitCase>& info) {
                             std::string name = std::to_string(info.index) + "_" + info.param.element;
                             return name;
                         });

TEST_F(PictureChoiceTest, LitElementWithoutLitPictureShowsItsNormalPicture) {
    const int row = RowOf("sw_001");
    toggleBits.set(static_cast<std::size_t>(row));
    ElementImagePair& pair = ElementImages[static_cast<std::size_t>(row)];
    // Takes the lit picture out of the shared table for the moment, leaving a pair with a normal
    // picture only. The element still counts as lit; just the choice of picture changes.
    SharedImage lit = std::move(pair.lit);
    EXPECT_TRUE(IsElementLit(row));
    EXPECT_EQ(ElementImage(row), pair.normal.get());
    // Has to be put back, since the table may hold the real pictures that later tests use. The
    // checks before it are non-fatal so that this line is reached, and the one after it confirms
    // that the lit picture is chosen again.
    pair.lit = std::move(lit);
    EXPECT_EQ(ElementImage(row), pair.lit.get());
}

// Valid rows run from 0 to kLayoutRowCount - 1, so these are the nearest values outside on both
// sides. They must give a null picture and an unlit answer, not an access outside the table.
TEST_F(PictureChoiceTest, RowsOutsideThePicturesHaveNone) {
    EXPECT_EQ(ElementImage(-1), nullptr);
    EXPECT_EQ(ElementImage(kLayoutRowCount), nullptr);
    EXPECT_FALSE(IsElementLit(-1));
    EXPECT_FALSE(IsElementLit(kLayoutRowCount));
}

}  // namespace
}  // namespace quillmark::testing

// Which picture each element shows for a panel state: the lit rule, case by case, and the
// choice between the two pictures of a pair.

#include <functional>

#include "panel/AssetDirectory.h"
#include "panel/ElementImages.h"
#include "panel/LayoutRoles.h"
#include "sequencer/SequencerPart.h"
#include "tests/renderer/RenderFixture.h"
#include "ui/Renderer.h"

namespace quillmark::testing {
namespace {

// One row of the table below: the change to make to the panel state, the element to look at, and
// whether it must then be lit.
struct LitCase {
    const char* what;
    const char* element;
    std::function<void(SequencerPart&)> state;  // applied to the start state
    bool lit;
};

// Called inside the cases' lambdas, so names are looked up when a test runs and not while the
// table is being initialised.
int RowOf(const char* name) { return FindVisibleElementRow(name); }

// bottone_020 is line 1, step 3.
void PunchKey20(SequencerPart& s) { s.transport.livePattern[1][3] = true; }
// Sets the transport's fields directly, so no clock has to play up to the step.
void Run(SequencerPart& s, uint64_t step) {
    s.transport.running = true;
    s.transport.currentStep = step;
}
// Toggle bits are indexed by layout row. The name must exist, as a negative row would turn into a
// huge index in the cast.
void SetBit(SequencerPart& s, const char* name) { s.panel.toggleBits.set(static_cast<std::size_t>(RowOf(name))); }

// For a step key the punched hole comes first: without it neither pattern view, the running step
// nor a held key lights it. With it, any one of the three is enough, so key 20, on step 3, is lit
// while running at 3 and dark at 4. Several cases set a bit or step that must have no effect, to
// show which state an element follows. Test names carry the index, so a case added in the middle
// renames those after it.
const LitCase kLitCases[] = {
    {"stopped, not in pattern view: a punched key stays dark", "bottone_020", [](SequencerPart& s) { PunchKey20(s); },
     false},
    {"stopped at its step: still dark", "bottone_020",
     [](SequencerPart& s) { PunchKey20(s); s.transport.currentStep = 3; }, false},
    {"running at its step", "bottone_020", [](SequencerPart& s) { PunchKey20(s); Run(s, 3); }, true},
    {"running at another step", "bottone_020", [](SequencerPart& s) { PunchKey20(s); Run(s, 4); }, false},
    {"pattern view lights every punched key", "bottone_020",
     [](SequencerPart& s) { PunchKey20(s); s.transport.patternView = true; }, true},
    {"held while punched", "bottone_020",
     [](SequencerPart& s) { PunchKey20(s); s.held.heldStepKey = RowOf("bottone_020"); }, true},
    {"another key held", "bottone_020",
     [](SequencerPart& s) { PunchKey20(s); s.held.heldStepKey = RowOf("bottone_021"); }, false},
    {"unpunched: dark in pattern view", "bottone_020",
     [](SequencerPart& s) { s.transport.patternView = true; Run(s, 3); }, false},
    {"unpunched: dark while held", "bottone_020", [](SequencerPart& s) { s.held.heldStepKey = RowOf("bottone_020"); },
     false},
    {"a key's own toggle bit does not light it", "bottone_020", [](SequencerPart& s) { SetBit(s, "bottone_020"); },
     false},

    {"beat lamp dark while stopped", "bin_001",
     [](SequencerPart& s) { s.transport.currentStep = 0; s.transport.patternView = true; }, false},
    {"beat lamp lit on step 0", "bin_001", [](SequencerPart& s) { Run(s, 0); }, true},
    {"beat lamp dark on step 1", "bin_001", [](SequencerPart& s) { Run(s, 1); }, false},
    {"beat lamp lit on every step in pattern view", "bin_001",
     [](SequencerPart& s) { Run(s, 7); s.transport.patternView = true; }, true},

    {"run switch follows running", "sw_007", [](SequencerPart& s) { s.transport.running = true; }, true},
    {"run switch ignores its toggle bit", "sw_007", [](SequencerPart& s) { SetBit(s, "sw_007"); }, false},
    {"pattern switch follows pattern view", "sw_008", [](SequencerPart& s) { s.transport.patternView = true; }, true},
    {"clear-all lit while held", "sw_018", [](SequencerPart& s) { s.held.clearAllHeld = true; }, true},
    {"clear-all dark otherwise", "sw_018", [](SequencerPart&) {}, false},
    {"line clear lit while it is held", "sw_027", [](SequencerPart& s) { s.held.heldLineClear = RowOf("sw_027"); },
     true},
    {"line clear dark while another is held", "sw_027",
     [](SequencerPart& s) { s.held.heldLineClear = RowOf("sw_029"); }, false},
    {"length switch of the current length", "sw_013", [](SequencerPart& s) { s.transport.sequenceLength = 12; }, true},
    {"16 is lit at start", "sw_016", [](SequencerPart&) {}, true},
    {"other length switch", "sw_016", [](SequencerPart& s) { s.transport.sequenceLength = 12; }, false},
    {"length switch ignores its toggle bit", "sw_009", [](SequencerPart& s) { SetBit(s, "sw_009"); }, false},

    {"instrument switch by its bit", "sw_001", [](SequencerPart& s) { SetBit(s, "sw_001"); }, true},
    {"instrument switch off at start", "sw_028", [](SequencerPart&) {}, false},
    {"power switch on at start", "pw_001", [](SequencerPart&) {}, true},
    {"a fader never lights", "slider_001", [](SequencerPart& s) { SetBit(s, "slider_001"); }, false},
    {"scenery never lights", "mobile_001", [](SequencerPart& s) { s.panel.toggleBits.set(0); }, false},
};

// The choice between the pictures of a pair needs pictures, not the real ones: small
// stand-ins, a pair for every row, unless the real ones are already loaded.
class PictureChoiceTest : public PanelStateTest {
protected:
    // Pictures that are already loaded are used as they are, and the flag stays false so that
    // `TearDown` leaves them alone.
    void SetUp() override {
        if (!ElementImages.empty()) return;
        // Set before the loading, since GoogleTest runs `TearDown` even when an assertion below
        // ends `SetUp` early; a half-filled table is then still released.
        standIns_ = true;
        ElementImages.resize(kLayoutRowCount);
        for (ElementImagePair& pair : ElementImages) {
            // The tests compare pointers and never look at pixels, so one embedded picture can
            // serve for every row and for both halves of a pair.
            pair.normal = LoadEmbeddedImage("hole.PNG");
            pair.lit = LoadEmbeddedImage("hole.PNG");
            ASSERT_NE(pair.normal, nullptr);
            ASSERT_NE(pair.lit, nullptr);
        }
    }
    void TearDown() override {
        if (standIns_) ReleaseElementImages();
    }

private:
    // The fixture object is new for each test while the picture table is shared by all, so this
    // records whether this test filled it.
    bool standIns_ = false;
};

// `WithParamInterface` adds only the parameter, because the fixture already brings GoogleTest's
// test base class.
class LitRuleTest : public PictureChoiceTest, public ::testing::WithParamInterface<LitCase> {};

TEST_P(LitRuleTest, ElementShowsThePictureOfItsState) {
    const LitCase& c = GetParam();
    const int row = RowOf(c.element);
    // Stops here on an unknown element name, before the row is used as an index.
    ASSERT_GE(row, 0);
    c.state(sequencer);
    EXPECT_EQ(IsElementLit(sequencer, row), c.lit);
    const ElementImagePair& pair = ElementImages[static_cast<std::size_t>(row)];
    // The lit picture is expected only if the pair has one; real pairs may lack it, and then a lit
    // element falls back to its normal picture.
    const platform::Image* expected = c.lit && pair.lit ? pair.lit.get() : pair.normal.get();
    EXPECT_EQ(ElementImage(sequencer, row), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, LitRuleTest, ::testing::ValuesIn(kLitCases),
                         [](const ::testing::TestParamInfo<LitCase>& info) {
                             // Names within a suite must be unique, and many cases share an
                             // element, so the index leads: the first case is `0_bottone_020`.
                             std::string name = std::to_string(info.index) + "_" + info.param.element;
                             return name;
                         });

TEST_F(PictureChoiceTest, LitElementWithoutLitPictureShowsItsNormalPicture) {
    const int row = RowOf("sw_001");
    sequencer.panel.toggleBits.set(static_cast<std::size_t>(row));
    ElementImagePair& pair = ElementImages[static_cast<std::size_t>(row)];
    // Takes the picture out of the shared table but keeps it alive here, so that it can go back
    // below.
    SharedImage lit = std::move(pair.lit);
    // Being lit depends on the panel state alone; a missing picture changes only what is shown.
    EXPECT_TRUE(IsElementLit(sequencer, row));
    EXPECT_EQ(ElementImage(sequencer, row), pair.normal.get());
    // The table may hold the real pictures, which outlive this test. The checks above are
    // non-fatal, so a failure there still reaches this line.
    pair.lit = std::move(lit);
    EXPECT_EQ(ElementImage(sequencer, row), pair.lit.get());
}

// Tries the first row past each end, -1 and the row count itself: the picture lookup must give
// null and the lit rule false, without indexing the table.
TEST_F(PictureChoiceTest, RowsOutsideThePicturesHaveNone) {
    EXPECT_EQ(ElementImage(sequencer, -1), nullptr);
    EXPECT_EQ(ElementImage(sequencer, kLayoutRowCount), nullptr);
    EXPECT_FALSE(IsElementLit(sequencer, -1));
    EXPECT_FALSE(IsElementLit(sequencer, kLayoutRowCount));
}

}  // namespace
}  // namespace quillmark::testing

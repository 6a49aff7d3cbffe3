// The Effects window over the headless platform: its controls, what each does to the
// engine, the presets, and its life of hiding and showing.

#include <array>
#include <optional>
#include <string>

#include "tests/windows/WindowsFixture.h"

namespace quillmark::testing {
namespace {

using platform::ControlKind;
using platform::PixelRect;

// Opens the Effects window over the fixture's ui and owner, then moves sliders and clicks buttons
// while reading the results from the fixture's engine and effects state. Checks run in both
// directions: user actions must reach the engine at once, while engine values must reach the
// controls on a sync or a new show request without being written back. Slider and button ids are
// consecutive within their group, so tests address a control as a base id plus an index. Unlike
// the About window, closing this one hides it, and the same handle comes back until
// DestroyEffectsWindow is called.
class EffectsWindowTest : public WindowsTest {
protected:
    // Goes through the public request, so calling it after a destroy builds a new window, while
    // calling it with one alive would return that one.
    platform::WindowHandle Open() {
        ShowEffectsWindow(ui, owner);
        return EffectsToolWindow(ui);
    }

    // Reads the five positions in id order: return, room size, damping, stereo width, pre-delay.
    // The arrays expected from the presets rely on this order.
    std::array<int32_t, 5> ParameterSliders(platform::WindowHandle w) const {
        std::array<int32_t, 5> positions{};
        for (int k = 0; k < 5; ++k) positions[k] = platform::SliderPosition(w, kEffectsParameterSliderId + k);
        return positions;
    }
};

// Turns a position and size into the edges that PixelRect holds: Box(22, 56, 152, 38) becomes {22,
// 56, 174, 94}.
constexpr PixelRect Box(int32_t x, int32_t y, int32_t width, int32_t height) { return {x, y, x + width, y + height}; }

TEST_F(EffectsWindowTest, IsBuiltAsLaidOutAndPlacedBesideTheOwner) {
    const platform::WindowHandle w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(headless::ToolWindowTitle(w), u"PERCUSSOMATIC - EFFECTS");
    EXPECT_EQ(headless::ToolWindowOwner(w), owner);
    EXPECT_TRUE(platform::ToolWindowVisible(w));
    const PixelRect frame = platform::WindowScreenRect(w);
    // Placed at a fixed offset from the owner's top left corner, not centred as the About window
    // is.
    EXPECT_EQ(frame.left, kOwnerRect.left + 40);
    EXPECT_EQ(frame.top, kOwnerRect.top + 45);

    // Samples the ends of each run instead of listing every control. Sends 0 and 5 lie 250 pixels
    // apart, which gives rows 50 pixels high, and send 6 starts the right column at the height of
    // send 0. Presets 0 and 3 lie 498 apart, a step of 166 per button.
    const struct {
        int32_t id;
        ControlKind kind;
        PixelRect rect;
        std::u16string text;
        double fontSize;
        int weight;
    } cases[] = {
        {kEffectsEnableId, ControlKind::checkBox, Box(535, 15, 145, 26), u"ENABLE EFFECT", 16, 600},
        {kEffectsPresetButtonId + 0, ControlKind::drawnButton, Box(22, 56, 152, 38), u"DRUM ROOM", 16, 600},
        {kEffectsPresetButtonId + 3, ControlKind::drawnButton, Box(520, 56, 152, 38), u"STADIUM", 16, 600},
        {kEffectsSendSliderId + 0, ControlKind::slider, Box(148, 141, 180, 30), u"", 14, 400},
        {kEffectsSendSliderId + 5, ControlKind::slider, Box(148, 391, 180, 30), u"", 14, 400},
        {kEffectsSendSliderId + 6, ControlKind::slider, Box(483, 141, 180, 30), u"", 14, 400},
        {kEffectsSendSliderId + 11, ControlKind::slider, Box(483, 391, 180, 30), u"", 14, 400},
        {kEffectsParameterSliderId + 3, ControlKind::slider, Box(138, 607, 190, 30), u"", 14, 400},
        {kEffectsParameterSliderId + 4, ControlKind::slider, Box(473, 487, 190, 30), u"", 14, 400},
        {kEffectsParameterCaptionId + 4, ControlKind::staticText, Box(357, 492, 115, 20), u"Pre-Delay", 14, 400},
        {kEffectsDescriptionId, ControlKind::staticText, Box(22, 654, 655, 34),
         u"A small, controlled ambience for bass drum, snare and percussion.", 14, 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const auto control = headless::FindControl(w, c.id);
        ASSERT_TRUE(control.has_value());
        EXPECT_EQ(control->kind, c.kind);
        EXPECT_EQ(control->rect, c.rect);
        // A slider has no caption or font to compare, so its range is checked instead. The range
        // of 0 to 100 is what the conversions to engine values rest on.
        if (c.kind != ControlKind::slider) {
            EXPECT_EQ(control->text, c.text);
            EXPECT_EQ(control->fontPixelSize, c.fontSize);
            EXPECT_EQ(control->fontWeight, c.weight);
            EXPECT_EQ(control->fontFamily, "Segoe UI");
        } else {
            EXPECT_EQ(control->minimum, 0);
            EXPECT_EQ(control->maximum, 100);
        }
    }

    // The title, the two headings and the twelve instrument names, with the name spelt right.
    std::u16string texts = u"|";
    // Should reach one match per instrument, whatever order the captions were added in.
    int instrumentCaptions = 0;
    for (const auto& c : headless::Controls(w)) {
        if (c.kind != ControlKind::staticText) continue;
        // The bars mark where one caption ends and the next begins, so a search for a text between
        // two bars matches a whole caption and not part of a longer one.
        texts += c.text + u"|";
        // The comparison adds 1 for a match and 0 otherwise.
        for (const auto name : InstrumentDisplayNames) instrumentCaptions += c.text == name;
        if (c.text == u"PERCUSSOMATIC  /  EFFECTS") {
            EXPECT_EQ(c.rect, Box(22, 14, 430, 30));
            EXPECT_EQ(c.fontPixelSize, 24);
            EXPECT_EQ(c.fontWeight, 700);
        }
    }
    EXPECT_EQ(instrumentCaptions, kInstrumentCount);
    EXPECT_NE(texts.find(u"|PERCUSSOMATIC  /  EFFECTS|"), std::u16string::npos) << "title";
    EXPECT_NE(texts.find(u"INSTRUMENT SENDS|"), std::u16string::npos);
    EXPECT_NE(texts.find(u"REVERB PARAMETERS|"), std::u16string::npos);
    EXPECT_EQ(texts.find(u"PERCUSOMATIC"), std::u16string::npos);
}

// The caption a slider is read by: the static text on its left in the same row.
std::optional<headless::RecordedControl> CaptionBeside(platform::WindowHandle w, const PixelRect& slider) {
    // Held by value, so the result does not depend on the list returned by Controls.
    std::optional<headless::RecordedControl> nearest;
    for (const auto& c : headless::Controls(w)) {
        // A caption may touch the slider but not overlap it. For Pre-Delay the caption's right
        // edge is 357 + 115 = 472 and the slider starts at 473, so it qualifies with a gap of 1.
        if (c.kind != ControlKind::staticText || c.rect.right > slider.left) continue;
        const int32_t rowMiddle = (c.rect.top + c.rect.bottom) / 2;
        // The caption's middle must fall within the slider's height, bottom excluded. Pre-Delay's
        // caption runs from 492 to 512, so its middle is 502, inside 487 to 517.
        if (rowMiddle < slider.top || rowMiddle >= slider.bottom) continue;
        // The largest right edge wins. Without this, a slider in the right column could be given
        // the left column's caption, which stands in the same row and is also to its left.
        if (!nearest || c.rect.right > nearest->rect.right) nearest = c;
    }
    return nearest;
}

TEST_F(EffectsWindowTest, EachSliderIsCaptionedByWhatItMoves) {
    const platform::WindowHandle w = Open();
    // Sends in instrument-number order: line by line, each line's first instrument first.
    struct Row {
        int32_t slider;
        std::u16string caption;
    } const rows[] = {
        {kEffectsSendSliderId + 0, u"Rolling Snare"},   {kEffectsSendSliderId + 1, u"Cymbal 1"},
        {kEffectsSendSliderId + 2, u"Cymbal 2"},        {kEffectsSendSliderId + 3, u"Snare"},
        {kEffectsSendSliderId + 4, u"Timbal 2"},        {kEffectsSendSliderId + 5, u"Charleston"},
        {kEffectsSendSliderId + 6, u"Triangle"},        {kEffectsSendSliderId + 7, u"Clave"},
        {kEffectsSendSliderId + 8, u"Block 2"},         {kEffectsSendSliderId + 9, u"Timbal 1"},
        {kEffectsSendSliderId + 10, u"Block 1"},        {kEffectsSendSliderId + 11, u"Bass Drum"},
        {kEffectsParameterSliderId + 0, u"Return"},     {kEffectsParameterSliderId + 1, u"Room Size"},
        {kEffectsParameterSliderId + 2, u"Damping"},    {kEffectsParameterSliderId + 3, u"Stereo Width"},
        {kEffectsParameterSliderId + 4, u"Pre-Delay"},
    };
    // Looks up captions by position and not by id, so a name placed beside the wrong slider fails
    // even if both controls exist.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.slider);
        const auto slider = headless::FindControl(w, r.slider);
        ASSERT_TRUE(slider.has_value());
        const auto caption = CaptionBeside(w, slider->rect);
        ASSERT_TRUE(caption.has_value()) << "no caption on the slider's left";
        EXPECT_EQ(caption->text, r.caption);
        EXPECT_LT(slider->rect.left - caption->rect.right, 20) << "close beside it";
    }
    // And the slider beside a name moves that instrument's send, no other.
    ASSERT_TRUE(headless::MoveSlider(w, kEffectsSendSliderId + 7, 40));
    // Position 40 becomes 0.4 for instrument 7. The other sends must still be at 0, which shows
    // that slider index and instrument number agree and nothing else was touched.
    for (uint32_t i = 0; i < kInstrumentCount; ++i) EXPECT_FLOAT_EQ(engine.GetSend(i), i == 7 ? 0.4f : 0.0f) << i;
}

TEST_F(EffectsWindowTest, EverySliderStepReachesTheEngineAtOnce) {
    const platform::WindowHandle w = Open();
    // A drag of the bass drum's send: every notification on the way applies.
    for (int32_t p = 0; p <= 73; p += 7) {
        ASSERT_TRUE(headless::MoveSlider(w, kEffectsSendSliderId + 11, p));
        // Checked inside the loop, so a window that applied the value at the end of the drag alone
        // would fail. The steps are 0, 7, 14 and so on up to 70, since 77 would pass the limit of
        // 73.
        EXPECT_FLOAT_EQ(engine.GetSend(11), p / 100.0f) << p;
    }
    // The neighbouring send must not follow the drag.
    EXPECT_FLOAT_EQ(engine.GetSend(10), 0.0f);

    struct Row {
        int32_t row;
        int32_t position;
        // A pointer to a member function lets one table cover five different getters.
        float (AudioEngine::*getter)();
        float expected;
    };
    // Four parameters are the position divided by 100, so 55 gives 0.55. Pre-delay counts two
    // milliseconds per step instead: 37 gives 74 and the end of the range, 100, gives 200.
    const Row rows[] = {
        {0, 55, &AudioEngine::GetReturn, 0.55f},   {1, 10, &AudioEngine::GetRoomSize, 0.10f},
        {2, 99, &AudioEngine::GetDamping, 0.99f},  {3, 0, &AudioEngine::GetWidth, 0.0f},
        {4, 37, &AudioEngine::GetPreDelay, 74.0f},  // 2 ms a step: no odd milliseconds
        {4, 100, &AudioEngine::GetPreDelay, 200.0f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.row);
        ASSERT_TRUE(headless::MoveSlider(w, kEffectsParameterSliderId + r.row, r.position));
        EXPECT_FLOAT_EQ((engine.*r.getter)(), r.expected);
    }
}

TEST_F(EffectsWindowTest, ToolkitValuesOutsideTheRangeAreClamped) {
    const platform::WindowHandle w = Open();
    // Both the control and the engine must see the limit: 250 becomes position 100 and a send of
    // 1.0, not 2.5.
    headless::MoveSlider(w, kEffectsSendSliderId + 2, 250);
    EXPECT_EQ(platform::SliderPosition(w, kEffectsSendSliderId + 2), 100);
    EXPECT_FLOAT_EQ(engine.GetSend(2), 1.0f);
    headless::MoveSlider(w, kEffectsParameterSliderId + 4, -40);
    // The lower limit holds too: -40 is taken as 0, so no negative delay reaches the engine.
    EXPECT_FLOAT_EQ(engine.GetPreDelay(), 0.0f);
}

TEST_F(EffectsWindowTest, TheCheckBoxSwitchesTheReverbAndTellsTheOwner) {
    const platform::WindowHandle w = Open();
    // Opening the window may already have touched the owner, so the records are emptied before the
    // click that is to be judged.
    headless::ClearWindowRecords(owner);
    ASSERT_TRUE(headless::ClickControl(w, kEffectsEnableId));
    EXPECT_TRUE(engine.IsReverbEnabled());
    // Adds partial and whole invalidations, because the test leaves open how much of the owner is
    // repainted as long as something is.
    EXPECT_GT(headless::InvalidatedRects(owner).size() + headless::WholeClientInvalidations(owner), 0u);
    headless::ClickControl(w, kEffectsEnableId);
    EXPECT_FALSE(engine.IsReverbEnabled());
}

TEST_F(EffectsWindowTest, SliderMovesDoNotRepaintTheOwner) {
    const platform::WindowHandle w = Open();
    headless::ClearWindowRecords(owner);
    // Makes 21 moves, from 0 to 100 in fives, so one repaint per notification would show up in the
    // counts.
    for (int32_t p = 0; p <= 100; p += 5) headless::MoveSlider(w, kEffectsSendSliderId + 4, p);
    EXPECT_TRUE(headless::InvalidatedRects(owner).empty());
    EXPECT_EQ(headless::WholeClientInvalidations(owner), 0);
}

TEST_F(EffectsWindowTest, APresetButtonMovesTheParametersAndTheHighlightOnly) {
    const platform::WindowHandle w = Open();
    // The check box and one send are set away from their starting state first. Otherwise a preset
    // that reset them could not be told from one that left them alone.
    headless::ClickControl(w, kEffectsEnableId);
    headless::MoveSlider(w, kEffectsSendSliderId + 11, 64);

    ASSERT_TRUE(headless::ClickControl(w, kEffectsPresetButtonId + 2));  // CONCERT HALL
    EXPECT_EQ(CurrentPreset(effects), 2);
    EXPECT_EQ(ParameterSliders(w), (std::array<int32_t, 5>{34, 92, 42, 100, 13}));
    // Captions depend on the preset as well: the second parameter is called Room Size on opening
    // and Hall Size here.
    EXPECT_EQ(platform::ControlText(w, kEffectsParameterCaptionId + 1), u"Hall Size");
    EXPECT_EQ(platform::ControlText(w, kEffectsDescriptionId), u"A large hall with a long tail and an open stereo image.");
    EXPECT_TRUE(platform::IsChecked(w, kEffectsEnableId));
    EXPECT_EQ(platform::SliderPosition(w, kEffectsSendSliderId + 11), 64);
    // Both the slider and the engine must keep 64, since a preset covers the five parameters and
    // not the sends.
    EXPECT_FLOAT_EQ(engine.GetSend(11), 0.64f);

    // The current preset is amber with its light border, the others dark, a pressed one lighter.
    const platform::CanvasPtr picture = headless::PaintToolWindow(w, kEffectsPresetButtonId + 1);
    EXPECT_TRUE(Near(Pixel(picture, 5, 5), 0xFF1C1B19));
    // Preset 2 starts at 22 + 2 * 166 = 354. Four pixels in from the corner lies the fill, past
    // the border and clear of the label.
    EXPECT_TRUE(Near(Pixel(picture, 354 + 4, 56 + 4), 0xFFD6912D));
    // Column 354 is the left border itself, sampled at half the button's height of 38.
    EXPECT_TRUE(Near(Pixel(picture, 354, 56 + 19), 0xFFF5BD5C));
    EXPECT_TRUE(Near(Pixel(picture, 22 + 4, 56 + 4), 0xFF413D36));
    EXPECT_TRUE(Near(Pixel(picture, 22, 56 + 19), 0xFF676052));
    // Preset 1, at 188, is the button that PaintToolWindow was asked to draw as pressed.
    EXPECT_TRUE(Near(Pixel(picture, 188 + 4, 56 + 4), 0xFF524C41));

    headless::ClickControl(w, kEffectsPresetButtonId + 3);  // STADIUM
    EXPECT_EQ(ParameterSliders(w), (std::array<int32_t, 5>{38, 97, 58, 88, 16}));
    EXPECT_EQ(platform::ControlText(w, kEffectsParameterCaptionId + 2), u"Vintage Tone");
    EXPECT_EQ(platform::ControlText(w, kEffectsParameterCaptionId + 3), u"Stereo Spread");
}

TEST_F(EffectsWindowTest, PositionsSetByTheProgramTriggerNothing) {
    const platform::WindowHandle w = Open();
    // Values between slider steps: a sync that acted as a user's move would round them.
    engine.SetReturn(0.346f);
    // Lies between two slider steps, 37 and 38, that is 74 and 76 milliseconds. A value sent back
    // from the slider could not be 75.
    engine.SetPreDelay(75.0f);
    engine.SetSend(3, 0.344f);
    engine.SetReverbEnabled(true);
    // Copies engine values into the controls and must not come back through the handlers for user
    // moves.
    SyncFromEngine(effects);
    // The return of 0.346 is 34.6 steps and shows as 35, while the send of 0.344 is 34.4 steps and
    // shows as 34. The pre-delay of 75 ms is 37.5 steps and shows as 37.
    EXPECT_EQ(platform::SliderPosition(w, kEffectsParameterSliderId + 0), 35);
    EXPECT_EQ(platform::SliderPosition(w, kEffectsParameterSliderId + 4), 37);
    EXPECT_EQ(platform::SliderPosition(w, kEffectsSendSliderId + 3), 34);
    EXPECT_TRUE(platform::IsChecked(w, kEffectsEnableId));
    // The engine must still hold the exact numbers. An echo from the controls would have left
    // 0.35, 74 and 0.34.
    EXPECT_FLOAT_EQ(engine.GetReturn(), 0.346f);
    EXPECT_FLOAT_EQ(engine.GetPreDelay(), 75.0f);
    EXPECT_FLOAT_EQ(engine.GetSend(3), 0.344f);
}

TEST_F(EffectsWindowTest, ClosingHidesAndTheNextRequestShowsTheSameWindowUpToDate) {
    const platform::WindowHandle w = Open();
    headless::ClickControl(w, kEffectsPresetButtonId + 1);
    ASSERT_TRUE(headless::PressCloseBox(w));
    EXPECT_FALSE(platform::ToolWindowVisible(w));
    // Hidden but alive, so the handle stays valid for the next request.
    EXPECT_TRUE(platform::WindowExists(w));

    // A card applied meanwhile changes the preset and a send behind the hidden window.
    SelectPreset(effects, 3);
    // Set straight on the engine, with no call that updates the window. Showing it again has to
    // pick the value up.
    engine.SetSend(0, 0.5f);
    ShowEffectsWindow(ui, owner);
    EXPECT_EQ(EffectsToolWindow(ui), w);
    EXPECT_EQ(headless::LiveToolWindows().size(), 1u);
    EXPECT_TRUE(platform::ToolWindowVisible(w));
    // The same five positions that a click on STADIUM gives, so a preset chosen by the program and
    // one chosen by the user agree.
    EXPECT_EQ(ParameterSliders(w), (std::array<int32_t, 5>{38, 97, 58, 88, 16}));
    EXPECT_EQ(platform::SliderPosition(w, kEffectsSendSliderId + 0), 50);
    const platform::CanvasPtr picture = headless::PaintToolWindow(w);
    // The highlight must follow too: the STADIUM button at x 520 is now amber.
    EXPECT_TRUE(Near(Pixel(picture, 520 + 4, 56 + 4), 0xFFD6912D));

    // A second request while it is open raises it, still one window.
    ShowEffectsWindow(ui, owner);
    EXPECT_EQ(headless::LiveToolWindows().size(), 1u);
    // Counts the first opening, the return from hiding and the raise of a window already visible.
    EXPECT_EQ(headless::ToolWindowShowCount(w), 3);
}

TEST_F(EffectsWindowTest, ADestroyedWindowIsBuiltAnewOnTheNextRequest) {
    const platform::WindowHandle first = Open();
    DestroyEffectsWindow(ui);
    // The ui must drop its handle here, or the next request would act on a destroyed window.
    EXPECT_EQ(EffectsToolWindow(ui), nullptr);
    const platform::WindowHandle second = Open();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(headless::LiveToolWindows().size(), 1u);
}

TEST_F(EffectsWindowTest, WithoutAnEngineTheControlsChangeNothing) {
    const platform::WindowHandle w = Open();
    // Detached after opening, so the window is up with working controls while nothing stands
    // behind them.
    AttachEngine(effects, nullptr);
    headless::MoveSlider(w, kEffectsSendSliderId + 1, 80);
    headless::ClickControl(w, kEffectsEnableId);
    headless::MoveSlider(w, kEffectsParameterSliderId + 0, 90);
    // Attached again before the engine is read. The sliders were moved to 80 and 90 in between, so
    // this also shows that attaching does not push control positions into the engine.
    AttachEngine(effects, &engine);
    EXPECT_FLOAT_EQ(engine.GetSend(1), 0.0f);
    EXPECT_FALSE(engine.IsReverbEnabled());
    // 0.20 is the return the engine had before, whereas the move would have made it 0.90.
    EXPECT_FLOAT_EQ(engine.GetReturn(), 0.20f);
}

}  // namespace
}  // namespace quillmark::testing

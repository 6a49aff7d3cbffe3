// The tempo entry dialog over the headless platform: what it shows, what it accepts, what
// it refuses and how each way out answers.

#include <optional>
#include <string>
#include <vector>

#include "platform/MainWindow.h"
#include "tests/windows/WindowsFixture.h"

namespace quillmark::testing {
namespace {

using platform::WindowHandle;

// Checks first the parser for a typed tempo, then the modal dialog built around it.
// ShowBpmEditDialog does not return until the dialog has ended, so Run registers the user's
// actions as a script beforehand and hands back the dialog's answer afterwards. Anything a test
// wants to know about the open dialog must be copied out inside that script, because the window is
// destroyed by the time Run returns. An empty answer means that no tempo was chosen.
TEST(BpmEntry, OnlyWholeNumbersFromFortyToTwoHundredFortyAreTempos) {
    // Blanks around the number are accepted, but signs, fractions, exponents and inner blanks are
    // not. A leading zero is refused even where the value would fit, as with 0120, and so are
    // full-width digits.
    const struct {
        std::u16string text;
        std::optional<double> bpm;
    } cases[] = {
        {u"40", 40.0},      {u"240", 240.0},  {u"133", 133.0},       {u"120  ", 120.0},  {u" 96", 96.0},
        {u"39", std::nullopt},   {u"241", std::nullopt},   {u"0", std::nullopt},      {u"", std::nullopt},
        {u"   ", std::nullopt},  {u"00040", std::nullopt}, {u"0120", std::nullopt},   {u"abc", std::nullopt},
        {u"12a", std::nullopt},  {u"1e2", std::nullopt},   {u"120.5", std::nullopt},  {u"-50", std::nullopt},
        {u"+50", std::nullopt},  {u"1 20", std::nullopt},  {u"1200000", std::nullopt}, {u"\uFF11\uFF12\uFF10", std::nullopt},
    };
    for (const auto& c : cases) {
        // Narrows each character for the trace alone, so the full-width digits are unreadable
        // there while the comparison below uses the real text.
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        EXPECT_EQ(ParseBpmEntry(c.text), c.bpm);
    }
}

class TempoDialogTest : public WindowsTest {
protected:
    // Runs the dialog; `user` acts in it once it is up.
    std::optional<double> Run(double current, std::function<void(WindowHandle)> user) {
        // The script must be set before the dialog is shown, since control does not come back here
        // while it is open.
        headless::SetModalScript([this, user](WindowHandle dialog) {
            // The parameter hides the member of the same name, hence the explicit this.
            this->dialog = dialog;
            ownerTookInput = headless::WindowTakesInput(owner);
            // An empty function is allowed and leaves the dialog untouched.
            if (user) user(dialog);
        });
        return ShowBpmEditDialog(ui, owner, current);
    }

    // Still set after Run, when the window it names is gone. It then serves for WindowExists and
    // for what the headless platform recorded.
    WindowHandle dialog = nullptr;
    // Starts as true, so a false seen later proves that the script ran and found the owner
    // disabled.
    bool ownerTookInput = true;
};

TEST_F(TempoDialogTest, OpensOverTheOwnerWithTheTempoSelectedInADigitField) {
    std::optional<headless::RecordedControl> edit;
    const auto result = Run(99.6, [&](WindowHandle d) { edit = headless::FindControl(d, kBpmEditId); });
    EXPECT_EQ(result, std::nullopt);  // the script left it open: closed, like the close box
    EXPECT_EQ(headless::ToolWindowTitle(dialog), u"Set Tempo");
    EXPECT_EQ(headless::ToolWindowOwner(dialog), owner);
    ASSERT_TRUE(edit.has_value());
    // The current 99.6 is rounded to a whole number, the only form that the field accepts.
    EXPECT_EQ(edit->text, u"100");
    EXPECT_EQ(edit->maxChars, 6);
    EXPECT_TRUE(edit->digitsOnly);
    EXPECT_TRUE(edit->focused);
    EXPECT_TRUE(edit->wholeTextSelected);
    EXPECT_EQ(edit->rect, (platform::PixelRect{20, 70, 284, 102}));
    EXPECT_FALSE(ownerTookInput);
    // The owner was disabled during the dialog and must take input again, or the program would
    // stay locked.
    EXPECT_TRUE(headless::WindowTakesInput(owner));
    EXPECT_EQ(headless::OwnerReactivations(owner), 1);
    EXPECT_FALSE(platform::WindowExists(dialog));
}

TEST_F(TempoDialogTest, IsCentredOverTheOwnerAndDrawsItsButtons) {
    platform::PixelRect frame;
    platform::CanvasPtr picture;
    Run(120.0, [&](WindowHandle d) {
        frame = platform::WindowScreenRect(d);
        // Painted while the dialog is open, with CANCEL drawn as pressed.
        picture = headless::PaintToolWindow(d, kBpmCancelId);
    });
    // A frame of 324 by 210 centred over the owner starts 647 pixels in and 415 down.
    EXPECT_EQ(frame.left, kOwnerRect.left + (1618 - 324) / 2);
    EXPECT_EQ(frame.top, kOwnerRect.top + (1040 - 210) / 2);
    EXPECT_TRUE(Near(Pixel(picture, 5, 5), 0xFF1C1B19));
    EXPECT_TRUE(Near(Pixel(picture, 46 + 3, 120 + 3), 0xFF413D36));   // OK at rest
    EXPECT_TRUE(Near(Pixel(picture, 46, 120 + 16), 0xFFD6912D));      // its border
    EXPECT_TRUE(Near(Pixel(picture, 166 + 3, 120 + 3), 0xFF534C3F));  // CANCEL pressed
}

TEST_F(TempoDialogTest, TypedTempoIsAnsweredByEnterAndByOk) {
    // Typing replaces the selected text.
    EXPECT_EQ(Run(120.0, [](WindowHandle d) {
                  headless::TypeText(d, kBpmEditId, u"133");
                  headless::PressToolKey(d, platform::kKeyEnter);
              }),
              133.0);
    EXPECT_EQ(Run(120.0, [](WindowHandle d) {
                  headless::TypeText(d, kBpmEditId, u"40");
                  headless::ClickControl(d, kBpmOkId);
              }),
              40.0);
    // Enter without typing confirms the tempo that was passed in.
    EXPECT_EQ(Run(120.0, [](WindowHandle d) { headless::PressToolKey(d, platform::kKeyEnter); }), 120.0);
    EXPECT_TRUE(headless::ShownMessageBoxes().empty());
}

TEST_F(TempoDialogTest, EveryWayOutButOkAnswersNothing) {
    const std::vector<std::function<void(WindowHandle)>> ways{
        [](WindowHandle d) { headless::ClickControl(d, kBpmCancelId); },
        [](WindowHandle d) { headless::PressToolKey(d, platform::kKeyEscape); },
        [](WindowHandle d) { headless::PressCloseBox(d); },
    };
    for (std::size_t i = 0; i < ways.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Run(120.0, [&](WindowHandle d) {
                      // A valid tempo is typed first, so an exit that wrongly accepted the field
                      // would answer 200.
                      headless::TypeText(d, kBpmEditId, u"200");
                      ways[i](d);
                  }),
                  std::nullopt);
        EXPECT_FALSE(platform::WindowExists(dialog));
        EXPECT_TRUE(headless::WindowTakesInput(owner));
    }
}

TEST_F(TempoDialogTest, BadEntriesAreRefusedWithTheWarningAndTheDialogStaysOpen) {
    // Letters and points cannot be typed into the digit field, so such entries arrive by pasting.
    // The last case joins both: 12 typed and 0.5 pasted make 120.5.
    const struct {
        std::u16string typed;
        std::u16string pasted;
    } cases[] = {{u"39", u""}, {u"241", u""}, {u"0", u""}, {u"", u""}, {u"", u"abc"}, {u"", u"00040"}, {u"12", u"0.5"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed.begin(), c.typed.end()) + "/" + std::string(c.pasted.begin(), c.pasted.end()));
        // Emptied for each case, because exactly one warning is expected per refusal.
        headless::ResetMessageBoxes();
        bool openAfterRefusal = false;
        std::optional<headless::RecordedControl> edit;
        const auto result = Run(120.0, [&](WindowHandle d) {
            // Clears the preset 120, so the field holds just what the case puts there.
            platform::SetControlText(d, kBpmEditId, u"");
            headless::TypeText(d, kBpmEditId, c.typed);
            headless::PasteText(d, kBpmEditId, c.pasted);
            headless::PressToolKey(d, platform::kKeyEnter);
            openAfterRefusal = platform::WindowExists(d);
            // Copied right after the refusal and before the correction changes the field.
            edit = headless::FindControl(d, kBpmEditId);
            // The user corrects the entry.
            headless::TypeText(d, kBpmEditId, u"150");
            headless::ClickControl(d, kBpmOkId);
        });
        EXPECT_TRUE(openAfterRefusal);
        ASSERT_TRUE(edit.has_value());
        // With the text selected again, typing 150 replaces the bad entry instead of adding to it.
        EXPECT_TRUE(edit->focused && edit->wholeTextSelected);
        const auto boxes = headless::ShownMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        // Owned by the dialog and not by the main window, so the warning belongs to the window the
        // user is working in.
        EXPECT_EQ(boxes[0].owner, dialog);
        EXPECT_EQ(boxes[0].text, u"Please enter a BPM value between 40 and 240.");
        EXPECT_EQ(boxes[0].caption, u"Invalid BPM");
        EXPECT_EQ(boxes[0].icon, platform::MessageBoxIcon::Warning);
        EXPECT_EQ(result, 150.0);
    }
}

TEST_F(TempoDialogTest, TheFieldTakesSixDigitsAtMostAndNoTypedLetters) {
    std::u16string held;
    Run(120.0, [&](WindowHandle d) {
        headless::TypeText(d, kBpmEditId, u"1a2b3");
        // The letters were dropped, leaving 123. Of these four digits three still fit, and the 7
        // is lost.
        headless::TypeText(d, kBpmEditId, u"4567");
        held = platform::ControlText(d, kBpmEditId);
    });
    EXPECT_EQ(held, u"123456");
}

TEST_F(TempoDialogTest, AProgramEndingDuringTheDialogLeavesNoDialog) {
    // Ends the dialog from inside its own modal run. The call must still return, with no tempo.
    const auto result = Run(120.0, [this](WindowHandle) { CancelBpmEditDialog(ui); });
    EXPECT_EQ(result, std::nullopt);
    EXPECT_FALSE(platform::WindowExists(dialog));
    EXPECT_TRUE(headless::LiveToolWindows().empty());
}

}  // namespace
}  // namespace quillmark::testing

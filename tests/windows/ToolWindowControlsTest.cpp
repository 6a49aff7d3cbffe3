// The headless tool window reports what the user does as the real toolkits do, so tests of
// the windows over it see what a user of GTK or Win32 would: every press of a radio button,
// the chosen one included, and nothing for a value the program sets.

#include <gtest/gtest.h>

#include <cstdint>
#include <tuple>
#include <variant>
#include <vector>

#include "platform/ToolWindow.h"
#include "platform/headless/HeadlessToolWindow.h"
#include "platform/headless/HeadlessWindow.h"

namespace quillmark::testing {
namespace {

namespace headless = platform::headless;

// Puts two radio buttons, a check box and a slider on one headless window and records the id of
// every command or slider event in a list. Record is the window's callback and reaches the list
// through the context pointer given at setup. The tests then compare two sources of change: user
// actions through the headless calls must add ids, while values set through the platform calls
// must leave the list as it was.
constexpr int32_t kFirst = 1;
constexpr int32_t kSecond = 2;
constexpr int32_t kBox = 3;
constexpr int32_t kSlider = 4;
// No control is created with this id.
constexpr int32_t kMissingId = 99;

bool Record(void* context, platform::WindowHandle, const platform::ToolWindowEvent& event) {
    // The context must be the fixture's list, as nothing checks the type in this cast.
    auto& seen = *static_cast<std::vector<int32_t>*>(context);
    if (const auto* command = std::get_if<platform::ControlCommandEvent>(&event)) seen.push_back(command->id);
    // An event holds one alternative, so it adds one id at most, and other kinds of event leave no
    // trace.
    if (const auto* moved = std::get_if<platform::SliderMovedEvent>(&event)) seen.push_back(moved->id);
    return true;
}

class ToolWindowControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears windows left by an earlier test before building a new one.
        headless::ResetHeadlessWindows();
        platform::ToolWindowSetup setup;
        setup.title = u"controls";
        setup.client = {300, 200};
        setup.dispatch = &Record;
        setup.context = &seen;
        window = platform::CreateToolWindow(setup);
        ASSERT_NE(window, nullptr);
        // The first radio button starts the group and the second joins it, so choosing one
        // releases the other.
        for (const auto& [kind, id, group] : {std::tuple{platform::ControlKind::radioButton, kFirst, true},
                                              std::tuple{platform::ControlKind::radioButton, kSecond, false},
                                              std::tuple{platform::ControlKind::checkBox, kBox, false},
                                              std::tuple{platform::ControlKind::slider, kSlider, false}}) {
            platform::ControlSetup control;
            control.kind = kind;
            control.id = id;
            // The id sets the row: id 1 spans 40 to 66 and id 4 spans 130 to 156, so controls do
            // not overlap.
            control.rect = {10, 10 + 30 * id, 200, 36 + 30 * id};
            control.startsGroup = group;
            ASSERT_TRUE(platform::AddControl(window, control));
        }
    }
    // Runs before the members are destroyed, so the window goes while the list it reports to still
    // exists.
    void TearDown() override { headless::ResetHeadlessWindows(); }

    std::vector<int32_t> seen;
    platform::WindowHandle window = nullptr;
};

TEST_F(ToolWindowControlsTest, EveryPressOfARadioButtonIsReportedTheChosenOneIncluded) {
    // Chosen by the program, so the first press in the table hits a button that is already chosen.
    platform::SetChecked(window, kSecond, true);
    const struct {
        int32_t pressed;
        bool firstAfter;
    } presses[] = {{kSecond, false}, {kSecond, false}, {kFirst, true}, {kFirst, true}, {kSecond, false}};
    for (const auto& p : presses) {
        seen.clear();
        ASSERT_TRUE(headless::ClickControl(window, p.pressed));
        // Exactly one id is expected, so the button that loses the choice must stay silent.
        EXPECT_EQ(seen, std::vector<int32_t>{p.pressed}) << "only the pressed one reports, chosen before or not";
        EXPECT_EQ(platform::IsChecked(window, kFirst), p.firstAfter);
        // With the line above, this proves that exactly one of the two is chosen.
        EXPECT_NE(platform::IsChecked(window, kSecond), p.firstAfter);
    }
}

TEST_F(ToolWindowControlsTest, ValuesSetByTheProgramNotifyNobody) {
    platform::SetChecked(window, kFirst, true);
    // Moves the choice within the group, so a report from either the new or the released button
    // would show.
    platform::SetChecked(window, kSecond, true);
    platform::SetChecked(window, kBox, true);
    platform::SetChecked(window, kBox, false);
    platform::SetSliderPosition(window, kSlider, 37);
    platform::SetControlText(window, kBox, u"ENABLE EFFECT");
    EXPECT_TRUE(seen.empty());
    // The value did take effect, so the silence is not due to an ignored call.
    EXPECT_EQ(platform::SliderPosition(window, kSlider), 37);

    // Counter-check: the same controls do report when the user acts.
    headless::ClickControl(window, kBox);
    headless::MoveSlider(window, kSlider, 38);
    EXPECT_EQ(seen, (std::vector<int32_t>{kBox, kSlider})) << "what the user does is reported";
}

TEST_F(ToolWindowControlsTest, AGreyedControlTakesNoPressUntilItIsEnabledAgain) {
    EXPECT_TRUE(platform::IsControlEnabled(window, kSecond)) << "controls start enabled";
    platform::SetControlEnabled(window, kSecond, false);
    EXPECT_FALSE(platform::IsControlEnabled(window, kSecond));
    EXPECT_TRUE(platform::IsControlEnabled(window, kFirst)) << "only the one set";
    platform::SetChecked(window, kFirst, true);
    // The refused press is told by the return value, with no event and no change of choice.
    EXPECT_FALSE(headless::ClickControl(window, kSecond));
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(platform::IsChecked(window, kFirst)) << "the greyed one was not chosen";

    platform::SetControlEnabled(window, kSecond, true);
    EXPECT_TRUE(headless::ClickControl(window, kSecond));
    // One id alone, so the press made while the button was greyed was dropped and not delivered
    // later.
    EXPECT_EQ(seen, std::vector<int32_t>{kSecond});
    EXPECT_FALSE(platform::IsControlEnabled(window, kMissingId)) << "a control that is not there";
}

}  // namespace
}  // namespace quillmark::testing

// The windows the main window owns end with it: the headless platform destroys no owned
// window by itself, so a window gone after the main window's destruction was destroyed by
// the program while its owner still existed.

#include "platform/headless/HeadlessToolWindow.h"
#include "tests/app/MainWindowFixture.h"
#include "ui/AboutWindow.h"
#include "ui/EffectsToolWindow.h"
#include "ui/TempoDialog.h"

namespace quillmark::testing {
namespace {

TEST_F(MainWindowTest, OwnedWindowsAreDestroyedBeforeTheMainWindow) {
    ShowEffectsWindow(machine.ui, window);
    ShowAboutWindow(machine.ui, window);
    const platform::WindowHandle effects = EffectsToolWindow(machine.ui);
    const platform::WindowHandle about = AboutWindow(machine.ui);
    ASSERT_NE(effects, nullptr);
    ASSERT_NE(about, nullptr);
    platform::HideToolWindow(effects);  // a hidden window goes too

    platform::DestroyWindowNow(window);
    EXPECT_FALSE(platform::WindowExists(effects));
    EXPECT_FALSE(platform::WindowExists(about));
    EXPECT_TRUE(headless::LiveToolWindows().empty());
    EXPECT_EQ(EffectsToolWindow(machine.ui), nullptr);
    EXPECT_EQ(AboutWindow(machine.ui), nullptr);
}

TEST_F(MainWindowTest, TheMainWindowTakesNoInputWhileTheTempoDialogRuns) {
    bool pressTaken = true;
    bool keyTaken = true;
    headless::SetModalScript([&](platform::WindowHandle dialog) {
        const ClientPoint run = CentreOf("sw_007");
        pressTaken = headless::DeliverEvent(window, platform::LeftPressEvent{run.x, run.y});
        keyTaken = Key(platform::kKeyEscape, false);
        headless::PressToolKey(dialog, platform::kKeyEscape);
    });
    EXPECT_EQ(ShowBpmEditDialog(machine.ui, window, machine.sequencer.panel.tempoBpm), std::nullopt);
    EXPECT_FALSE(pressTaken);
    EXPECT_FALSE(keyTaken);
    EXPECT_FALSE(machine.sequencer.transport.running);
    EXPECT_TRUE(platform::WindowExists(window));
    // Afterwards it does again.
    const ClientPoint run = CentreOf("sw_007");
    EXPECT_TRUE(headless::DeliverEvent(window, platform::LeftPressEvent{run.x, run.y}));
}

}  // namespace
}  // namespace quillmark::testing

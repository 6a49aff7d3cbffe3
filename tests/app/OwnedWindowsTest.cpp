// The windows the main window owns end with it: the headless platform destroys no owned
// window by itself, so a window gone after the main window's destruction was destroyed by
// the program while its owner still existed.

#include "platform/headless/HeadlessToolWindow.h"
#include "tests/app/MainWindowFixture.h"
#include "ui/AboutWindow.h"
#include "ui/EffectsToolWindow.h"

namespace quillmark::testing {
namespace {

TEST_F(MainWindowTest, OwnedWindowsAreDestroyedBeforeTheMainWindow) {
    ShowEffectsWindow(window);
    ShowAboutWindow(window);
    const platform::WindowHandle effects = EffectsToolWindow();
    const platform::WindowHandle about = AboutWindow();
    ASSERT_NE(effects, nullptr);
    ASSERT_NE(about, nullptr);
    platform::HideToolWindow(effects);  // a hidden window goes too

    platform::DestroyWindowNow(window);
    EXPECT_FALSE(platform::WindowExists(effects));
    EXPECT_FALSE(platform::WindowExists(about));
    EXPECT_TRUE(headless::LiveToolWindows().empty());
    EXPECT_EQ(EffectsToolWindow(), nullptr);
    EXPECT_EQ(AboutWindow(), nullptr);
}

}  // namespace
}  // namespace quillmark::testing

#pragma once
// A main window at its start-up place (1618 x 1040, centred on a 1920 x 1080 screen) with
// the program's dispatch, the machine in its start state, and a fresh current directory
// for the scale file.

#include <gtest/gtest.h>

#include <cstdint>

#include "app/MainWindowEvents.h"
#include "audio/AudioEngine.h"
#include "panel/LayoutGeometry.h"
#include "panel/LayoutRoles.h"
#include "panel/LayoutScale.h"
#include "panel/LayoutTable.h"
#include "platform/MainWindow.h"
#include "platform/headless/HeadlessAudio.h"
#include "platform/headless/HeadlessMainWindow.h"
#include "platform/headless/HeadlessWindow.h"
#include "sequencer/ControlDrag.h"
#include "sequencer/HeldButtons.h"
#include "sequencer/PanelState.h"
#include "sequencer/PowerSwitch.h"
#include "sequencer/StepClock.h"
#include "sequencer/StepPlayback.h"
#include "tests/files/TempFolder.h"
#include "ui/Renderer.h"

namespace quillmark::testing {

namespace headless = platform::headless;

struct ClientPoint {
    int32_t x = -1;
    int32_t y = -1;
};

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder.Enter();
        headless::ResetHeadlessWindows();
        headless::ResetHeadlessAudio();
        layoutScale = 1.0;
        ResetPanelState();
        ResetSequencerState();
        ResetHeldButtons();
        powerOffPending = false;
        audioEngine.SetMuted(false);
        ResetControlDrag();
        ResetMainWindowState();
        ReleaseStaticBackground();
        window = platform::CreateMainWindow(kStartRect, "Percussomatic", HandleMainWindowEvent);
        ASSERT_NE(window, nullptr);
        mainWindow = window;
        SetStepClockWindow(window);
    }

    void TearDown() override {
        QuitStepClock();
        audioEngine.CloseOutput();
        ReleaseStaticBackground();
        platform::ReleaseMouseCapture();
    }

    bool Key(uint32_t code, bool ctrl) {
        return headless::DeliverEvent(window, platform::KeyDownEvent{code, {false, ctrl}});
    }

    platform::PixelRect Frame() const { return platform::WindowScreenRect(window); }

    // A client point on the cabinet picture that no other element covers and the top bar
    // leaves alone: the handle by which the window is moved.
    ClientPoint CabinetPoint() const {
        const int cabinet = FindElementRow("mobile_001");
        for (int32_t y = 60; y < 1040; y += 10) {
            for (int32_t x = 0; x < 1618; x += 10) {
                const int top = HitTestElement(window, x, y, [](int row) { return LayoutTable[row].visible; });
                if (top == cabinet) return {x, y};
            }
        }
        return {};
    }

    // The centre of a named element, in client pixels.
    ClientPoint CentreOf(const char* name) const {
        const platform::PixelRect r = ElementClientRect(window, FindElementRow(name), 0);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    static constexpr platform::PixelRect kStartRect{151, 20, 151 + 1618, 20 + 1040};

    TempFolder folder;
    platform::WindowHandle window = nullptr;
};

}  // namespace quillmark::testing

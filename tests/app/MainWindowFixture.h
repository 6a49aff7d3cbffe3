#pragma once
// A fresh machine with its main window at the start-up place (1618 x 1040, centred on a
// 1920 x 1080 screen), and a fresh current directory for the scale file.

#include <gtest/gtest.h>

#include <cstdint>

#include "app/Machine.h"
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
#include "sequencer/Playhead.h"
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
        window = CreateMachineWindow(machine, kStartRect);
        ASSERT_NE(window, nullptr);
    }

    // The machine's destructor closes the window, the clock and the output.
    void TearDown() override { platform::ReleaseMouseCapture(); }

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

    // The machine goes before the folder, so what its close writes stays in the folder.
    TempFolder folder;
    Machine machine;
    platform::WindowHandle window = nullptr;
};

}  // namespace quillmark::testing

#pragma once
// The main window of the usual size on a fresh machine, whose card bank, card menu and slot
// card are at their start state, the card pictures decoded, and a fake clock for the slide.

#include <chrono>
#include <cstdint>

#include "app/Machine.h"
#include "cards/CardBank.h"
#include "platform/headless/HeadlessMainWindow.h"
#include "platform/headless/HeadlessMessageBox.h"
#include "sequencer/AppMessages.h"
#include "sequencer/StepKeys.h"
#include "platform/headless/HeadlessTextPrompt.h"
#include "tests/app/MainWindowFixture.h"
#include "ui/AboutWindow.h"
#include "ui/CardInsertion.h"
#include "ui/CardMenu.h"
#include "ui/EffectsToolWindow.h"
#include "ui/RendererControlPictures.h"

namespace quillmark::testing {

// Time for the slide, moved by the test. The insertion clock is a plain function, so the
// time it reads cannot live in the machine.
inline std::chrono::steady_clock::time_point fakeNow{};
inline std::chrono::steady_clock::time_point FakeNow() { return fakeNow; }

class OverlayTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        headless::ResetMessageBoxes();
        headless::ResetTextPrompts();
        fakeNow = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
        SetInsertionClock(ui.cardInsertion, &FakeNow);
        LoadCardPictures();
    }

    void TearDown() override {
        // The scaled copies are known by the card pictures, so they go first.
        ReleaseControlPictures(ui.renderer.controlPictures);
        ReleaseCardPictures();
        MainWindowTest::TearDown();
    }

    bool Press(int32_t x, int32_t y) {
        const bool taken = headless::DeliverEvent(window, platform::LeftPressEvent{x, y});
        headless::DeliverEvent(window, platform::LeftReleaseEvent{x, y});
        return taken;
    }
    template <typename Rect>
    void PressIn(const Rect& r) {
        Press((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }

    CardMenuRects Menu() const { return CardMenuLayout(platform::ClientSize(window)); }

    void Advance(std::chrono::milliseconds by) { fakeNow += by; }
    void Tick() { headless::DeliverEvent(window, platform::TimerEvent{kCardInsertionTimerId}); }

    UiPart& ui = machine.ui;
    SequencerPart& sequencer = machine.sequencer;
    Transport& transport = machine.sequencer.transport;
};

}  // namespace quillmark::testing

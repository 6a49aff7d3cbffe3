#pragma once
// The main window of the usual size with the card bank, the card menu and the slot card at
// their start state, the card pictures decoded, and a fake clock for the slide.

#include <chrono>
#include <cstdint>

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

namespace quillmark::testing {

// Time for the slide, moved by the test.
inline std::chrono::steady_clock::time_point fakeNow{};
inline std::chrono::steady_clock::time_point FakeNow() { return fakeNow; }

class OverlayTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        headless::ResetMessageBoxes();
        headless::ResetTextPrompts();
        cardMenuOpen = false;
        ResetCardInsertion();
        cardBank = {};
        midiClockSync = false;
        audioEngine.SetReverbEnabled(false);
        fakeNow = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
        SetInsertionClock(&FakeNow);
        SetSlotCardEjector(&EjectSlotCard);
        LoadCardPictures();
    }

    void TearDown() override {
        // A top bar press may have opened them; the next test's main window is another.
        DestroyEffectsWindow();
        DestroyAboutWindow();
        SetInsertionClock(nullptr);
        SetSlotCardEjector(nullptr);
        ReleaseCardPictures();
        cardMenuOpen = false;
        ResetCardInsertion();
        midiClockSync = false;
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
};

}  // namespace quillmark::testing

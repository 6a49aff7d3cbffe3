#pragma once
// An owner window on a fresh headless platform and a fresh machine, its engine and Effects
// controller as start-up leaves them (preset 0, reverb off, sends 0), and whatever tool
// windows a test opened gone again afterwards.

#include <gtest/gtest.h>

#include <cstdint>

#include "app/Machine.h"
#include "audio/AudioEngine.h"
#include "audio/EffectsWindow.h"
#include "audio/Instruments.h"
#include "platform/Drawing.h"
#include "platform/headless/HeadlessMessageBox.h"
#include "platform/headless/HeadlessToolWindow.h"
#include "platform/headless/HeadlessWindow.h"
#include "tests/drawing/PixelHelpers.h"
#include "ui/AboutWindow.h"
#include "ui/EffectsToolWindow.h"
#include "ui/TempoDialog.h"

namespace quillmark::testing {

namespace headless = platform::headless;

class WindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless::ResetHeadlessWindows();
        owner = headless::CreateHeadlessWindow(kOwnerRect);
        SelectPreset(effects, 0);
        engine.SetReverbEnabled(false);
        for (uint32_t i = 0; i < kInstrumentCount; ++i) engine.SetSend(i, 0.0f);
        SyncFromEngine(effects);
    }

    void TearDown() override {
        // While the platform still knows them; the machine itself goes after the test.
        DestroyEffectsWindow(ui);
        DestroyAboutWindow(ui);
        headless::ResetHeadlessWindows();
    }

    static uint32_t Pixel(const platform::CanvasPtr& canvas, int x, int y) {
        return platform::ReadPixel(platform::CanvasImage(canvas.get()), x, y);
    }

    static constexpr platform::PixelRect kOwnerRect{151, 20, 151 + 1618, 20 + 1040};
    platform::WindowHandle owner = nullptr;
    Machine machine;
    UiPart& ui = machine.ui;
    AudioEngine& engine = machine.sound.audioEngine;
    EffectsWindow& effects = machine.sound.effectsWindow;
};

}  // namespace quillmark::testing

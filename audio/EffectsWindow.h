#pragma once
// The Effects window's controller: it lives for the whole run, with or without a window,
// remembers the current reverb preset and is the way a card's preset reaches the engine.
// What the window shows is kept in EffectsWindowView, so a window reads it and never the
// engine; the window (ui/EffectsToolWindow.h) hangs its refresh on viewChanged.

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

#include "audio/AudioEngine.h"

namespace quillmark {

inline constexpr int kEffectsParameterCount = 5;  // return, room size, damping, width, pre-delay

// Captions of the parameter rows and the description under them, per preset. Row k always
// drives the same engine setting; only its caption changes.
struct PresetDisplayText {
    std::array<std::u16string_view, kEffectsParameterCount> parameterCaptions;
    std::u16string_view description;
};
extern const std::array<PresetDisplayText, kReverbPresetCount> kPresetDisplayTexts;

// The state of every control, as the window shows it. Slider positions are 0..100.
struct EffectsWindowView {
    bool reverbEnabled = false;
    std::array<int32_t, 12> sendPositions{};  // by instrument number
    std::array<int32_t, kEffectsParameterCount> parameterPositions{};
    const PresetDisplayText* text = &kPresetDisplayTexts[0];
};

struct EffectsWindow {
    AudioEngine* engine = nullptr;  // while null, nothing here touches an engine
    int32_t currentPreset = 0;
    EffectsWindowView view;
    // Told after every change of the view, so an open window shows it; a window above this
    // floor sets it.
    std::function<void(const EffectsWindow& controller)> viewChanged;
};

void AttachEngine(EffectsWindow& controller, AudioEngine* engine);

// Makes the preset (clamped to 0..3) current, applies it to the engine and refreshes the view.
void SelectPreset(EffectsWindow& controller, int32_t index);
int32_t CurrentPreset(const EffectsWindow& controller);

// Sets the view from the engine's current values; nothing while no engine is attached.
void SyncFromEngine(EffectsWindow& controller);

// Slider position of a 0..1 level, and of a pre-delay (2 ms per position, truncated).
int32_t LevelSliderPosition(float level);
int32_t PreDelaySliderPosition(float milliseconds);

}  // namespace quillmark

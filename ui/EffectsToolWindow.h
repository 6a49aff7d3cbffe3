#pragma once
// The Effects window: the reverb's switch, the twelve sends, the four presets and the five
// parameters, over the controller of audio/EffectsWindow.h. Made on the first request and
// afterwards only hidden and shown again; destroyed when the program ends. GUI thread only.

#include <cstdint>

#include "audio/EffectsWindow.h"
#include "platform/Window.h"

namespace quillmark {

struct UiPart;

// Control ids.
inline constexpr int32_t kEffectsSendSliderId = 2000;  // + instrument number 0..11
inline constexpr int32_t kEffectsEnableId = 2100;
inline constexpr int32_t kEffectsParameterSliderId = 2110;  // + row 0..4
inline constexpr int32_t kEffectsPresetButtonId = 2120;     // + preset 0..3
inline constexpr int32_t kEffectsParameterCaptionId = 2230;  // + row 0..4
inline constexpr int32_t kEffectsDescriptionId = 2240;

// Makes the window for the machine's Effects controller (its sound part's effectsWindow), or
// brings the existing one forward with its controls freshly set from the engine. Nothing
// happens when it cannot be made.
void ShowEffectsWindow(UiPart& ui, platform::WindowHandle owner);

// The window, null while there is none.
platform::WindowHandle EffectsToolWindow(const UiPart& ui);

// Destroys the window if there is one and takes back the controller's viewChanged if this UI
// set it (the end of the program).
void DestroyEffectsWindow(UiPart& ui);

}  // namespace quillmark

/*
 * Moves reverb settings between the engine and the view a window reads. Choosing a preset applies
 * it to the engine first and then reads the values back, so the sliders show what the engine
 * reports. Without an engine only the preset number and captions change, and the sliders keep
 * their last positions.
 */
#include "audio/EffectsWindow.h"

#include <algorithm>

#include "audio/Instruments.h"

namespace quillmark {

// The outer order is the preset number. Caption order must match parameterPositions in
// SyncFromEngine, or a caption would name the wrong setting.
const std::array<PresetDisplayText, kReverbPresetCount> kPresetDisplayTexts = {{
    {{u"Return", u"Room Size", u"Damping", u"Stereo Width", u"Pre-Delay"},
     u"A small, controlled ambience for bass drum, snare and percussion."},
    {{u"Return", u"Room Size", u"Warm Tone", u"Stereo Width", u"Pre-Delay"},
     u"A warm and smooth room designed for vintage electronic drums."},
    {{u"Return", u"Hall Size", u"Damping", u"Stereo Width", u"Pre-Delay"},
     u"A large hall with a long tail and an open stereo image."},
    {{u"Return", u"Reverb Tail", u"Vintage Tone", u"Stereo Spread", u"Pre-Delay"},
     u"A dark, enveloping tail for organs and vintage electronic instruments."},
}};

// Adding 0.5 before the truncating cast rounds to the nearest position: 0.126 becomes 13.1, so 13.
int32_t LevelSliderPosition(float level) {
    return std::clamp(static_cast<int32_t>(static_cast<double>(level) * 100.0 + 0.5), 0, 100);
}

int32_t PreDelaySliderPosition(float milliseconds) {
    // 25 ms becomes 12.5, so 12; from 200 ms up the result stays at 100.
    return std::clamp(static_cast<int32_t>(static_cast<double>(milliseconds) * 0.5), 0, 100);
}

void AttachEngine(EffectsWindow& controller, AudioEngine* engine) { controller.engine = engine; }

void SelectPreset(EffectsWindow& controller, int32_t index) {
    // Clamped first because the result also indexes kPresetDisplayTexts.
    controller.currentPreset = std::clamp(index, 0, kReverbPresetCount - 1);
    if (controller.engine != nullptr) controller.engine->ApplyReverbPreset(controller.currentPreset);
    // The captions follow the preset even while no engine is attached.
    controller.view.text = &kPresetDisplayTexts[static_cast<std::size_t>(controller.currentPreset)];
    // SyncFromEngine calls viewChanged itself, so only the branch without an engine does it here.
    if (controller.engine != nullptr) {
        SyncFromEngine(controller);
    } else if (controller.viewChanged) {
        controller.viewChanged(controller);
    }
}

int32_t CurrentPreset(const EffectsWindow& controller) { return controller.currentPreset; }

void SyncFromEngine(EffectsWindow& controller) {
    AudioEngine* engine = controller.engine;
    if (engine == nullptr) return;
    EffectsWindowView& view = controller.view;
    view.reverbEnabled = engine->IsReverbEnabled();
    for (std::size_t i = 0; i < view.sendPositions.size(); ++i) {
        view.sendPositions[i] = LevelSliderPosition(engine->GetSend(static_cast<uint32_t>(i)));
    }
    view.parameterPositions = {LevelSliderPosition(engine->GetReturn()),
                               LevelSliderPosition(engine->GetRoomSize()),
                               LevelSliderPosition(engine->GetDamping()),
                               LevelSliderPosition(engine->GetWidth()),
                               PreDelaySliderPosition(engine->GetPreDelay())};
    // The preset number is not read from the engine: captions stay with the last selected preset.
    view.text = &kPresetDisplayTexts[static_cast<std::size_t>(controller.currentPreset)];
    if (controller.viewChanged) controller.viewChanged(controller);
}

}  // namespace quillmark

// The Effects window. The controller (audio/EffectsWindow.h) holds what it shows; this file
// builds the controls, draws the preset buttons and turns the user's moves into engine
// settings. Sections: layout · showing the controller's view · the user's actions · the
// window's events · the entry points.

#include "ui/EffectsToolWindow.h"

#include <array>
#include <cstddef>
#include <functional>
#include <variant>

#include "audio/AudioEngine.h"
#include "audio/Instruments.h"
#include "panel/LayoutGeometry.h"
#include "panel/TopBarLayout.h"
#include "platform/ToolWindow.h"
#include "ui/ToolWindowLook.h"
#include "ui/UiPart.h"

namespace quillmark {

namespace {

using platform::ControlKind;
using platform::ControlSetup;
using platform::PixelRect;
using platform::WindowHandle;

// --- layout ---

constexpr std::u16string_view kCaption = u"PERCUSSOMATIC - EFFECTS";
// This is the heading drawn inside the window by the kTitleId control; kCaption goes to the window
// itself as its title.
constexpr std::u16string_view kTitleText = u"PERCUSSOMATIC  /  EFFECTS";
// The size includes the frame, and ClientForOuter takes the frame off before the window is made.
// The lowest control, the description, ends at 654 + 34 = 688 in client pixels, so the client area
// has to stay at least that high.
constexpr platform::PixelSize kOuterSize{720, 735};
constexpr int32_t kOffsetFromOwner[2] = {40, 45};

constexpr int32_t kTitleId = 2200;
constexpr int32_t kSendsHeadingId = 2201;
constexpr int32_t kParametersHeadingId = 2202;
// Twelve instruments take 2210 to 2221, which stays below the parameter captions starting at 2230.
constexpr int32_t kInstrumentCaptionId = 2210;  // + instrument number

constexpr platform::ControlFont kTitleFont{"Segoe UI", 24.0, 700};
constexpr platform::ControlFont kHeadingFont{"Segoe UI", 16.0, 600};
constexpr platform::ControlFont kBodyFont{"Segoe UI", 14.0, 400};

// The index is the preset number, the same one that is added to kEffectsPresetButtonId and
// compared with currentPreset, so the order here must match the controller's presets.
constexpr std::array<std::u16string_view, kReverbPresetCount> kPresetCaptions{u"DRUM ROOM", u"WARM ROOM",
                                                                                u"CONCERT HALL", u"STADIUM"};

constexpr FlatButtonLook kCurrentPresetLook{0xFFD6912D, 0xFFF5BD5C, 0xFF221E18, kHeadingFont};
constexpr FlatButtonLook kOtherPresetLook{0xFF413D36, 0xFF676052, kToolLettering, kHeadingFont};
constexpr uint32_t kPressedPresetFill = 0xFF524C41;

// Instruments 0..5 in the left column, 6..11 in the right; parameter rows 0..3 on the left
// and the pre-delay at the top of the right column.
constexpr int32_t Column(int32_t index, int32_t perColumn) { return 335 * (index / perColumn); }
// Column and Row together place an item that fills one column downwards before starting the next.
// Instrument 8 at 6 per column and a pitch of 50 gives 8 / 6 = 1, so 335 to the right, and 8 % 6 =
// 2, so 100 down.
constexpr int32_t Row(int32_t index, int32_t perColumn, int32_t pitch) { return pitch * (index % perColumn); }

ControlSetup Text(int32_t id, PixelRect rect, std::u16string_view text, platform::ControlFont font) {
    return MakeControl(ControlKind::staticText, id, rect, text, font, kToolLettering);
}

// Every slider here runs from 0 to 100. MoveSlider relies on it: Level divides by 100 and the
// pre-delay doubles the position, so another range would need both changed.
ControlSetup Slider(int32_t id, PixelRect rect) {
    ControlSetup setup = MakeControl(ControlKind::slider, id, rect, {}, kBodyFont, kToolLettering);
    setup.minimum = 0;
    setup.maximum = 100;
    return setup;
}

// Needs view.text to be set, since the parameter captions and the description are read through it.
// The check box and the sliders get no state here; ShowView sets that once the window handle is
// stored.
void BuildControls(WindowHandle window, const EffectsWindowView& view) {
    platform::AddControl(window, Text(kTitleId, Box(22, 14, 430, 30), kTitleText, kTitleFont));

    // Text supplies the font and lettering colour, and the kind is changed before the control is
    // added. The preset buttons below are made the same way.
    ControlSetup enable = Text(kEffectsEnableId, Box(535, 15, 145, 26), u"ENABLE EFFECT", kHeadingFont);
    enable.kind = ControlKind::checkBox;
    platform::AddControl(window, enable);

    for (int32_t n = 0; n < kReverbPresetCount; ++n) {
        // A pitch of 166 with a width of 152 leaves a gap of 14; the fourth button runs from 520
        // to 672. As a drawnButton it gets its looks from DrawPresetButton.
        ControlSetup button = Text(kEffectsPresetButtonId + n, Box(22 + 166 * n, 56, 152, 38),
                                  kPresetCaptions[static_cast<std::size_t>(n)], kHeadingFont);
        button.kind = ControlKind::drawnButton;
        platform::AddControl(window, button);
    }

    platform::AddControl(window, Text(kSendsHeadingId, Box(22, 112, 260, 22), u"INSTRUMENT SENDS", kHeadingFont));
    for (int32_t i = 0; i < kInstrumentCount; ++i) {
        // The caption is 20 high from 146 and its slider 30 high from 141, so both are centred on
        // 156 in the first row. Moving one means moving the other. Instrument 7 lands in the right
        // column, second row: caption at 357, 196.
        platform::AddControl(window, Text(kInstrumentCaptionId + i, Box(22 + Column(i, 6), 146 + Row(i, 6, 50), 125, 20),
                                          InstrumentDisplayNames[static_cast<std::size_t>(i)], kBodyFont));
        platform::AddControl(window, Slider(kEffectsSendSliderId + i, Box(148 + Column(i, 6), 141 + Row(i, 6, 50), 180, 30)));
    }

    platform::AddControl(window,
                         Text(kParametersHeadingId, Box(22, 458, 260, 22), u"REVERB PARAMETERS", kHeadingFont));
    // With four to a column, row 4 gives Column = 335 and Row = 0, which puts the pre-delay beside
    // the first parameter.
    for (int32_t k = 0; k < kEffectsParameterCount; ++k) {
        platform::AddControl(window, Text(kEffectsParameterCaptionId + k, Box(22 + Column(k, 4), 492 + Row(k, 4, 40), 115, 20),
                                          view.text->parameterCaptions[static_cast<std::size_t>(k)], kBodyFont));
        platform::AddControl(window, Slider(kEffectsParameterSliderId + k, Box(138 + Column(k, 4), 487 + Row(k, 4, 40), 190, 30)));
    }
    platform::AddControl(window, Text(kEffectsDescriptionId, Box(22, 654, 655, 34), view.text->description, kBodyFont));
}

// --- showing the controller's view ---

// Program-set positions trigger nothing (platform/ToolWindow.h).
void ShowView(const UiPart& ui, const EffectsWindow& controller) {
    // The handle is null before the first request and after the window is destroyed. A refresh
    // then does nothing, so viewChanged may stay installed without a window.
    const WindowHandle window = ui.effectsTool;
    if (window == nullptr) return;
    const EffectsWindowView& view = controller.view;
    platform::SetChecked(window, kEffectsEnableId, view.reverbEnabled);
    for (std::size_t i = 0; i < view.sendPositions.size(); ++i) {
        platform::SetSliderPosition(window, kEffectsSendSliderId + static_cast<int32_t>(i), view.sendPositions[i]);
    }
    for (std::size_t k = 0; k < view.parameterPositions.size(); ++k) {
        platform::SetSliderPosition(window, kEffectsParameterSliderId + static_cast<int32_t>(k), view.parameterPositions[k]);
        platform::SetControlText(window, kEffectsParameterCaptionId + static_cast<int32_t>(k), view.text->parameterCaptions[k]);
    }
    platform::SetControlText(window, kEffectsDescriptionId, view.text->description);
    // The buttons hold no state of their own: drawing them again is what moves the highlight,
    // because DrawPresetButton compares each one with currentPreset.
    for (int32_t n = 0; n < kReverbPresetCount; ++n) platform::RedrawControl(window, kEffectsPresetButtonId + n);
}

// The controller's viewChanged as this file sets it; a named type, so a UI can tell its own
// from anyone else's.
struct ViewRefresh {
    // Not owned. DestroyEffectsWindow compares this pointer with its own UI before it takes the
    // callback back.
    const UiPart* ui;
    void operator()(const EffectsWindow& controller) const { ShowView(*ui, controller); }
};

// --- the user's actions ---

float Level(int32_t position) { return static_cast<float>(position) / 100.0f; }

// The engine and the view are changed together, so the next ShowView puts the slider back where
// the user left it. Without an engine neither is touched. viewChanged is not called from here, as
// the slider already stands at the new position.
void MoveSlider(EffectsWindow& controller, int32_t id, int32_t position) {
    AudioEngine* engine = controller.engine;
    if (engine == nullptr) return;
    EffectsWindowView& view = controller.view;
    if (id >= kEffectsSendSliderId && id < kEffectsSendSliderId + kInstrumentCount) {
        const int32_t instrument = id - kEffectsSendSliderId;
        engine->SetSend(static_cast<uint32_t>(instrument), Level(position));
        view.sendPositions[static_cast<std::size_t>(instrument)] = position;
        return;
    }
    // An id that belongs to no parameter gives a row outside 0..4 and leaves through the default,
    // so the index into parameterPositions below is in range. Id 2113 gives row 3, the width.
    const int32_t row = id - kEffectsParameterSliderId;
    switch (row) {
        case 0: engine->SetReturn(Level(position)); break;
        case 1: engine->SetRoomSize(Level(position)); break;
        case 2: engine->SetDamping(Level(position)); break;
        case 3: engine->SetWidth(Level(position)); break;
        // Position 35 gives 70 ms.
        case 4: engine->SetPreDelay(static_cast<float>(position * 2)); break;  // 0..200 ms in 2 ms steps
        default: return;
    }
    view.parameterPositions[static_cast<std::size_t>(row)] = position;
}

// Handles the check box and the preset buttons; other ids fall through without effect.
void Command(const UiPart& ui, EffectsWindow& controller, WindowHandle window, int32_t id) {
    if (controller.engine == nullptr) return;
    if (id == kEffectsEnableId) {
        // The state is read from the check box and not flipped from the view, so the engine and
        // the view follow what the user sees.
        const bool on = platform::IsChecked(window, kEffectsEnableId);
        controller.engine->SetReverbEnabled(on);
        controller.view.reverbEnabled = on;
        // The top bar's EFFECTS label shows the switch.
        const WindowHandle owner = ui.effectsToolOwner;
        // The label's place depends on the owner's width, which can change while this window is
        // open, so it is worked out at each click.
        const platform::PixelRect label = TopBarLayout(platform::ClientSize(owner).width).effects;
        platform::InvalidateWindowRect(owner, GrowRect(label, 2));
    } else if (id >= kEffectsPresetButtonId && id < kEffectsPresetButtonId + kReverbPresetCount) {
        // The id less the base is the preset number: 2122 selects preset 2. The whole client area
        // is then redrawn, since the old and the new button both change their look.
        SelectPreset(controller, id - kEffectsPresetButtonId);
        platform::InvalidateWindowClient(window);
    }
}

// Works from the controller's currentPreset at the moment of drawing. The range check comes first
// because the number also indexes kPresetCaptions.
void DrawPresetButton(const EffectsWindow& controller, const platform::DrawButtonEvent& e) {
    const int32_t preset = e.id - kEffectsPresetButtonId;
    if (preset < 0 || preset >= kReverbPresetCount) return;
    FlatButtonLook look = preset == controller.currentPreset ? kCurrentPresetLook : kOtherPresetLook;
    // The current preset keeps its own fill while pressed; the others change the fill alone and
    // keep their remaining colours.
    if (preset != controller.currentPreset && e.pressed) look.fill = kPressedPresetFill;
    DrawFlatButton(e.canvas, e.size, kPresetCaptions[static_cast<std::size_t>(preset)], look);
}

// --- the window's events ---

struct Events {
    // Not const, because the destroy event clears the handle kept in it. std::visit needs an
    // overload below for every kind of event, including the two that are turned down with false.
    UiPart& ui;
    WindowHandle window;
    EffectsWindow& controller;

    bool operator()(const platform::ControlCommandEvent& e) const {
        Command(ui, controller, window, e.id);
        return true;
    }
    bool operator()(const platform::SliderMovedEvent& e) const {
        MoveSlider(controller, e.id, e.position);
        return true;
    }
    bool operator()(const platform::DrawButtonEvent& e) const {
        DrawPresetButton(controller, e);
        return true;
    }
    bool operator()(const platform::ToolPaintEvent& e) const {
        PaintToolBackground(e.canvas, e.client);
        return true;
    }
    bool operator()(const platform::ListActivatedEvent&) const { return false; }
    bool operator()(const platform::ToolKeyEvent&) const { return false; }
    bool operator()(const platform::ToolCloseEvent&) const {
        // Closing only hides: the next request shows the same window again.
        platform::HideToolWindow(window);
        return true;
    }
    bool operator()(const platform::ToolDestroyEvent&) const {
        // The comparison keeps the end of some other window from clearing the handle of the
        // current one.
        if (ui.effectsTool == window) ui.effectsTool = nullptr;
        return true;
    }
};

// The context is the UiPart that ShowEffectsWindow passed in the setup, so that object has to live
// as long as the window. The visitor holds references and is made anew for each event.
bool HandleEffectsEvent(void* context, WindowHandle window, const platform::ToolWindowEvent& event) {
    UiPart& ui = *static_cast<UiPart*>(context);
    return std::visit(Events{ui, window, ui.sound.effectsWindow}, event);
}

}  // namespace

// --- the entry points ---

void ShowEffectsWindow(UiPart& ui, WindowHandle owner) {
    // The order matters: the callback is installed and the handle stored before SyncFromEngine,
    // because ShowView returns early while the handle is null.
    EffectsWindow& controller = ui.sound.effectsWindow;
    ui.effectsToolOwner = owner;
    controller.viewChanged = ViewRefresh{&ui};
    if (ui.effectsTool == nullptr) {
        // An owner whose corner is at 100, 80 gets the window at 140, 125. This is done at
        // creation alone, so a later request leaves the window where it is.
        const platform::PixelRect frame = platform::WindowScreenRect(owner);
        platform::ToolWindowSetup setup;
        setup.title = kCaption;
        setup.owner = owner;
        setup.left = frame.left + kOffsetFromOwner[0];
        setup.top = frame.top + kOffsetFromOwner[1];
        setup.client = ClientForOuter(kOuterSize);
        setup.minimiseBox = true;
        setup.dispatch = &HandleEffectsEvent;
        setup.context = &ui;
        const WindowHandle window = platform::CreateToolWindow(setup);
        // After a failure the handle stays null, so ShowView does nothing and the next request
        // tries again.
        if (window == nullptr) return;
        ui.effectsTool = window;
        BuildControls(window, controller.view);
    }
    // Runs for a new window and for an existing one, before it is shown, so that settings changed
    // while it was hidden do not appear stale.
    SyncFromEngine(controller);
    platform::ShowToolWindow(ui.effectsTool);
}

WindowHandle EffectsToolWindow(const UiPart& ui) { return ui.effectsTool; }

void DestroyEffectsWindow(UiPart& ui) {
    // effectsTool is cleared by the destroy event.
    if (ui.effectsTool != nullptr) platform::DestroyWindowNow(ui.effectsTool);
    // The controller outlives the window; it must not call into a UI that may go next.
    std::function<void(const EffectsWindow&)>& viewChanged = ui.sound.effectsWindow.viewChanged;
    // target gives null when the function is empty or holds another type, and the pointer
    // comparison leaves alone a ViewRefresh that belongs to another UI.
    if (const ViewRefresh* refresh = viewChanged.target<ViewRefresh>(); refresh != nullptr && refresh->ui == &ui) {
        viewChanged = nullptr;
    }
}

}  // namespace quillmark

/*
 * Draws the button strip afresh from the current MIDI and sound state on each call. DrawTopBar
 * takes the boxes from TopBarLayout for the client width and sends each through DrawButton, which
 * gives them one fill and border. Lettering colour carries the state, such as an open MIDI port.
 */
#include "ui/TopBar.h"

#include <charconv>
#include <cstdint>

#include "midi/MidiClockSync.h"
#include "panel/TopBarLayout.h"
#include "ui/Renderer.h"
#include "ui/UiPart.h"

namespace quillmark {

namespace {

// The top byte is alpha: 0x9B is 155 of 255, about 61 percent opaque.
constexpr uint32_t kBoxFill = 0x9B0F1214u;
constexpr uint32_t kBoxBorder = 0xAFB4B4B4u;
constexpr uint32_t kLabelColour = 0xDCEBEBEBu;
constexpr uint32_t kActiveLabelColour = 0xE687EB9Bu;
constexpr uint32_t kTempoColour = 0xFFFFFF00u;
constexpr uint32_t kExternalTempoColour = 0xFF00FF00u;
constexpr double kLabelPx = 13.0;
constexpr double kTempoPx = 14.0;

void DrawButton(platform::Canvas* canvas, const platform::PixelRect& rect, std::u16string_view label,
                double sizePx, uint32_t argb) {
    DrawLabelledBox(canvas, rect, kBoxFill, kBoxBorder, label, sizePx, argb);
}

}  // namespace

double ShownTempoBpm(const MidiPart& midi) { return TempoShown(midi); }

std::u16string TempoLabel(double bpm) {
    char digits[32];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, bpm, std::chars_format::fixed, 1);
    std::u16string label = u"BPM ";
    // The digits have no terminator, so end bounds them. A value too long for the 32 characters
    // leaves the label at its prefix.
    if (error == std::errc{}) label.append(digits, end);
    return label;
}

void DrawTopBar(UiPart& ui, platform::Canvas* canvas, platform::WindowHandle window) {
    const TopBarRects bar = TopBarLayout(platform::ClientSize(window).width);
    const bool midiDeviceOpen = ui.midi.midiPort.open;
    DrawButton(canvas, bar.info, u"INFO", kLabelPx, kLabelColour);
    DrawButton(canvas, bar.tempo, TempoLabel(ShownTempoBpm(ui.midi)), kTempoPx,
               TempoFollowsExternalClock(ui.midi) ? kExternalTempoColour : kTempoColour);
    DrawButton(canvas, bar.cards, u"CARDS", kLabelPx, kLabelColour);
    // The three boxes above are drawn either way; the two below need the tool windows.
    if (!ui.toolWindowsOffered) return;
    DrawButton(canvas, bar.midi, u"MIDI", kLabelPx, midiDeviceOpen ? kActiveLabelColour : kLabelColour);
    DrawButton(canvas, bar.effects, u"EFFECTS", kLabelPx,
               ui.sound.audioEngine.IsReverbEnabled() ? kActiveLabelColour : kLabelColour);
}

}  // namespace quillmark

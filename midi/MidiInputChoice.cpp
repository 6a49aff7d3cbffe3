/*
 * Turns start-up choices given as text into posted window messages and an open MIDI input port.
 * The environment variables are read as optional views and handed to one function, which posts the
 * clock source and learn choices first, then checks, converts and looks up the port name among the
 * listed devices. A name that is malformed, unlisted or refused on opening ends in the same
 * report, on the status line and in a message box.
 */
#include "midi/MidiInputChoice.h"

#include <cstdlib>

#include "cards/Utf8.h"
#include "midi/MidiPart.h"
#include "platform/MessageBox.h"
#include "sequencer/AppMessages.h"

namespace quillmark {

namespace {

constexpr char16_t kMidiCaption[] = u"Percussomatic MIDI";
// A port name longer than any system gives one is no port name.
constexpr std::size_t kLongestPortName = 256;

// Folds A to Z only; accented and other letters have to match exactly.
char16_t Fold(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

std::u16string Folded(std::u16string_view text) {
    std::u16string folded(text);
    for (char16_t& c : folded) c = Fold(c);
    return folded;
}

// A variable set to nothing gives an empty view, an unset one gives none. The view points into the
// environment's own storage, so it is used before anything changes the environment.
std::optional<std::string_view> Variable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string_view(value);
}

void ReportMissingInput(MidiPart& midi, platform::WindowHandle window, std::u16string_view name) {
    const std::u16string text = u"MIDI input not available: " + std::u16string(name);
    SetMidiStatus(midi, text);
    platform::ShowMessageBox(window, text, kMidiCaption, platform::MessageBoxIcon::Warning);
}

}  // namespace

std::optional<uint32_t> FindMidiInput(const std::vector<MidiDeviceInfo>& devices, std::u16string_view wanted) {
    // An empty key would be found in every name and pick the first device.
    if (wanted.empty()) return std::nullopt;
    const std::u16string key = Folded(wanted);
    for (const MidiDeviceInfo& device : devices) {
        if (Folded(device.name) == key) return device.id;
    }
    // Runs only after the whole list had its chance at an exact match: for "port 1", a list of
    // "Port 10", "Port 1" gives the second.
    for (const MidiDeviceInfo& device : devices) {
        if (Folded(device.name).find(key) != std::u16string::npos) return device.id;
    }
    return std::nullopt;
}

void ApplyMidiChoice(MidiPart& midi, platform::WindowHandle window, std::optional<std::string_view> input,
                     std::optional<std::string_view> sync, std::optional<std::string_view> learn) {
    if (sync == "midi") platform::PostAppMessage(window, WM_APP_MIDI, kMidiSelectMidiClock, 0);
    if (sync == "jack") platform::PostAppMessage(window, WM_APP_MIDI, kMidiSelectJackTransport, 0);
    if (learn == "1") platform::PostAppMessage(window, WM_APP_MIDI, kMidiLearnPressed, 0);
    // Comes after the posts above, so sync and learn choices go out even when no port is named.
    if (!input || input->empty()) return;
    const std::optional<std::u16string> wanted =
        input->size() <= kLongestPortName ? Utf8ToUtf16(*input) : std::nullopt;
    // Too long (257 bytes, say) or not valid UTF-8: the report uses a fixed text instead of the
    // value.
    if (!wanted) {
        ReportMissingInput(midi, window, u"(not a port name)");
        return;
    }
    const std::optional<uint32_t> id = FindMidiInput(EnumerateMidiInputs(midi), *wanted);
    if (!id || !OpenMidiInput(midi, *id)) ReportMissingInput(midi, window, *wanted);
}

void ApplyMidiChoiceFromEnvironment(MidiPart& midi, platform::WindowHandle window) {
    ApplyMidiChoice(midi, window, Variable("PERCUSSOMATIC_MIDI_INPUT"), Variable("PERCUSSOMATIC_MIDI_SYNC"),
                    Variable("PERCUSSOMATIC_MIDI_LEARN"));
}

}  // namespace quillmark

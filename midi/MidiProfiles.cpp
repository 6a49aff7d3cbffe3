/*
 * Keeps the controller mappings of a MIDI device in the settings file and brings them back when
 * the device connects. RestoreLastMidiDevice opens the remembered device; the notification that
 * follows reaches OnMidiConnectionChanged, which sets lastDeviceName, saves it and fills
 * midiMappings from a legacy import or from LoadProfile. lastDeviceName has to be set before a
 * profile is read or written, because it names the section. Keys and values from the file are
 * checked for form and range, and an entry that fails is skipped without stopping the rest.
 */
#include "midi/MidiProfiles.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "midi/LegacyMap.h"
#include "midi/MidiClockSync.h"
#include "midi/MidiLearn.h"
#include "midi/MidiPart.h"
#include "midi/MidiPort.h"
#include "midi/SettingsFile.h"
#include "panel/LayoutGeometry.h"
#include "panel/TopBarLayout.h"

namespace quillmark {

namespace {

// Element names are short printable ASCII; a key that is anything else names no element.
std::optional<std::string> TargetFromKey(std::u16string_view key) {
    if (key.size() > 64) return std::nullopt;
    std::string target;
    for (const char16_t c : key) {
        // Within this range the narrowing cast below loses nothing.
        if (c < 0x20 || c > 0x7E) return std::nullopt;
        target.push_back(static_cast<char>(c));
    }
    return target;
}

// An unsigned decimal as "%u" reads it: leading blanks, an optional sign, digits. A minus
// makes it wrap, which every caller then refuses as out of range.
std::optional<uint64_t> ScanUnsigned(std::u16string_view& text) {
    // On success the text is advanced past the number, so the caller goes on with what follows it;
    // on failure it is left as it was.
    std::size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    uint64_t value = 0;
    const std::size_t digitsFrom = i;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        // Capped at 4294967296, one above the 32-bit maximum, so a long run of digits can neither
        // overflow the 64-bit value nor wrap back into a valid range.
        value = std::min<uint64_t>(value * 10 + (text[i] - u'0'), UINT32_MAX + uint64_t{1});
    }
    if (i == digitsFrom) return std::nullopt;
    text.remove_prefix(i);
    // "-5" gives 4294967296, the same as a number that is too large, while "-0" is still 0.
    return negative && value != 0 ? UINT32_MAX + uint64_t{1} : value;
}

// "%u,%u": channel 0..15, controller 0..127; anything after the second number is ignored.
std::optional<MidiMapping> MappingFromValue(std::string target, std::u16string_view value) {
    // "3,74abc" gives channel 3 and controller 74. "3, 74" passes too, as blanks before a number
    // are skipped, but "3 ,74" is refused because the comma has to follow the first number
    // directly.
    const std::optional<uint64_t> channel = ScanUnsigned(value);
    if (!channel || value.empty() || value.front() != u',') return std::nullopt;
    value.remove_prefix(1);
    const std::optional<uint64_t> controller = ScanUnsigned(value);
    if (!controller || *channel > 15 || *controller > 127) return std::nullopt;
    return MidiMapping{std::move(target), static_cast<uint8_t>(*channel), static_cast<uint8_t>(*controller)};
}

// Writes the form MappingFromValue reads back: channel 9 with controller 74 becomes "9,74". The
// channel stays zero-based.
std::u16string MappingValue(const MidiMapping& m) {
    return WidenAscii(std::to_string(m.channel) + "," + std::to_string(m.controller));
}

}  // namespace

std::u16string ProfileSectionName(const MidiPart& midi) {
    std::u16string section = u"DEVICE:" + midi.lastDeviceName;
    // For the device name "Pad [A] " this loop gives "DEVICE:Pad _A_ " and the next one turns the
    // last blank into '_' as well. Reading and writing both build the name here, so they meet in
    // the same section.
    for (char16_t& c : section) {
        if (c == u'[' || c == u']' || c == u'\r' || c == u'\n' || c == u'\0') c = u'_';
    }
    // The store trims a header, so blanks ending it would never read back. The front is
    // "DEVICE:", so only the end needs them.
    for (auto c = section.rbegin(); c != section.rend() && (*c == u' ' || *c == u'\t'); ++c) *c = u'_';
    return section;
}

bool ProfileExists(const MidiPart& midi) {
    // has_value is asked rather than a count, so a section without keys still counts as a profile.
    return !midi.lastDeviceName.empty() && ReadSettingKeys(ProfileSectionName(midi)).has_value();
}

bool SaveLastDeviceName(MidiPart& midi) {
    return midi.lastDeviceName.empty() ||
           WriteSetting(midi, kGeneralSection, kLastDeviceKey, StoredDeviceName(midi.lastDeviceName));
}

bool SaveProfile(MidiPart& midi) {
    if (midi.lastDeviceName.empty()) return true;
    // A failed write ends the save before the device's section is touched, and its message stays
    // in the status line.
    if (!SaveLastDeviceName(midi)) return false;
    std::vector<platform::ProfileEntry> entries;
    for (const MidiMapping& m : midi.midiMappings) entries.push_back({WidenAscii(m.target), MappingValue(m)});
    return WriteSettingSection(midi, ProfileSectionName(midi), entries);
}

void LoadProfile(MidiPart& midi) {
    // Cleared ahead of the early returns, so a device without a profile does not keep the mappings
    // of the one before.
    midi.midiMappings.clear();
    if (midi.lastDeviceName.empty()) return;
    const std::u16string section = ProfileSectionName(midi);
    const std::optional<std::vector<std::u16string>> keys = ReadSettingKeys(section);
    if (!keys) return;
    for (const std::u16string& key : *keys) {
        std::optional<std::string> target = TargetFromKey(key);
        const std::optional<std::u16string> value = ReadSetting(section, key);
        if (!target || !value) continue;
        if (std::optional<MidiMapping> m = MappingFromValue(std::move(*target), *value)) {
            midi.midiMappings.push_back(*m);
        }
    }
}

std::u16string StoredDeviceName(std::u16string_view name) {
    std::u16string stored(name);
    for (char16_t& c : stored) {
        // Line breaks are replaced before the blanks are trimmed, so " Pad\r" becomes "Pad_": the
        // '_' now ends the name and stays.
        if (c == u'\r' || c == u'\n' || c == u'\0') c = u'_';
    }
    while (!stored.empty() && (stored.back() == u' ' || stored.back() == u'\t')) stored.pop_back();
    while (!stored.empty() && (stored.front() == u' ' || stored.front() == u'\t')) stored.erase(0, 1);
    return stored;
}

void RestoreLastMidiDevice(MidiPart& midi) {
    const std::optional<std::u16string> saved = ReadSetting(kGeneralSection, kLastDeviceKey);
    if (!saved || saved->empty()) return;
    // Folds the ASCII letters alone; other characters have to match exactly.
    const auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
    for (const MidiDeviceInfo& device : EnumerateMidiInputs(midi)) {
        // The saved name went through StoredDeviceName when it was written, so the listed one has
        // to as well; a name with a blank at its end would not match otherwise.
        const std::u16string name = StoredDeviceName(device.name);
        if (std::equal(name.begin(), name.end(), saved->begin(), saved->end(),
                       [&](char16_t a, char16_t b) { return fold(a) == fold(b); })) {
            OpenMidiInput(midi, device);
            return;
        }
    }
    SetMidiStatus(midi, u"Saved MIDI device not connected: " + *saved);
}

void OnMidiConnectionChanged(MidiPart& midi, platform::WindowHandle window, bool opened) {
    ResetClockMeasurement(midi);
    if (!opened) {
        midi.lastDeviceName.clear();
        midi.midiMappings.clear();
        // Taken and emptied in one step, so a later plain disconnection does not name this device
        // again.
        std::u16string missing = std::exchange(midi.midiPort.missingDevice, {});
        SetMidiStatus(midi, missing.empty() ? std::u16string(u"No MIDI device connected") : MissingDeviceText(missing));
    } else {
        // Set first, because saving and loading below look the device up by this name.
        midi.lastDeviceName = midi.midiPort.deviceName;
        const bool saved = SaveLastDeviceName(midi);
        // Imported mappings stay in use even when they could not be saved.
        const std::optional<bool> imported = ImportLegacyMap(midi);
        // No value means that nothing was imported, and the stored profile is read. With true or
        // false the imported mappings are in place, and LoadProfile would clear them.
        if (!imported) LoadProfile(midi);
        // When the device name could not be saved, the status line already says so, and the lines
        // below would cover that message.
        if (saved && imported.value_or(true)) {
            if (!midi.midiMappings.empty()) {
                SetMidiStatus(midi, u"Profile loaded: " + WidenAscii(std::to_string(midi.midiMappings.size())) +
                                        u" mapping(s)");
            } else {
                SetMidiStatus(midi, u"Connected - no profile found. Press LEARN.");
            }
        }
    }
    UpdateSyncDisplay(midi);
    RepaintTempoReadout(window);
    // The MIDI button's colour follows the connection.
    if (platform::WindowExists(window)) {
        const TopBarRects bar = TopBarLayout(platform::ClientSize(window).width);
        // The smallest rectangle around the MIDI and cards buttons, so one repaint takes in both.
        const platform::PixelRect both{std::min(bar.midi.left, bar.cards.left), std::min(bar.midi.top, bar.cards.top),
                                       std::max(bar.midi.right, bar.cards.right),
                                       std::max(bar.midi.bottom, bar.cards.bottom)};
        platform::InvalidateWindowRect(window, GrowRect(both, 2));
        platform::PaintWindowNow(window);
    }
}

}  // namespace quillmark

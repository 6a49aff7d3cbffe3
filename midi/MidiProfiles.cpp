/*
 * Keeps one mapping list per device name in memory and swaps the live list when the connection
 * changes. On opening, the device name is set first, because it selects the section that
 * LoadProfile copies into midiMappings; SaveProfile copies the other way. On closing, only the
 * live list and the name are cleared, so a device plugged in again gets its stored mappings back.
 */
#include "midi/MidiProfiles.h"

#include <algorithm>
#include <map>
#include <vector>

#include "midi/LegacyMap.h"
#include "midi/MidiClockSync.h"
#include "midi/MidiLearn.h"
#include "midi/MidiPort.h"
#include "panel/LayoutGeometry.h"
#include "panel/TopBarLayout.h"

namespace quillmark {

std::u16string lastDeviceName;

namespace {

// Section name -> mappings. Section names match without regard to case, as the settings
// file's sections will.
struct Caseless {
    // Two names count as the same key when neither sorts before the other, so "DEVICE:Keys" and
    // "device:KEYS" share an entry. Only A to Z are folded.
    bool operator()(const std::u16string& a, const std::u16string& b) const {
        const auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [&](char16_t x, char16_t y) { return fold(x) < fold(y); });
    }
};
std::map<std::u16string, std::vector<MidiMapping>, Caseless> storedProfiles;

}  // namespace

// The live list in midiMappings is left as it is; ResetMidiLearn clears that one.
void ResetMidiProfiles() {
    lastDeviceName.clear();
    storedProfiles.clear();
}

// "A[1]" gives "DEVICE:A_1_", which keeps brackets and line ends out of a section header. A device
// really named "A_1_" shares that section.
std::u16string ProfileSectionName() {
    std::u16string section = u"DEVICE:" + lastDeviceName;
    for (char16_t& c : section) {
        if (c == u'[' || c == u']' || c == u'\r' || c == u'\n') c = u'_';
    }
    return section;
}

bool ProfileExists() { return !lastDeviceName.empty() && storedProfiles.contains(ProfileSectionName()); }

void SaveProfile() {
    if (lastDeviceName.empty()) return;
    // The whole live list replaces what was stored, so an empty list is kept as an empty profile.
    storedProfiles[ProfileSectionName()] = midiMappings;
}

void LoadProfile() {
    midiMappings.clear();
    if (lastDeviceName.empty()) return;
    const auto stored = storedProfiles.find(ProfileSectionName());
    if (stored == storedProfiles.end()) return;
    // Only what a stored profile can hold: channels 0..15, controllers 0..127.
    for (const MidiMapping& m : stored->second) {
        if (m.channel <= 15 && m.controller <= 127) midiMappings.push_back(m);
    }
}

void OnMidiConnectionChanged(platform::WindowHandle window, bool opened) {
    // The measured tempo belongs to the previous connection, so it is dropped on opening and
    // closing alike.
    ResetClockMeasurement();
    if (!opened) {
        lastDeviceName.clear();
        midiMappings.clear();
        SetMidiStatus(u"No MIDI device connected");
    } else {
        // The name is taken from midiPort when the notification is handled, not when it was
        // posted.
        lastDeviceName = midiPort.deviceName;
        ImportLegacyMap();
        LoadProfile();
        if (!midiMappings.empty()) {
            SetMidiStatus(u"Profile loaded: " + WidenAscii(std::to_string(midiMappings.size())) + u" mapping(s)");
        } else {
            SetMidiStatus(u"Connected - no profile found. Press LEARN.");
        }
    }
    UpdateSyncDisplay();
    RepaintTempoReadout(window);
    // The MIDI button's colour follows the connection.
    if (platform::WindowExists(window)) {
        const TopBarRects bar = TopBarLayout(platform::ClientSize(window).width);
        // One rectangle around the MIDI and cards buttons is repainted, so both are refreshed
        // whichever of them lies further left or higher.
        const platform::PixelRect both{std::min(bar.midi.left, bar.cards.left), std::min(bar.midi.top, bar.cards.top),
                                       std::max(bar.midi.right, bar.cards.right),
                                       std::max(bar.midi.bottom, bar.cards.bottom)};
        platform::InvalidateWindowRect(window, GrowRect(both, 2));
        platform::PaintWindowNow(window);
    }
}

}  // namespace quillmark

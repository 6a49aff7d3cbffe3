#pragma once
// The MIDI device window: the list of input ports, connecting and disconnecting, learn,
// clearing the mappings, the clock source (internal, MIDI clock, JACK transport, Link; those
// this machine cannot follow greyed), the instruments' own JACK outputs, MIDI clock and notes
// out and where they go, and the
// connected, status and sync lines. Made
// on the first press of MIDI, afterwards only hidden and shown again; destroyed when the
// program ends. Apart from opening and closing the input it only posts notifications to the
// main window, where the MIDI side acts on them. GUI thread only.

#include <cstdint>

#include "midi/MidiPort.h"
#include "platform/Window.h"

namespace quillmark {

struct UiPart;

// Control ids.
inline constexpr int32_t kMidiDeviceListId = 1001;
inline constexpr int32_t kMidiConnectId = 1002;
inline constexpr int32_t kMidiDisconnectId = 1003;
inline constexpr int32_t kMidiCloseId = 1004;
inline constexpr int32_t kMidiLearnId = 1005;
inline constexpr int32_t kMidiClearMappingsId = 1006;
inline constexpr int32_t kMidiInternalClockId = 1007;
inline constexpr int32_t kMidiClockId = 1008;
inline constexpr int32_t kMidiRescanId = 1009;
inline constexpr int32_t kMidiJackTransportId = 1010;
inline constexpr int32_t kMidiLinkId = 1011;
inline constexpr int32_t kMidiClockOutId = 1012;
inline constexpr int32_t kMidiNotesOutId = 1013;
inline constexpr int32_t kMidiTimebaseMasterId = 1014;
inline constexpr int32_t kMidiOutDestinationListId = 1015;
inline constexpr int32_t kMidiInstrumentOutputsId = 1016;
// The labels, which have no command ids of their own.
inline constexpr int32_t kMidiHeadingId = 1101;
inline constexpr int32_t kMidiConnectedLabelId = 1102;
inline constexpr int32_t kMidiStatusLabelId = 1103;
inline constexpr int32_t kMidiSyncHeadingId = 1104;
inline constexpr int32_t kMidiSyncLabelId = 1105;
inline constexpr int32_t kMidiOutHeadingId = 1106;
inline constexpr int32_t kMidiOutPortLabelId = 1107;


inline constexpr char16_t kNoMidiDeviceEntry[] = u"No MIDI IN device detected";

// Makes the window, or shows the existing one in front with its list and connected label
// refreshed. Nothing happens when it cannot be made.
void ShowMidiDeviceWindow(UiPart& ui, platform::WindowHandle owner);

// The window, null while there is none.
platform::WindowHandle MidiDeviceWindow(const UiPart& ui);

// Refills the device list, selecting the open device's entry (the MIDI part's port), found
// by its name.
void FillDeviceList(UiPart& ui);
// Refills the list of where MIDI out can go, selecting the chosen destination's entry.
void FillMidiOutDestinationList(UiPart& ui);

// Destroys the window if there is one (the end of the program).
void DestroyMidiDeviceWindow(UiPart& ui);

}  // namespace quillmark

#pragma once
// The UI floor's share of one machine: what its main window shows beyond the panel model
// (zoom, the card menu, the card sliding into the slot, the renderer's caches) and the small
// windows it owns. It reaches the machine's other parts through the references it is made
// with. GUI thread only.

#include "cards/CardBank.h"
#include "midi/MidiPart.h"
#include "platform/Drawing.h"
#include "platform/Window.h"
#include "ui/AboutWindow.h"
#include "ui/CardInsertion.h"
#include "ui/RendererControlPictures.h"

namespace quillmark {

// The scenery scaled once for one client size, and the control pictures scaled for it.
struct RendererCache {
    platform::CanvasPtr background;
    platform::PixelSize backgroundSize;
    ControlPictures controlPictures;
    // Set when the background was rebuilt for a new size: the next paint hands the heap's
    // freed pages back (the old size's pictures, the scaling's scratch, its own back buffer).
    bool returnFreedAfterPaint = false;
};

struct BpmEditState;

// Made with the zoom at 1.0, the menu closed, no insertion and no card in the slot picture,
// empty caches and no small window. Making it hands the sequencer the eject of the slot
// card; destroying it destroys the small windows it still has and takes that back.
struct UiPart {
    UiPart(MidiPart& midiPart, CardBank& bank);
    ~UiPart();
    UiPart(const UiPart&) = delete;
    UiPart& operator=(const UiPart&) = delete;

    MidiPart& midi;
    SequencerPart& sequencer;  // midi's
    SoundPart& sound;          // the sequencer's
    CardBank& cardBank;

    // The window's zoom, 0.25..1.0 (panel/LayoutScale.h).
    double layoutScale = 1.0;
    bool cardMenuOpen = false;
    // The title dialog's loop still delivers events; the menu under it stays inert.
    bool titleDialogOpen = false;
    // False in a plugin host's panel, where the host's controls of the ports stand in for the
    // Effects window, the host routes MIDI and no title dialog runs: the top bar and the card
    // menu then neither draw nor take EFFECTS, MIDI and TITLE.
    bool toolWindowsOffered = true;
    CardInsertion cardInsertion;
    RendererCache renderer;

    // The small windows, null while none exists.
    AboutInfo about = AboutTexts();
    platform::WindowHandle effectsTool = nullptr;
    platform::WindowHandle effectsToolOwner = nullptr;
    platform::WindowHandle midiDeviceWindow = nullptr;
    BpmEditState* bpmEdit = nullptr;  // the tempo dialog while it runs
};

}  // namespace quillmark

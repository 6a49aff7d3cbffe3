#pragma once
// Copies the panel and the engine's reverb into a card's settings (SAVE) and sets them
// from a card at the end of its insertion: the sequencer's panel and its sound part's
// engine and Effects controller. GUI thread only.

#include "cards/CardBank.h"
#include "cards/PunchCard.h"
#include "platform/Window.h"

namespace quillmark {

struct SequencerPart;

// The panel as a card keeps it, hasSettings set. Each engine value is read under the
// engine's lock, one at a time.
CardSettings CaptureCardSettings(SequencerPart& sequencer);

// Sets faders, knobs, instrument switches, pattern length and reverb from the card, repaints
// what changed and lets a running clock continue at the card's tempo. A card that is not
// present or carries no settings changes nothing. The grid is not touched.
void ApplyCardSettings(SequencerPart& sequencer, platform::WindowHandle window, const PunchCard& card);

// SAVE: the live pattern (all sixteen steps) and the panel as it is now into the selected
// slot, and its file written.
CardFileOutcome SaveSelectedCard(CardBank& bank, SequencerPart& sequencer);

// The fader offset that shows a line volume: round to the nearest design pixel of the travel.
int32_t FaderOffsetForVolume(float volume);

}  // namespace quillmark

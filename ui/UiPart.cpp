#include "ui/UiPart.h"

#include "ui/AboutWindow.h"
#include "ui/CardInsertion.h"
#include "ui/EffectsToolWindow.h"
#include "ui/MidiDeviceWindow.h"
#include "ui/TempoDialog.h"

namespace quillmark {

UiPart::UiPart(MidiPart& midiPart, CardBank& bank)
    : midi(midiPart), sequencer(midiPart.sequencer), sound(midiPart.sequencer.sound), cardBank(bank) {
    sequencer.slotCardEjector = [this](platform::WindowHandle window) { EjectSlotCard(*this, window); };
}

UiPart::~UiPart() {
    // The parts below outlive this one: nothing of theirs may call back into it, and no
    // window may hand it an event.
    CancelBpmEditDialog(*this);
    DestroyAboutWindow(*this);
    DestroyEffectsWindow(*this);  // also takes back the controller's viewChanged
    DestroyMidiDeviceWindow(*this);
    midi.midiWindowViews = {};
    sequencer.slotCardEjector = nullptr;
}

}  // namespace quillmark

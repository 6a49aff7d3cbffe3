// The plugin's state text from a host's session: whatever the bytes, restoring them leaves
// a machine in range (tempo 40 to 240, faders on their travel, levels 0 to 1, a selected
// slot that exists), and the text that machine saves restores to the very same text: what
// was taken from the bytes was taken whole.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "audio/EffectsWindow.h"
#include "fuzz/FuzzCheck.h"
#include "plugin/MachineState.h"
#include "sequencer/PanelState.h"

namespace {

using quillmark::plugin::PluginMachine;

// Decoding the instruments takes a while: one machine for all the inputs (a restore resets it).
PluginMachine& Machine() {
    static auto* machine = new PluginMachine(48000);
    return *machine;
}

bool Unit(float value) { return value >= 0.0f && value <= 1.0f; }

}  // namespace

// Made before the first input, outside its time limit.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Machine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PluginMachine& machine = Machine();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    quillmark::plugin::RestoreMachineText(machine, bytes);

    const quillmark::PanelState& panel = machine.sequencer.panel;
    FUZZ_CHECK(panel.tempoBpm >= 40.0 && panel.tempoBpm <= 240.0);
    FUZZ_CHECK(panel.tempoKnob.value >= 0.0 && panel.tempoKnob.value <= 1.0);
    FUZZ_CHECK(panel.volumeKnob.value >= 0.0 && panel.volumeKnob.value <= 1.0);
    for (int32_t offset : panel.sliderOffsets) FUZZ_CHECK(offset >= 0 && offset <= quillmark::kFaderTravel);
    quillmark::AudioEngine& engine = machine.sound.audioEngine;
    for (uint32_t i = 0; i < 12; ++i) FUZZ_CHECK(Unit(engine.GetSend(i)));
    FUZZ_CHECK(Unit(engine.GetReturn()) && Unit(engine.GetRoomSize()) && Unit(engine.GetDamping()) && Unit(engine.GetWidth()));
    FUZZ_CHECK(machine.cardBank.selectedCard < quillmark::kCardSlotCount);
    const uint64_t length = machine.sequencer.transport.sequenceLength;
    FUZZ_CHECK(length >= 1 && length <= 16);

    const std::string saved = quillmark::plugin::SaveMachineText(machine);
    quillmark::plugin::RestoreMachineText(machine, saved);
    FUZZ_CHECK(quillmark::plugin::SaveMachineText(machine) == saved);
    return 0;
}

#pragma once
// Panel states worth a picture; the other is a fresh machine's, the state start-up leaves
// (power on, everything else off, faders down, tempo 120).

namespace quillmark {
struct SequencerPart;
}

namespace quillmark::snapshot {

// A panel in use: a pattern punched on four lines, instrument switches on, faders and knobs
// moved, 12 steps, the transport running in pattern view so every punched key shows lit.
void SetWorkedState(SequencerPart& sequencer);

}  // namespace quillmark::snapshot

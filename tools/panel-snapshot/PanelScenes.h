#pragma once
// Panel states worth a picture.

namespace quillmark::snapshot {

// The state start-up leaves: power on, everything else off, faders down, tempo 120.
void SetStartState();
// A panel in use: a pattern punched on four lines, instrument switches on, faders and knobs
// moved, 12 steps, the transport running in pattern view so every punched key shows lit.
void SetWorkedState();

}  // namespace quillmark::snapshot

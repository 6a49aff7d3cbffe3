/*
 * Decides which panel elements need repainting when the transport or the live pattern changes. The
 * three key redraws share one walk over a table of step keys, built once from the layout, and
 * differ only in the test they pass to it. The beat lamp instead remembers what was last requested
 * and is skipped while that still holds.
 */
#include "sequencer/StepPlayback.h"

#include "panel/LayoutGeometry.h"
#include "panel/LayoutRoles.h"
#include "panel/LayoutTable.h"

namespace quillmark {

namespace {

struct StepKeyRow {
    int row;
    int line;
    int step;
};

struct StepKeyRows {
    // Sized for the case that every layout row is a step key; only the first count entries are
    // filled.
    std::array<StepKeyRow, kLayoutRowCount> keys{};
    int count = 0;
};

// The step keys with a valid number, in row order; the layout is constant, so once.
const StepKeyRows& StepKeys() {
    // Built on the first call and kept for the life of the program, so redraws need not parse the
    // key names again.
    static const StepKeyRows rows = [] {
        StepKeyRows found;
        for (int row = 0; row < kLayoutRowCount; ++row) {
            if (!IsStepKey(row)) continue;
            const StepKeyPlace place = StepKeyPosition(LayoutTable[static_cast<std::size_t>(row)].name);
            if (place.valid) found.keys[static_cast<std::size_t>(found.count++)] = {row, place.line, place.step};
        }
        return found;
    }();
    return rows;
}

// Invalidates the punched keys for which select(line, step) holds: the one rule of the
// three redraws.
template <typename Select>
void RedrawPunched(const Pattern& livePattern, platform::WindowHandle window, Select select) {
    const StepKeyRows& rows = StepKeys();
    for (int i = 0; i < rows.count; ++i) {
        const StepKeyRow& key = rows.keys[static_cast<std::size_t>(i)];
        // Tests the pattern as it stands at the call, so whoever removes holes has to request the
        // redraw beforehand.
        if (!livePattern[static_cast<std::size_t>(key.line)][static_cast<std::size_t>(key.step)]) continue;
        if (select(key.line, key.step)) InvalidateElement(window, key.row, 0, false);
    }
}

}  // namespace

void UpdateBeatLamp(Transport& transport, platform::WindowHandle window) {
    // In pattern view the lamp stays lit for as long as the transport runs; otherwise it lights on
    // step 0 alone.
    const bool lit = transport.running && (transport.patternView || transport.currentStep == 0);
    if (transport.beatLampKnown && transport.beatLampLit == lit) return;
    const int lamp = FindBeatLampRow();
    // Nothing is recorded without a lamp row, so the next call tries again.
    if (lamp < 0) return;
    transport.beatLampLit = lit;
    transport.beatLampKnown = true;
    InvalidateElement(window, lamp, 0, false);
}

void RedrawStepColumn(const Transport& transport, platform::WindowHandle window, uint64_t step) {
    // Compared unsigned at full width: a step past the last column matches no key.
    RedrawPunched(transport.livePattern, window,
                  [step](int, int keyStep) { return static_cast<uint64_t>(keyStep) == step; });
}

void RedrawLineKeys(const Transport& transport, platform::WindowHandle window, int line) {
    RedrawPunched(transport.livePattern, window, [line](int keyLine, int) { return keyLine == line; });
}

void RedrawPunchedKeys(const Transport& transport, platform::WindowHandle window) {
    RedrawPunched(transport.livePattern, window, [](int, int) { return true; });
}

}  // namespace quillmark

#pragma once
// A headless main window of the usual size with the panel pictures loaded and the panel at
// its start state, and a window-sized canvas to paint into: what the drawing benchmarks share.

#include "panel/ElementImages.h"
#include "platform/Drawing.h"
#include "platform/headless/HeadlessWindow.h"
#include "sequencer/PanelState.h"
#include "sequencer/StepPlayback.h"

namespace quillmark::bench {

inline constexpr platform::PixelSize kClient{1618, 1040};

struct PanelScene {
    platform::WindowHandle window = nullptr;
    platform::CanvasPtr target;
};

inline PanelScene MakePanelScene() {
    LoadElementImages();
    platform::headless::ResetHeadlessWindows();
    PanelScene s;
    s.window = platform::headless::CreateHeadlessWindow(kClient);
    s.target = platform::CreateCanvas(kClient.width, kClient.height);
    ResetSequencerState();
    ResetPanelState();
    return s;
}

}  // namespace quillmark::bench

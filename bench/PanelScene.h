#pragma once
// A headless main window of the usual size with the panel pictures loaded and a fresh
// machine at its start state, and a window-sized canvas to paint into: what the drawing
// benchmarks share.

#include <memory>

#include "app/Machine.h"
#include "panel/ElementImages.h"
#include "platform/Drawing.h"
#include "platform/headless/HeadlessWindow.h"

namespace quillmark::bench {

inline constexpr platform::PixelSize kClient{1618, 1040};

struct PanelScene {
    std::unique_ptr<Machine> machine;
    platform::WindowHandle window = nullptr;
    platform::CanvasPtr target;
};

inline PanelScene MakePanelScene() {
    LoadElementImages();
    platform::headless::ResetHeadlessWindows();
    PanelScene s;
    s.machine = std::make_unique<Machine>();
    s.window = platform::headless::CreateHeadlessWindow(kClient);
    s.target = platform::CreateCanvas(kClient.width, kClient.height);
    return s;
}

}  // namespace quillmark::bench

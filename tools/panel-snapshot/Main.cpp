// Paints the panel into PNG files through the program's own renderer on the headless
// platform: the start state, and a panel in use.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/Machine.h"
#include "panel/ElementImages.h"
#include "platform/Drawing.h"
#include "platform/headless/HeadlessWindow.h"
#include "tools/panel-snapshot/PanelScenes.h"
#include "ui/Renderer.h"

namespace {

using namespace quillmark;

// The whole argument must be a decimal number from 1 to 16384: "800x" stops at the x and fails,
// and so does an empty text, where no digit is read. A number too big for long comes back clamped
// and fails the range test. side is written only on success.
bool ParseSide(const char* text, int32_t& side) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 1 || value > 16384) return false;
    side = static_cast<int32_t>(value);
    return true;
}

// OUT.png -> OUT-worked.png; a name without ".png" just gets the suffix.
std::string WithSuffix(const std::string& path, const std::string& suffix) {
    const std::string extension = ".png";
    // The strict > leaves a bare ".png" as a name without extension, giving ".png-worked". The
    // match is case-sensitive, so "A.PNG" becomes "A.PNG-worked".
    if (path.size() > extension.size() && path.compare(path.size() - extension.size(), extension.size(), extension) == 0) {
        return path.substr(0, path.size() - extension.size()) + suffix + extension;
    }
    return path + suffix;
}

bool PaintTo(UiPart& ui, platform::WindowHandle window, platform::PixelSize size, const std::string& path) {
    platform::CanvasPtr target = platform::CreateCanvas(size.width, size.height);
    if (target == nullptr) return false;
    PaintPanel(ui, window, {0, 0, size.width, size.height}, target.get());
    return platform::WritePng(platform::CanvasImage(target.get()), path);
}

}  // namespace

int main(int argc, char** argv) {
    platform::PixelSize size{1618, 1040};
    // argc is tested first, so argv[2] and argv[3] are read only when both exist; with one
    // argument the default size stays.
    if ((argc != 2 && argc != 4) || (argc == 4 && (!ParseSide(argv[2], size.width) || !ParseSide(argv[3], size.height)))) {
        std::fprintf(stderr, "usage: %s OUT.png [WIDTH HEIGHT]\n", argv[0]);
        return 2;
    }
    const std::string out = argv[1];
    const std::string worked = WithSuffix(out, "-worked");

    LoadElementImages();
    platform::headless::ResetHeadlessWindows();
    const platform::WindowHandle window = platform::headless::CreateHeadlessWindow(size);

    // A fresh machine shows the start state.
    const auto machine = std::make_unique<Machine>();
    bool ok = PaintTo(machine->ui, window, size, out);
    // This changes the same machine in place, so the start state has to be painted before it.
    snapshot::SetWorkedState(machine->sequencer);
    // PaintTo stands left of && so the second picture is still attempted after the first failed.
    ok = PaintTo(machine->ui, window, size, worked) && ok;

    // Released before ok is looked at, so the failure exit gives them up too.
    ReleaseStaticBackground(machine->ui);
    ReleaseElementImages();
    if (!ok) {
        std::fprintf(stderr, "could not write %s or %s\n", out.c_str(), worked.c_str());
        return 1;
    }
    std::printf("%s\n%s\n", out.c_str(), worked.c_str());
    return 0;
}

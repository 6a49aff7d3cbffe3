// One line per layout row, tab-separated: row, name, the client rectangle (left, top,
// right, bottom; right and bottom exclusive), visible (0/1), dynamic (0/1). The rectangle is
// the one the program paints and hit-tests for a client of WIDTH x HEIGHT pixels.

#include <charconv>
#include <cstdio>
#include <string_view>

#include "panel/LayoutGeometry.h"
#include "panel/LayoutRoles.h"
#include "panel/LayoutTable.h"
#include "platform/headless/HeadlessWindow.h"

namespace {

bool ParseSide(const char* text, int& value) {
    const std::string_view s(text);
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    return error == std::errc{} && end == s.data() + s.size() && value >= 1 && value <= 100000;
}

}  // namespace

int main(int argc, char** argv) {
    int width = 0;
    int height = 0;
    if (argc != 3 || !ParseSide(argv[1], width) || !ParseSide(argv[2], height)) {
        std::fputs("usage: percussomatic-layout-dump WIDTH HEIGHT (client pixels, 1..100000)\n", stderr);
        return 2;
    }
    using namespace quillmark;
    const platform::WindowHandle window = platform::headless::CreateHeadlessWindow(platform::PixelSize{width, height});
    for (int row = 0; row < kLayoutRowCount; ++row) {
        const platform::PixelRect r = ElementClientRect(window, row, 0);
        std::printf("%d\t%s\t%d\t%d\t%d\t%d\t%d\t%d\n", row, LayoutTable[row].name, r.left, r.top, r.right, r.bottom,
                    LayoutTable[row].visible ? 1 : 0, IsDynamicElement(row) ? 1 : 0);
    }
    return 0;
}

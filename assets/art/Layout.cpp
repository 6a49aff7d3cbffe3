#include "assets/art/Layout.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <strings.h>

#include "panel/LayoutTable.h"

namespace quillmark::art {

namespace {

Box ToBox(const LayoutElement& e) {
    return {static_cast<double>(e.x), static_cast<double>(e.y), static_cast<double>(e.w), static_cast<double>(e.h)};
}

std::string Numbered(const char* prefix, int n) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%s%03d", prefix, n);
    return buffer;
}

}  // namespace

Box ElementBox(const std::string& name) {
    for (const LayoutElement& e : LayoutTable) {
        if (strcasecmp(e.name, name.c_str()) == 0) return ToBox(e);
    }
    throw std::out_of_range("no panel element " + name);
}

Box PictureBox(const std::string& imageName) {
    for (const LayoutElement& e : LayoutTable) {
        if (strcasecmp(e.imageOff, imageName.c_str()) == 0) return ToBox(e);
    }
    throw std::out_of_range("no panel element shows " + imageName);
}

// The instrument line table: fader, switch A and switch B of each line.
std::string FaderName(int line) { return Numbered("slider_", line + 1); }
std::string SwitchAName(int line) { return Numbered("sw_", line + 1); }
std::string SwitchBName(int line) {
    static const int numbers[6] = {28, 26, 24, 22, 20, 17};
    return Numbered("sw_", numbers[line]);
}

std::string LineClearName(int line) {
    for (const LineClearEntry& e : LineClearTable) {
        if (e.line == line) return e.name;
    }
    throw std::out_of_range("no clear switch for a line");
}

std::string StepKeyName(int line, int step) { return Numbered("bottone_", line * 16 + step + 1); }

int LengthSwitchCount() { return kLengthSwitchCount; }
std::string LengthSwitchName(int index) { return LengthSwitchTable[static_cast<size_t>(index)].name; }
int LengthSwitchSteps(int index) { return LengthSwitchTable[static_cast<size_t>(index)].steps; }

Box RestingCardBox() {
    // The slot geometry of the insertion, worked in design pixels (a window of the design's
    // aspect has the same proportions): slot area 0.785..0.945 of the width, card 0.58 of it,
    // card height = width / (1149 / 3304), top just below the slot front.
    const DesignSize extent = DesignExtent();
    const double slotLeft = 0.785 * extent.width;
    const double slotWidth = 0.945 * extent.width - slotLeft;
    const double width = 0.58 * slotWidth;
    const double left = slotLeft + (slotWidth - width) / 2;
    const double height = width / (1149.0 / 3304.0);
    const Box front = PictureBox("c_scheda.PNG");
    return {left, front.Bottom() + 10.0, width, height};
}

}  // namespace quillmark::art

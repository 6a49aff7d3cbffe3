#pragma once
// Positions of panel elements for the art, read from the program's own layout table so
// legends and prints sit exactly where the controls are drawn.

#include <string>

namespace quillmark::art {

struct Box {
    double x, y, w, h;
    double Right() const { return x + w; }
    double Bottom() const { return y + h; }
    double CentreX() const { return x + w / 2; }
    double CentreY() const { return y + h / 2; }
};

// The design rectangle of the element with this name (ASCII case ignored, first match).
// Throws std::out_of_range when the table has no such element.
Box ElementBox(const std::string& name);

// The design rectangle of the first element that shows this picture.
Box PictureBox(const std::string& imageName);

// Element names by role, in line order 0..5.
std::string FaderName(int line);
std::string SwitchAName(int line);
std::string SwitchBName(int line);
std::string LineClearName(int line);
std::string StepKeyName(int line, int step);
// Length switches in the order of their steps (5, 6, 9, 10, 12, 15, 16).
int LengthSwitchCount();
std::string LengthSwitchName(int index);
int LengthSwitchSteps(int index);

// The card at rest in its slot, in design pixels, for a window of the design's aspect:
// where the insertion stops it, below the slot front.
Box RestingCardBox();

}  // namespace quillmark::art

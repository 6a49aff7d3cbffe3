#pragma once
// The user's zoom of the panel, kept between runs in a one-number file in the current
// directory, and the window size it gives on the screen.

#include <optional>
#include <string>
#include <string_view>

#include "platform/Window.h"

namespace quillmark {

inline constexpr char kLayoutScaleFileName[] = "QuillmarkLayoutScale.txt";
inline constexpr double kMinLayoutScale = 0.25;
inline constexpr double kMaxLayoutScale = 1.0;

// A layout scale is the fraction of the screen-fitting size the panel is shown at,
// 0.25..1.0; each main window keeps its own (the UI's layoutScale).

// The scale a file's text stands for: its first number, read as "%lf" reads it in the C
// locale, brought into 0.25..1.0; none when the text does not start with a number (after
// blanks) or the number is not a number (NaN).
std::optional<double> ParseLayoutScale(std::string_view text);
// The file's text for a scale: "%.3f" whatever the locale, e.g. "0.950".
std::string FormatLayoutScale(double scale);

// The main window's size for a scale on a screen, as (0, 0, width, height).
platform::PixelRect WindowSizeFor(double scale, platform::PixelSize screen);
// The same on the current screen.
platform::PixelRect WindowSizeForScale(double layoutScale);

// The scale the file holds; 1.0 when it is missing or unreadable.
double LoadLayoutScale();
// Zooms by delta (+-0.05): stores the new scale in layoutScale, writes the file (a failed
// write leaves the old file and does not stop the zoom) and resizes the window about its
// centre. Nothing happens when the scale is already at the limit in that direction.
void ChangeLayoutScale(double& layoutScale, platform::WindowHandle window, double delta);

}  // namespace quillmark

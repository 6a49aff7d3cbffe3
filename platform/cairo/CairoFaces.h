#pragma once
// The faces text is drawn in on Linux. The portable code names the Windows families its
// looks were made in ("Segoe UI", "Consolas"); left to fontconfig, such a name becomes
// whatever face happens to be installed first, and the look changes from one desktop to
// the next. Each is mapped here to the face the package depends on, for pango's text and
// for the toolkit's controls alike.

#include <string>
#include <string_view>

namespace quillmark::platform {

inline constexpr std::string_view kSansFace = "DejaVu Sans";
inline constexpr std::string_view kMonospaceFace = "DejaVu Sans Mono";

// The face for a family name or a comma-separated list of them: the first name that is one
// of ours or has a face of ours decides; a list with none gives the sans face.
std::string LinuxFace(std::string_view families);

}  // namespace quillmark::platform

// Writing a picture as a PNG file, the same for every build: each encodes its own way.

#include <string_view>

#include "platform/Drawing.h"
#include "platform/Files.h"

namespace quillmark::platform {

bool WritePng(const Image* image, const std::string& path) {
    const std::vector<uint8_t> png = EncodePng(image);
    if (png.empty()) return false;
    const std::string_view bytes(reinterpret_cast<const char*>(png.data()), png.size());
    return WriteFileReplacing(path, bytes) == FileStatus::ok;
}

}  // namespace quillmark::platform

// Writes the program's icon into a hicolor icon theme tree, one PNG per size, each taken
// byte for byte from the embedded ICO: the desktop shows the very pictures the window does.
//   percussomatic-hicolor-icons OUT_DIR NAME  ->  OUT_DIR/hicolor/SxS/apps/NAME.png

#include <cstdint>
#include <cstdio>
#include <string>

#include "panel/AssetDirectory.h"
#include "platform/Files.h"

namespace {

using namespace quillmark;

// The sizes of the ICO, all of them sizes the hicolor icon theme has folders for.
constexpr int kSizes[] = {16, 24, 32, 48, 64, 128, 256};

uint32_t BigEndian32(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

// A PNG whose header says it is size x size: the nearest entry is not good enough here.
bool IsSquarePngOf(const uint8_t* bytes, uint32_t count, int size) {
    static constexpr uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (count < 24) return false;
    for (std::size_t i = 0; i < sizeof kSignature; ++i) {
        if (bytes[i] != kSignature[i]) return false;
    }
    const auto side = static_cast<uint32_t>(size);
    return bytes[12] == 'I' && bytes[13] == 'H' && bytes[14] == 'D' && bytes[15] == 'R' &&
           BigEndian32(bytes + 16) == side && BigEndian32(bytes + 20) == side;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || argv[2][0] == '\0') {
        std::fprintf(stderr, "usage: %s OUT_DIR NAME\n", argv[0]);
        return 2;
    }
    const std::string out = argv[1];
    const std::string name = argv[2];
    const EmbeddedAsset* ico = FindAsset("AppIcon.ico");
    if (ico == nullptr || ico->bytes == nullptr) {
        std::fprintf(stderr, "%s: the program has no embedded icon\n", argv[0]);
        return 1;
    }
    for (const int size : kSizes) {
        const IconEntryChoice entry = ChooseIconEntry(ico->bytes, ico->size, size, size);
        const uint8_t* png = ico->bytes + entry.offset;
        if (entry.index < 0 || !IsSquarePngOf(png, entry.byteCount, size)) {
            std::fprintf(stderr, "%s: the icon has no %d px picture\n", argv[0], size);
            return 1;
        }
        const std::string side = std::to_string(size);
        const std::string folder = platform::JoinPath(out, "hicolor/" + side + "x" + side + "/apps");
        const std::string path = platform::JoinPath(folder, name + ".png");
        if (platform::MakeDirectories(folder) != platform::FileStatus::ok ||
            platform::WriteFileReplacing(path, {reinterpret_cast<const char*>(png), entry.byteCount}) !=
                platform::FileStatus::ok) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], path.c_str());
            return 1;
        }
    }
    return 0;
}

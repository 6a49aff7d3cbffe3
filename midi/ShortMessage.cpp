#include "midi/ShortMessage.h"

namespace quillmark {

namespace {

// Data bytes the status takes, or -1 when it starts no short message.
int DataBytesFor(uint8_t status) {
    if (status < 0x80) return -1;
    switch (status & 0xF0) {
        case 0xC0:  // program change
        case 0xD0:  // channel pressure
            return 1;
        case 0xF0:
            break;
        default:
            return 2;
    }
    switch (status) {
        case 0xF1:  // time code quarter frame
        case 0xF3:  // song select
            return 1;
        case 0xF2:  // song position
            return 2;
        case 0xF6:
        case 0xF8:
        case 0xFA:
        case 0xFB:
        case 0xFC:
        case 0xFE:
        case 0xFF:
            return 0;
        default:  // system exclusive and its end, and the undefined bytes
            return -1;
    }
}

}  // namespace

std::optional<uint32_t> PackShortMessage(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return std::nullopt;
    const int data = DataBytesFor(bytes[0]);
    if (data < 0 || bytes.size() != static_cast<std::size_t>(data) + 1) return std::nullopt;
    uint32_t packed = bytes[0];
    for (int i = 1; i <= data; ++i) {
        if (bytes[static_cast<std::size_t>(i)] >= 0x80) return std::nullopt;
        packed |= static_cast<uint32_t>(bytes[static_cast<std::size_t>(i)]) << (8 * i);
    }
    return packed;
}

}  // namespace quillmark

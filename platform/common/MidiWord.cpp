#include "platform/common/MidiWord.h"

namespace quillmark::platform {
namespace {

std::size_t LengthForStatus(uint8_t status) {
    if (status < 0x80) return 0;
    if (status < 0xF0) return (status & 0xE0) == 0xC0 ? 2 : 3;  // program change, channel pressure: one data byte
    switch (status) {
        case 0xF0:  // system exclusive and its end
        case 0xF7:
        case 0xFE:  // active sensing
            return 0;
        case 0xF1:  // time code quarter frame
        case 0xF3:  // song select
            return 2;
        case 0xF2:  // song position
            return 3;
        default:  // tune request, clock, start, continue, stop, reset, and the undefined bytes
            return 1;
    }
}

}  // namespace

std::size_t UnpackMidiWord(uint32_t word, uint8_t (&out)[3]) {
    const std::size_t length = LengthForStatus(static_cast<uint8_t>(word & 0xFF));
    for (std::size_t i = 0; i < length; ++i) out[i] = static_cast<uint8_t>(word >> (8 * i));
    return length;
}

}  // namespace quillmark::platform

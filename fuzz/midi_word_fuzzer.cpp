// Words as a winmm driver may deliver them, any bits at all. Properties: at most three
// bytes come out, the first is the word's status byte, they are the word's own low bytes,
// and whatever the MIDI port packs from them is exactly those bytes of the word.

#include <cstdint>
#include <cstring>
#include <span>

#include "fuzz/FuzzCheck.h"
#include "midi/ShortMessage.h"
#include "platform/common/MidiWord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (size_t at = 0; at + 4 <= size; at += 4) {
        uint32_t word = 0;
        std::memcpy(&word, data + at, 4);
        uint8_t bytes[3] = {};
        const size_t length = quillmark::platform::UnpackMidiWord(word, bytes);
        FUZZ_CHECK(length <= 3);
        if (length == 0) continue;
        FUZZ_CHECK(bytes[0] == (word & 0xFF) && bytes[0] >= 0x80);
        for (size_t i = 0; i < length; ++i) FUZZ_CHECK(bytes[i] == static_cast<uint8_t>(word >> (8 * i)));
        if (const auto packed = quillmark::PackShortMessage(std::span<const uint8_t>(bytes, length))) {
            const uint32_t mask = length == 3 ? 0xFFFFFFu : length == 2 ? 0xFFFFu : 0xFFu;
            FUZZ_CHECK(*packed == (word & mask));
        }
    }
    return 0;
}

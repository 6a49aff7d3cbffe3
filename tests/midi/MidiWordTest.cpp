// Words as winmm delivers short messages, turned back into the bytes the MIDI port packs.

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <vector>

#include "midi/ShortMessage.h"
#include "platform/common/MidiWord.h"

namespace quillmark {
namespace {

std::vector<uint8_t> Unpacked(uint32_t word) {
    uint8_t bytes[3] = {};
    const std::size_t length = platform::UnpackMidiWord(word, bytes);
    return std::vector<uint8_t>(bytes, bytes + length);
}

TEST(MidiWord, EachStatusTakesItsOwnNumberOfDataBytes) {
    struct Case {
        uint32_t word;
        std::vector<uint8_t> bytes;
    };
    // Drivers leave whatever they like in the unused bytes; none of it may leak through.
    const Case cases[] = {
        {0x00407FB3, {0xB3, 0x7F, 0x40}},  // control change
        {0x7F3C90, {0x90, 0x3C, 0x7F}},    // note on
        {0x55AA05C1, {0xC1, 0x05}},        // program change
        {0x1234D9, {0xD9, 0x34}},          // channel pressure
        {0x7F00E0, {0xE0, 0x00, 0x7F}},    // pitch bend
        {0x3344F8, {0xF8}},                // clock
        {0xFA, {0xFA}},
        {0xFB, {0xFB}},
        {0xFC, {0xFC}},
        {0x0171F1, {0xF1, 0x71}},
        {0x017F02F2, {0xF2, 0x02, 0x7F}},
        {0x0003F3, {0xF3, 0x03}},
        {0x00F6, {0xF6}},
        {0x00FF, {0xFF}},
        {0x0000FE, {}},  // active sensing is dropped, as on every other system
        {0x0000F0, {}},  // system exclusive arrives in long buffers, never as a word
        {0x0000F7, {}},
        {0x00407F3C, {}},  // no status byte
    };
    for (const Case& c : cases) EXPECT_EQ(Unpacked(c.word), c.bytes) << std::hex << c.word;
}

TEST(MidiWord, WhatTheMidiPortAcceptsPacksBackToTheSameWord) {
    int accepted = 0;
    for (uint32_t status = 0x80; status <= 0xFF; ++status) {
        for (const uint32_t data : {0x0000u, 0x7F00u, 0x007Fu, 0x4040u, 0x8080u}) {
            const uint32_t word = status | (data << 8) | 0xAB000000u;
            const std::vector<uint8_t> bytes = Unpacked(word);
            const auto packed = PackShortMessage(bytes);
            if (!packed) continue;
            ++accepted;
            const uint32_t mask = bytes.size() == 3 ? 0xFFFFFFu : bytes.size() == 2 ? 0xFFFFu : 0xFFu;
            EXPECT_EQ(*packed, word & mask) << std::hex << word;
        }
    }
    // The channel messages alone (with data bytes below 0x80) are 7 kinds x 16 channels x 3.
    EXPECT_GE(accepted, 7 * 16 * 3);
}

}  // namespace
}  // namespace quillmark

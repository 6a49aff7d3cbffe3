// The winmm input layer fed with made-up capability answers (Wine has no MIDI devices):
// which devices are listed under which names, which device a port id opens after devices
// have come and gone, and what the callback hands to the sink.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/win32/winmm/WinmmPorts.h"

namespace quillmark {
namespace {

using platform::winmm::ListedDevice;

// One device per entry, in device order: its product name, or none for a failing query.
using Devices = std::vector<std::optional<std::wstring>>;

std::vector<ListedDevice> Listed(const Devices& devices) {
    return platform::winmm::ListDevices(static_cast<uint32_t>(devices.size()), [&](uint32_t device, MIDIINCAPSW& caps) {
        const std::optional<std::wstring>& name = devices.at(device);
        if (!name) return false;
        // The system fills the whole field; a name of MAXPNAMELEN characters has no terminator.
        std::fill(std::begin(caps.szPname), std::end(caps.szPname), L'#');
        const std::size_t length = std::min<std::size_t>(name->size(), MAXPNAMELEN);
        std::copy_n(name->begin(), length, caps.szPname);
        if (length < MAXPNAMELEN) caps.szPname[length] = L'\0';
        return true;
    });
}

struct Seen {
    uint32_t device;
    std::string name;
};

std::vector<Seen> NamesAndDevices(const Devices& devices) {
    std::vector<Seen> seen;
    for (const ListedDevice& d : Listed(devices)) seen.push_back({d.device, d.name});
    return seen;
}

void ExpectListing(const Devices& devices, const std::vector<Seen>& expected) {
    const std::vector<Seen> seen = NamesAndDevices(devices);
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].device, expected[i].device) << i;
        EXPECT_EQ(seen[i].name, expected[i].name) << i;
    }
}

TEST(WinmmPorts, DevicesAreNamedFromTheirCapabilitiesAndFailedQueriesAreLeftOut) {
    const std::wstring longest(MAXPNAMELEN, L'K');
    struct Case {
        const char* what;
        Devices devices;
        std::vector<Seen> listed;
    };
    const Case cases[] = {
        {"no devices", {}, {}},
        {"plain names", {L"Keys", L"Pads"}, {{0, "winmm: Keys"}, {1, "winmm: Pads"}}},
        // Both of one make carry the same name, so they share a profile.
        {"equal names", {L"USB MIDI", L"USB MIDI", L"Pads"},
         {{0, "winmm: USB MIDI"}, {1, "winmm: USB MIDI"}, {2, "winmm: Pads"}}},
        // Later devices keep their numbers across the gap.
        {"a failing query", {L"Keys", std::nullopt, L"Pads"}, {{0, "winmm: Keys"}, {2, "winmm: Pads"}}},
        {"only failing queries", {std::nullopt, std::nullopt}, {}},
        {"a full field without terminator", {longest}, {{0, "winmm: " + std::string(MAXPNAMELEN, 'K')}}},
        {"not ASCII", {L"Cl\u00e9 \u97f3"}, {{0, "winmm: Cl\xc3\xa9 \xe9\x9f\xb3"}}},
        // The same name wherever the device stands, never one made of its number.
        {"an empty name", {L"Keys", L""}, {{0, "winmm: Keys"}, {1, "winmm: MIDI input"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectListing(c.devices, c.listed);
    }
}

TEST(WinmmPorts, EachOfTwoEqualDevicesKeepsItsOwnIdAndOpensItsOwnDevice) {
    platform::winmm::PortIds ids;
    auto idsOf = [&](const std::vector<ListedDevice>& listed) {
        std::vector<uint32_t> got;
        for (const ListedDevice& d : listed) got.push_back(ids.IdOf(d));
        return got;
    };
    const std::vector<ListedDevice> first = Listed({L"Keys", L"USB MIDI", L"USB MIDI"});
    const std::vector<uint32_t> firstIds = idsOf(first);
    ASSERT_EQ(firstIds.size(), 3u);
    EXPECT_NE(firstIds[1], firstIds[2]);
    EXPECT_EQ(first[1].name, first[2].name);
    EXPECT_EQ(ids.DeviceOf(firstIds[1], first), 1u);
    EXPECT_EQ(ids.DeviceOf(firstIds[2], first), 2u);

    // Keys left and a new device came first: the same names keep their ids, each opens
    // where its device stands now.
    const std::vector<ListedDevice> moved = Listed({L"Pads", L"USB MIDI", std::nullopt, L"USB MIDI"});
    const std::vector<uint32_t> movedIds = idsOf(moved);
    ASSERT_EQ(movedIds.size(), 3u);
    EXPECT_EQ(movedIds[1], firstIds[1]);
    EXPECT_EQ(movedIds[2], firstIds[2]);
    EXPECT_EQ(ids.DeviceOf(firstIds[1], moved), 1u);
    EXPECT_EQ(ids.DeviceOf(firstIds[2], moved), 3u);
    EXPECT_EQ(ids.DeviceOf(firstIds[0], moved), std::nullopt) << "Keys is gone";
    EXPECT_NE(movedIds[0], firstIds[0]);

    // One of the pair gone: the other is still there, the second of them is not.
    const std::vector<ListedDevice> one = Listed({L"USB MIDI"});
    EXPECT_EQ(ids.DeviceOf(firstIds[1], one), 0u);
    EXPECT_EQ(ids.DeviceOf(firstIds[2], one), std::nullopt);
    EXPECT_EQ(ids.DeviceOf(99, one), std::nullopt) << "an id never given";
}

struct Received {
    std::vector<std::vector<uint8_t>> messages;
};

void Collect(void* context, std::span<const uint8_t> bytes, bool placedOnFrame) {
    // winmm gives no frames: nothing it hands on was placed already.
    EXPECT_FALSE(placedOnFrame);
    static_cast<Received*>(context)->messages.emplace_back(bytes.begin(), bytes.end());
}

TEST(WinmmPorts, TheCallbackHandsOnIncomingShortMessagesAndNothingElse) {
    struct Case {
        const char* what;
        UINT message;
        DWORD_PTR word;
        std::vector<uint8_t> bytes;  // empty: the sink is not called
    };
    const Case cases[] = {
        {"note on", MIM_DATA, 0x7F3C90, {0x90, 0x3C, 0x7F}},
        {"control change, stray high bits", MIM_DATA, 0x55407FB3, {0xB3, 0x7F, 0x40}},
        {"program change", MIM_DATA, 0x0705C1, {0xC1, 0x05}},
        {"clock", MIM_DATA, 0xF8, {0xF8}},
        {"start while the driver is behind", MIM_MOREDATA, 0xFA, {0xFA}},
        {"active sensing", MIM_DATA, 0xFE, {}},
        {"no status byte", MIM_DATA, 0x3C40, {}},
        {"a system exclusive buffer", MIM_LONGDATA, 0x7F3C90, {}},
        {"an error", MIM_ERROR, 0x7F3C90, {}},
        {"opened", MIM_OPEN, 0, {}},
        {"closed", MIM_CLOSE, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Received received;
        const bool handed = platform::winmm::HandOnMidiIn(c.message, c.word, &Collect, &received);
        EXPECT_EQ(handed, !c.bytes.empty());
        if (c.bytes.empty()) {
            EXPECT_TRUE(received.messages.empty());
        } else {
            ASSERT_EQ(received.messages.size(), 1u);
            EXPECT_EQ(received.messages[0], c.bytes);
        }
    }
    EXPECT_FALSE(platform::winmm::HandOnMidiIn(MIM_DATA, 0x7F3C90, nullptr, nullptr));
}

TEST(WinmmPorts, OutputDevicesAreNamedAsInputsAreAndFailedQueriesAreLeftOut) {
    const std::optional<std::wstring> names[] = {L"Synth", std::nullopt, L"", L"Synth"};
    const std::vector<ListedDevice> listed =
        platform::winmm::ListOutputDevices(4, [&](uint32_t device, MIDIOUTCAPSW& caps) {
            if (!names[device]) return false;
            std::fill(std::begin(caps.szPname), std::end(caps.szPname), L'\0');
            std::copy(names[device]->begin(), names[device]->end(), caps.szPname);
            return true;
        });
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0].name, "winmm: Synth");
    EXPECT_EQ(listed[1].device, 2u);
    EXPECT_EQ(listed[1].name, "winmm: MIDI output");
    EXPECT_EQ(listed[2].device, 3u);
    EXPECT_EQ(listed[2].copy, 1u) << "the second of one make";
}

TEST(WinmmPorts, WhatIsSentPacksIntoTheWordTheInputUnpacksAgain) {
    struct Case {
        std::vector<uint8_t> bytes;
        std::optional<DWORD> word;
    };
    const Case cases[] = {
        {{0x99, 36, 100}, 0x642499},
        {{0x89, 36, 0}, 0x002489},
        {{0xB9, 123, 0}, 0x007BB9},
        {{0xF2, 0x05, 0x01}, 0x0105F2},
        {{0xF8}, 0xF8},
        {{0xFA}, 0xFA},
        {{0xC1, 0x05}, 0x05C1},
        {{}, std::nullopt},
        {{0x99, 36}, std::nullopt},            // cut short
        {{0xF8, 0x00}, std::nullopt},          // bytes left over
        {{0x99, 0x80, 0x40}, std::nullopt},    // a data byte with its high bit
        {{0x24, 0x40}, std::nullopt},          // no status byte
        {{0xF0, 0x7E, 0x7F}, std::nullopt},    // system exclusive
        {{0x99, 36, 100, 0}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.size() > 0 ? c.bytes[0] : 0);
        const std::optional<DWORD> word = platform::winmm::PackOutgoingMessage(c.bytes);
        EXPECT_EQ(word, c.word);
        if (!word) continue;
        Received received;
        ASSERT_TRUE(platform::winmm::HandOnMidiIn(MIM_DATA, *word, &Collect, &received));
        EXPECT_EQ(received.messages.at(0), c.bytes);
    }
}

}  // namespace
}  // namespace quillmark

// Choosing the program icon's entry out of an ICO directory, on made-up and damaged blocks
// (each held in a buffer of exactly its size, so a read past the end is a real overrun).

#include <gtest/gtest.h>

#include <vector>

#include "panel/AssetDirectory.h"
#include "tests/drawing/TestPng.h"

namespace quillmark {
namespace {

// The picture may be arbitrary filler where only the choice of entry is tested; the tests that
// decode put real PNG bytes here.
struct Entry {
    int side;                 // pixels; 256 is stored as 0
    std::vector<uint8_t> picture;
};

// Writes the low byte first, as ICO stores its numbers. The bytes must already exist, because
// nothing here grows the vector.
void PutU16(std::vector<uint8_t>& out, std::size_t at, uint32_t value) {
    out[at] = static_cast<uint8_t>(value);
    out[at + 1] = static_cast<uint8_t>(value >> 8);
}
void PutU32(std::vector<uint8_t>& out, std::size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

std::vector<uint8_t> MakeIco(const std::vector<Entry>& entries) {
    // The directory gets its full room at once, so pictures can be appended behind it. Fields not
    // written below, such as the reserved ones, stay 0.
    std::vector<uint8_t> ico(6 + 16 * entries.size());
    PutU16(ico, 2, 1);
    PutU16(ico, 4, static_cast<uint32_t>(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::size_t at = 6 + 16 * i;
        ico[at] = static_cast<uint8_t>(entries[i].side == 256 ? 0 : entries[i].side);
        ico[at + 1] = ico[at];
        PutU16(ico, at + 4, 1);
        PutU16(ico, at + 6, 32);
        PutU32(ico, at + 8, static_cast<uint32_t>(entries[i].picture.size()));
        // The current size is where the next picture will begin, so it must be read before the
        // insert. With seven 10-byte pictures the offsets are 118, 128, 138 and so on.
        PutU32(ico, at + 12, static_cast<uint32_t>(ico.size()));
        ico.insert(ico.end(), entries[i].picture.begin(), entries[i].picture.end());
    }
    return ico;
}

// The program's icon layout: seven square entries, 16 to 256 pixels.
std::vector<uint8_t> SevenSizes() {
    std::vector<Entry> entries;
    // Ten filler bytes each are enough, since choosing an entry must not depend on what its
    // picture holds. The whole block is 6 + 112 + 70 = 188 bytes.
    for (int side : {16, 24, 32, 48, 64, 128, 256}) entries.push_back({side, std::vector<uint8_t>(10, 0xAB)});
    return MakeIco(entries);
}

int Choose(const std::vector<uint8_t>& ico, int width, int height) {
    return ChooseIconEntry(ico.data(), static_cast<int32_t>(ico.size()), width, height).index;
}

TEST(ChooseIconEntry, SmallestDistanceWinsAndTiesGoToTheEarlierEntry) {
    const std::vector<uint8_t> ico = SevenSizes();
    // The expected entries follow a score of |width - side| + |height - side|. For 20 x 20, sides
    // 16 and 24 both give 4 + 4 = 8; for 16 x 64, a side s between them gives (s - 16) + (64 - s)
    // = 48; for 300 x 300, side 256 is nearest with 88.
    const struct {
        int width, height, entry;
    } cases[] = {
        {32, 32, 2},    // exact
        {20, 20, 0},    // 16 and 24 both score 8: the earlier
        {300, 300, 6},  // beyond the largest: the 256 px entry, stored as 0
        {256, 256, 6},
        {16, 16, 0},
        {40, 40, 2},    // 32 and 48 tie again
        {0, 0, 0},
        {16, 64, 0},    // every entry from 16 to 64 px scores 48: the first
        {100, 100, 5},  // 128 scores 56, 64 scores 72
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Choose(ico, c.width, c.height), c.entry) << c.width << " x " << c.height;
    }
}

TEST(ChooseIconEntry, GivesWhereThePictureLies) {
    // Different lengths and contents, so that taking the wrong entry's length or offset would
    // show.
    const std::vector<uint8_t> ico = MakeIco({{16, std::vector<uint8_t>(7, 1)}, {32, std::vector<uint8_t>(9, 2)}});
    const IconEntryChoice choice = ChooseIconEntry(ico.data(), static_cast<int32_t>(ico.size()), 32, 32);
    EXPECT_EQ(choice.index, 1);
    // Header, two directory entries and the first picture: 6 + 32 + 7 = 45.
    EXPECT_EQ(choice.offset, 6u + 2 * 16 + 7);
    EXPECT_EQ(choice.byteCount, 9u);
}

// Header damage: step 1 of the checks refuses the whole block.
TEST(ChooseIconEntry, RefusesADamagedHeader) {
    const std::vector<uint8_t> good = SevenSizes();
    // Changes one byte in a fresh copy, so each case has a single reason to be refused.
    auto with = [&](std::size_t at, uint8_t value) {
        std::vector<uint8_t> bad = good;
        bad[at] = value;
        return bad;
    };
    // Bytes 0 and 1 are reserved, 2 and 3 hold the type, 4 and 5 the count. The cut directory has
    // 117 bytes, one less than its 118. Setting byte 5 to 0xFF makes the count 0xFF07 = 65287,
    // whose directory would need over a million bytes in a block of 188.
    const struct {
        const char* what;
        std::vector<uint8_t> block;
    } cases[] = {
        {"shorter than the header", std::vector<uint8_t>(good.begin(), good.begin() + 5)},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 6)},
        {"reserved word set", with(0, 1)},
        {"reserved high byte set", with(1, 1)},
        {"cursor type", with(2, 2)},
        {"no entries", with(4, 0)},
        {"directory longer than the block", std::vector<uint8_t>(good.begin(), good.begin() + 6 + 16 * 7 - 1)},
        {"count far beyond the block", with(5, 0xFF)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Choose(c.block, 32, 32), -1) << c.what;
    }
    // A null block with a plausible length, then a real block with a negative one: both must be
    // refused before anything is read.
    EXPECT_EQ(ChooseIconEntry(nullptr, 100, 32, 32).index, -1);
    EXPECT_EQ(ChooseIconEntry(good.data(), -1, 32, 32).index, -1);
}

// Entry damage: step 3 skips each unusable entry and the best of the rest wins.
TEST(ChooseIconEntry, SkipsEntriesWhosePictureIsNotInsideTheBlock) {
    const std::vector<uint8_t> good = SevenSizes();
    // Directory entry 2, the 32 px one. Within an entry the length is at 8 and the offset at 12,
    // which is what the field column selects.
    const std::size_t entry32 = 6 + 16 * 2;
    const uint32_t size = static_cast<uint32_t>(good.size());
    // The 32 px picture starts at 118 + 20 = 138, leaving 50 bytes of the 188, so the case one
    // byte too long claims 51. With length 0xFFFFFFFF, offset plus length wraps to 137 in 32 bits
    // and would seem to lie inside the block.
    const struct {
        const char* what;
        std::size_t field;
        uint32_t value;
    } cases[] = {
        {"no bytes", 8, 0},
        {"offset at the end", 12, size},
        {"offset past the end", 12, 0xFFFFFFF0u},
        {"one byte too long", 8, size - (6 + 16 * 7 + 10 * 2) + 1},
        {"length wraps 32 bits", 8, 0xFFFFFFFFu},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bad = good;
        PutU32(bad, entry32 + c.field, c.value);
        // With entry 2 unusable, 24 px scores 16 and 48 px scores 32, so index 1 wins.
        EXPECT_EQ(Choose(bad, 32, 32), 1) << c.what << ": the 24 px entry is next best";
    }

    std::vector<uint8_t> onlyOne = MakeIco({{32, std::vector<uint8_t>(10, 1)}});
    PutU32(onlyOne, 6 + 8, 0);
    EXPECT_EQ(Choose(onlyOne, 32, 32), -1) << "no usable entry at all";

    // The picture starts at 22 and ends at 32, exactly the block's size, so the upper limit must
    // be inclusive.
    std::vector<uint8_t> lastByte = MakeIco({{32, std::vector<uint8_t>(10, 1)}});
    EXPECT_EQ(Choose(lastByte, 32, 32), 0) << "a picture ending on the last byte is usable";
}

TEST(MakeIconFromIco, DecodesTheChosenEntryAtTheRequestedSize) {
    // One colour per entry, so a single pixel of the finished icon tells which entry it came from.
    const std::vector<uint8_t> ico = MakeIco({
        {16, testing::MakeSolidPng(16, 16, {255, 0, 0, 255})},
        {24, testing::MakeSolidPng(24, 24, {0, 255, 0, 255})},
        {32, testing::MakeSolidPng(32, 32, {0, 0, 255, 255})},
    });
    // Red for 20 x 20 shows the tie going to the 16 px entry, scaled up. For 48 x 40 the 32 px
    // entry scores 16 + 8 = 24 against 40 for the 24 px one, and the icon must still come out at
    // 48 x 40.
    const struct {
        int width, height;
        uint32_t colour;
    } cases[] = {{32, 32, 0xFF0000FFu}, {20, 20, 0xFFFF0000u}, {24, 24, 0xFF00FF00u}, {48, 40, 0xFF0000FFu}};
    for (const auto& c : cases) {
        platform::IconPtr icon = MakeIconFromIco(ico.data(), static_cast<int32_t>(ico.size()), c.width, c.height);
        ASSERT_NE(icon, nullptr) << c.width;
        const platform::Image* picture = platform::IconImage(icon.get());
        EXPECT_EQ(platform::ImageWidth(picture), c.width);
        EXPECT_EQ(platform::ImageHeight(picture), c.height);
        EXPECT_EQ(platform::ReadPixel(picture, c.width / 2, c.height / 2), c.colour) << c.width;
    }

    // The directory is valid and its entry is chosen, so the null must come from the failed
    // decode. The 5-byte length after it fails earlier, at the header.
    std::vector<uint8_t> notPng = MakeIco({{32, std::vector<uint8_t>(40, 0x42)}});
    EXPECT_EQ(MakeIconFromIco(notPng.data(), static_cast<int32_t>(notPng.size()), 32, 32), nullptr);
    EXPECT_EQ(MakeIconFromIco(ico.data(), 5, 32, 32), nullptr);
}

TEST(MakeAppIcon, MakesTheRequestedSizesFromTheEmbeddedIcon) {
    const EmbeddedAsset* row = FindAsset("AppIcon.ico");
    ASSERT_NE(row, nullptr);
    if (row->size == 0) GTEST_SKIP() << "AppIcon.ico is not generated in this build";
    // Seven PNG entries of 16 to 256 pixels.
    ASSERT_GE(row->size, 6 + 16 * 7);
    // The low byte of the count; the size check before it makes this read and the directory reads
    // in the loop valid.
    ASSERT_EQ(row->bytes[4], 7);
    const int sides[] = {16, 24, 32, 48, 64, 128, 256};
    for (int i = 0; i < 7; ++i) {
        const uint8_t* entry = row->bytes + 6 + 16 * i;
        EXPECT_EQ(entry[0] == 0 ? 256 : entry[0], sides[i]) << i;
        const IconEntryChoice choice = ChooseIconEntry(row->bytes, row->size, sides[i], sides[i]);
        // An exact size scores 0, so each entry must choose itself. Fatal, because the offset used
        // next means nothing without a chosen entry.
        ASSERT_EQ(choice.index, i);
        // Skips the first signature byte, 0x89, and compares the three letters after it.
        EXPECT_EQ(std::vector<uint8_t>(row->bytes + choice.offset + 1, row->bytes + choice.offset + 4),
                  (std::vector<uint8_t>{'P', 'N', 'G'}))
            << "entry " << i << " is stored as PNG";
    }
    // Sides 20 and 300 are not in the directory, so those icons have to be scaled from another
    // entry.
    for (int side : {16, 20, 32, 48, 300}) {
        platform::IconPtr icon = MakeAppIcon(side, side);
        ASSERT_NE(icon, nullptr) << side;
        EXPECT_EQ(platform::ImageWidth(platform::IconImage(icon.get())), side);
        EXPECT_EQ(platform::ImageHeight(platform::IconImage(icon.get())), side);
    }
    // One zero side is enough to refuse the icon, even with a usable height.
    EXPECT_EQ(MakeAppIcon(0, 32), nullptr);
}

}  // namespace
}  // namespace quillmark

// The user zoom: reading the scale file, writing it on every effective change, and keeping
// the window's centre.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>

#include "panel/LayoutScale.h"
#include "platform/headless/HeadlessWindow.h"
#include "tests/files/BlockedWrites.h"

namespace quillmark {
namespace {

using platform::PixelRect;
using platform::PixelSize;
namespace headless = platform::headless;
namespace fs = std::filesystem;

// Checks the zoom factor in three layers: text parsed into a scale from 0.25 to 1.0, a scale
// written as text, and the load and change calls that tie both to a file and a window. The file
// tests share a fixture that moves the whole process into a fresh directory, since the scale file
// is looked up in the current one. ChangeLayoutScale updates the fixture's layoutScale in place,
// so repeated calls within a test build on each other.
struct ParseCase {
    std::string text;
    std::optional<double> scale;
};

TEST(ParseLayoutScale, ReadsTheFirstNumberAndClampsIt) {
    // An empty optional means that no number was found, while a number out of range is still a
    // result and gets clamped: "inf" gives 1.0 but "nan" gives nothing. The strings with an
    // explicit length keep their zero byte, which a plain literal would end at.
    const ParseCase cases[] = {
        {"0.5", 0.5},
        {"0.950", 0.95},
        {"  \n\t0.75\n", 0.75},
        {"+0.6", 0.6},
        {".5", 0.5},
        {"2", 1.0},
        {"0.1", 0.25},
        {"-3", 0.25},
        {"0.5abc", 0.5},        // what follows the number is not read
        {"0,75", 0.25},         // the C locale stops at the comma: 0
        {"1e999", 1.0},         // beyond a double: infinity
        {"-1e999", 0.25},
        {"1e-999", 0.25},       // below a double: zero
        {"0.0000000000000000000000000000000000000000000000000000000000000000000000001e999", 1.0},
        {"inf", 1.0},
        {std::string("0.6\0garbage", 11), 0.6},
        {"", std::nullopt},
        {"   \n", std::nullopt},
        {"abc", std::nullopt},
        {".", std::nullopt},
        {"-", std::nullopt},
        {"+-1", std::nullopt},
        {"nan", std::nullopt},  // not a scale at all
        {std::string("\0" "0.6", 4), std::nullopt},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseLayoutScale(c.text), c.scale);
    }
}

TEST(FormatLayoutScale, WritesThreeDecimals) {
    EXPECT_EQ(FormatLayoutScale(0.95), "0.950");
    EXPECT_EQ(FormatLayoutScale(1.0), "1.000");
    EXPECT_EQ(FormatLayoutScale(0.25), "0.250");
    // Repeated subtraction in binary need not land exactly on 0.9, so the text has to be rounded:
    // cutting 0.8999... short would give 0.899.
    EXPECT_EQ(FormatLayoutScale(1.0 - 0.05 - 0.05), "0.900");
}

// Each test runs in a fresh current directory, where the scale file lives.
class LayoutScaleFile : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = fs::current_path();
        std::random_device random;
        // create_directory returns false for a directory that already exists, so a name in use is
        // passed over and another one drawn. TearDown therefore deletes only what this test made.
        for (int attempt = 0; attempt < 100 && scratch_.empty(); ++attempt) {
            const fs::path candidate = fs::temp_directory_path() / ("layout-scale-" + std::to_string(random()));
            if (fs::create_directory(candidate)) scratch_ = candidate;
        }
        ASSERT_FALSE(scratch_.empty());
        fs::current_path(scratch_);
        headless::ResetHeadlessWindows();
    }
    void TearDown() override {
        // The process leaves the scratch directory before deleting it, so that later tests do not
        // start in a directory that is gone.
        fs::current_path(previous_);
        std::error_code ignored;
        fs::remove_all(scratch_, ignored);
        headless::ResetHeadlessWindows();
    }

    // The zoom of one main window, as its UI keeps it.
    double layoutScale = 1.0;

    // The temporary stream is closed at the end of the statement, so the bytes are in the file
    // before the caller's next line reads it.
    static void WriteScaleFile(const std::string& bytes) {
        std::ofstream(kLayoutScaleFileName, std::ios::binary) << bytes;
    }
    // A file that cannot be opened gives nullopt, an empty one an empty string, so tests can tell
    // "not written" from "written empty".
    static std::optional<std::string> ReadScaleFile() {
        std::ifstream in(kLayoutScaleFileName, std::ios::binary);
        if (!in) return std::nullopt;
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path previous_;
    fs::path scratch_;
};

TEST_F(LayoutScaleFile, LoadTakesTheFileOrFallsBackToOne) {
    // Text that yields no number must load as 1.0. The sevens would be clamped to 1.0 even if they
    // were read, so the last case is the one that proves the size limit: its text starts with a
    // valid 0.5.
    const ParseCase cases[] = {
        {"0.600", 0.6},
        {"2", 1.0},
        {"0.1", 0.25},
        {"not a number", 1.0},
        {"", 1.0},
        {std::string("\0\0\0\0", 4), 1.0},
        {"\x89PNG\r\n\x1a\n binary", 1.0},
        {std::string(1 << 20, '7'), 1.0},          // a huge file is not ours
        {"0.5" + std::string(1 << 20, ' '), 1.0},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 20));
        WriteScaleFile(c.text);
        EXPECT_EQ(LoadLayoutScale(), c.scale);
    }
}

TEST_F(LayoutScaleFile, MissingOrUnreadableFileGivesOne) {
    EXPECT_EQ(LoadLayoutScale(), 1.0);

    fs::create_directory(kLayoutScaleFileName);  // a folder where the file should be
    EXPECT_EQ(LoadLayoutScale(), 1.0);
}

TEST_F(LayoutScaleFile, ZoomOutWritesTheFileAndKeepsTheCentre) {
    const auto window = headless::CreateHeadlessWindow(PixelRect{151, 20, 151 + 1618, 20 + 1040});
    // The file, the window's move and its client size are all checked after this single step, then
    // the file is loaded back to close the circle.
    ChangeLayoutScale(layoutScale, window, -0.05);
    EXPECT_DOUBLE_EQ(layoutScale, 0.95);
    EXPECT_EQ(ReadScaleFile(), "0.950");
    // Centre (960, 540); WindowSizeFor(0.95) is 1538 x 988.
    EXPECT_EQ(headless::WindowMoves(window), (std::vector<PixelRect>{{960 - 769, 540 - 494, 960 + 769, 540 + 494}}));
    EXPECT_EQ(platform::ClientSize(window), (PixelSize{1538, 988}));

    EXPECT_DOUBLE_EQ(LoadLayoutScale(), 0.95);
}

TEST_F(LayoutScaleFile, ZoomAtTheLimitDoesNothing) {
    const auto window = headless::CreateHeadlessWindow(PixelSize{1618, 1040});
    ChangeLayoutScale(layoutScale, window, +0.05);
    EXPECT_EQ(layoutScale, 1.0);

    WriteScaleFile("0.25");
    layoutScale = LoadLayoutScale();
    // With the file gone, a write by the next call would show up as a new file. The scale is
    // already at its lower limit, so none may appear.
    fs::remove(kLayoutScaleFileName);
    ChangeLayoutScale(layoutScale, window, -0.05);
    EXPECT_EQ(layoutScale, 0.25);
    EXPECT_EQ(ReadScaleFile(), std::nullopt);
    EXPECT_TRUE(headless::WindowMoves(window).empty());
}

TEST_F(LayoutScaleFile, ZoomStopsAtTheLimits) {
    const auto window = headless::CreateHeadlessWindow(PixelSize{1618, 1040});
    // Fifteen steps of 0.05 cover the range from 1.0 to 0.25; the other five push against the
    // limit. The exact comparison below holds only if the scale is set to the limit itself,
    // without the rounding error of the steps.
    for (int i = 0; i < 20; ++i) ChangeLayoutScale(layoutScale, window, -0.05);
    EXPECT_EQ(layoutScale, 0.25);
    EXPECT_EQ(ReadScaleFile(), "0.250");
    EXPECT_EQ(platform::ClientSize(window), (PixelSize{405, 260}));
    for (int i = 0; i < 20; ++i) ChangeLayoutScale(layoutScale, window, +0.05);
    EXPECT_EQ(layoutScale, 1.0);
    EXPECT_EQ(ReadScaleFile(), "1.000");
    EXPECT_EQ(platform::ClientSize(window), (PixelSize{1618, 1040}));
}

// The file lives in the current directory, whatever its name says (a user's own folder).
TEST_F(LayoutScaleFile, ZoomIsKeptInAFolderOfAnyName) {
    for (const char* name : {"M\xC3\xBCller", "\xE9\x9F\xB3\xE6\xA5\xBD"}) {
        // Going through char8_t makes the path read these bytes as UTF-8, whatever the platform's
        // narrow encoding is.
        const fs::path folder = scratch_ / fs::path(std::u8string(reinterpret_cast<const char8_t*>(name)));
        fs::create_directory(folder);
        fs::current_path(folder);
        const auto window = headless::CreateHeadlessWindow(PixelSize{1618, 1040});
        // The first folder's round leaves 0.95 behind; without the reset the second would save
        // 0.900.
        layoutScale = 1.0;
        ChangeLayoutScale(layoutScale, window, -0.05);
        EXPECT_TRUE(fs::exists(folder / kLayoutScaleFileName)) << name;
        EXPECT_DOUBLE_EQ(LoadLayoutScale(), 0.95) << name;
        fs::current_path(scratch_);
    }
}

TEST_F(LayoutScaleFile, ZoomWorksWhereTheFileCannotBeWritten) {
    const auto window = headless::CreateHeadlessWindow(PixelSize{1618, 1040});
    // From here on the file cannot be created, yet the zoom and the window must still change.
    testing::BlockWritesInCurrentDirectory(kLayoutScaleFileName);
    ChangeLayoutScale(layoutScale, window, -0.05);
    EXPECT_DOUBLE_EQ(layoutScale, 0.95);
    EXPECT_EQ(platform::ClientSize(window), (PixelSize{1538, 988}));
    EXPECT_EQ(ReadScaleFile(), std::nullopt);
}

}  // namespace
}  // namespace quillmark

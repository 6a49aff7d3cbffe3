// Text in a box: placement, clipping, ellipsis, wrapping, weight and colour, read from the
// ink it leaves. Fonts differ between machines, so the checks are about where ink lies,
// never about exact glyph pixels.

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "platform/Drawing.h"
#include "tests/drawing/PixelHelpers.h"

namespace quillmark {
namespace {

using namespace platform;
using testing::FindInk;
using testing::InkBox;

// Each test starts on its own blank 200 by 100 canvas. The ink finders count every pixel with
// alpha above 0 wherever it lies, so a test that compares two drawings gives the second a canvas
// of its own; on a shared one their ink would merge into one box.
class TextTest : public ::testing::Test {
protected:
    void SetUp() override {
        canvas = CreateCanvas(200, 100);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on to draw
        // on a null canvas.
        ASSERT_NE(canvas, nullptr);
    }
    const Image* Pixels() const { return CanvasImage(canvas.get()); }

    static TextStyle Style(TextFlow flow, TextAlign align = TextAlign::left) {
        TextStyle style;
        style.family = "Segoe UI";
        style.pixelSize = 20.0;
        style.argb = 0xFF0000FFu;
        style.align = align;
        style.flow = flow;
        return style;
    }

    // Ink inside the box only.
    InkBox DrawAndFind(std::u16string_view text, DrawRect box, const TextStyle& style) {
        DrawTextInBox(canvas.get(), text, box, style);
        // Searches the whole canvas, not just the box, so ink that spilled over the edge is found
        // too, as is ink from earlier drawings on this canvas.
        return FindInk(Pixels());
    }

    CanvasPtr canvas;
};

TEST_F(TextTest, CentredTextSitsInTheMiddleOfItsBox) {
    TextStyle style = Style(TextFlow::singleLine, TextAlign::centre);
    style.centreVertically = true;
    const InkBox ink = DrawAndFind(u"HHHH", {20, 10, 160, 80}, style);
    ASSERT_FALSE(ink.Empty());
    // The box spans x 20 to 180 and y 10 to 90, so its middle is (100, 50). InkBox edges are
    // inclusive pixel indexes, which puts perfectly centred ink at 99.5; the tolerances absorb
    // that and the font's own spacing around its letters.
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 100.0, 3.0);
    EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 50.0, 4.0);
    EXPECT_GT(ink.bottom - ink.top, 10) << "capital letters at 20 px";
    EXPECT_LT(ink.bottom - ink.top, 20);
}

TEST_F(TextTest, AlignmentPlacesLinesLeftAndRight) {
    const InkBox left = DrawAndFind(u"HH", {20, 0, 160, 40}, Style(TextFlow::singleLine, TextAlign::left));
    // Four pixels are left for the blank space a font puts before its first stem. An empty InkBox
    // has left at 1 << 30, so this also fails when nothing was drawn.
    EXPECT_LE(left.left, 24);
    CanvasPtr other = CreateCanvas(200, 100);
    DrawTextInBox(other.get(), u"HH", {20, 0, 160, 40}, Style(TextFlow::singleLineEllipsis, TextAlign::right));
    const InkBox right = FindInk(CanvasImage(other.get()));
    ASSERT_FALSE(right.Empty());
    EXPECT_GE(right.right, 175);
    // The last column of the box is 20 + 160 - 1 = 179.
    EXPECT_LE(right.right, 179);
    EXPECT_EQ(left.top, right.top) << "both start at the top of the box";
}

TEST_F(TextTest, NothingIsDrawnOutsideTheBox) {
    // Too small both ways for 20 px text, so there is excess to clip. The last column inside is 50
    // + 40 - 1 = 89 and the last row 30 + 12 - 1 = 41.
    const DrawRect box{50, 30, 40, 12};
    TextStyle style = Style(TextFlow::singleLine, TextAlign::centre);
    style.centreVertically = true;
    const InkBox ink = DrawAndFind(u"A line much longer than its box", box, style);
    ASSERT_FALSE(ink.Empty());
    EXPECT_GE(ink.left, 50);
    EXPECT_LE(ink.right, 89);
    EXPECT_GE(ink.top, 30);
    EXPECT_LE(ink.bottom, 41);
}

// The rightmost ink of an ellipsised line is the dots on the baseline; a line cut at the box
// ends in a full-height stem instead.
int HeightOfLastInkColumns(const Image* image, const InkBox& ink) {
    // The range starts reversed so that the first pixel found sets both ends.
    int top = 1 << 30, bottom = -1;
    for (int x = ink.right - 2; x <= ink.right; ++x) {
        for (int y = ink.top; y <= ink.bottom; ++y) {
            // Faint antialiased fringes, which FindInk does count, are ignored here so that they
            // don't stretch the measured height.
            if (testing::Alpha(ReadPixel(image, x, y)) > 64) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return bottom - top + 1;
}

TEST_F(TextTest, EllipsisEndsALineThatIsTooLong) {
    // Nothing but upright stems: wherever the line is cut, its last letter is full height and
    // can't be mistaken for dots.
    const std::u16string text = u"IIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIII";
    const InkBox ellipsised = DrawAndFind(text, {10, 10, 100, 30}, Style(TextFlow::singleLineEllipsis));
    ASSERT_FALSE(ellipsised.Empty());
    EXPECT_LE(ellipsised.right, 109);
    // The letters before the dots span cap height to baseline, so this box gives the height both
    // checks compare with. With 15 rows, the dots must stay below 7 and the cut line's last stem
    // must exceed 11.
    const int capitalHeight = ellipsised.bottom - ellipsised.top + 1;
    EXPECT_LT(HeightOfLastInkColumns(Pixels(), ellipsised), capitalHeight / 2);

    CanvasPtr cut = CreateCanvas(200, 100);
    DrawTextInBox(cut.get(), text, {10, 10, 100, 30}, Style(TextFlow::singleLine));
    const InkBox plain = FindInk(CanvasImage(cut.get()));
    EXPECT_GT(HeightOfLastInkColumns(CanvasImage(cut.get()), plain), capitalHeight * 3 / 4);
}

TEST_F(TextTest, WordWrapBreaksIntoLinesWithinTheWidth) {
    const std::u16string text = u"one two three four five six seven";
    const InkBox wrapped = DrawAndFind(text, {10, 0, 80, 100}, Style(TextFlow::wordWrap));
    ASSERT_FALSE(wrapped.Empty());
    EXPECT_LE(wrapped.right, 89);
    EXPECT_GT(wrapped.bottom - wrapped.top, 2 * 20) << "at least three lines";

    CanvasPtr single = CreateCanvas(200, 100);
    // Starting at x 10, this box reaches the canvas's right edge. Text that doesn't fit is cut
    // there rather than wrapped, so the ink stays one line high.
    DrawTextInBox(single.get(), text, {10, 0, 190, 100}, Style(TextFlow::singleLine));
    const InkBox line = FindInk(CanvasImage(single.get()));
    EXPECT_LT(line.bottom - line.top, 25) << "one line";
}

TEST_F(TextTest, NewlinesBreakOnlyWrappedText) {
    const InkBox wrapped = DrawAndFind(u"HH\nHH", {0, 0, 200, 100}, Style(TextFlow::wordWrap));
    CanvasPtr single = CreateCanvas(200, 100);
    DrawTextInBox(single.get(), u"HH\nHH", {0, 0, 200, 100}, Style(TextFlow::singleLine));
    const InkBox line = FindInk(CanvasImage(single.get()));
    // One line of capitals at this size is under 20 px high, so more than 30 takes a second line.
    EXPECT_GT(wrapped.bottom - wrapped.top, 30);
    EXPECT_LT(line.bottom - line.top, 25);
}

// The tops of the bands of rows that hold ink, from the top down.
std::vector<int> LineTops(const Image* image) {
    std::vector<int> tops;
    bool inLine = false;
    for (int y = 0; y < ImageHeight(image); ++y) {
        bool ink = false;
        for (int x = 0; x < ImageWidth(image) && !ink; ++x) ink = testing::Alpha(ReadPixel(image, x, y)) != 0;
        // A line starts at an inked row that follows a blank one. Ink in rows 4 to 14 and 24 to 34
        // gives {4, 24}. An empty line adds no entry, only a wider gap, and lines whose ink
        // touches would count as one.
        if (ink && !inLine) tops.push_back(y);
        inLine = ink;
    }
    return tops;
}

// The About window's technical panel ends "...mixer\n\nPowered by\n" and the label: the
// empty line between keeps its height.
TEST_F(TextTest, AnEmptyLineOfWrappedTextKeepsItsHeight) {
    struct Case {
        const char16_t* text;
        std::vector<int> pitches;  // in lines, from each line's top to the next
    };
    const Case cases[] = {
        {u"HH\nHH\nHH", {1, 1}},
        {u"HH\n\nHH\nHH", {2, 1}},
        {u"HH\nHH\n\n\nHH", {1, 3}},
        {u" HH HH\n HH\n\nHH\nHH", {1, 2, 1}},
    };
    for (const Case& c : cases) {
        // Narrows each char16_t to a char for the trace message, which keeps the text intact
        // because the cases are plain ASCII.
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        // Five lines at the largest pitch accepted below would not fit in the fixture's 100 rows.
        CanvasPtr tall = CreateCanvas(200, 200);
        ASSERT_NE(tall, nullptr);
        TextStyle style = Style(TextFlow::wordWrap);
        style.pixelSize = 15.0;
        DrawTextInBox(tall.get(), c.text, {0, 0, 200, 200}, style);
        const std::vector<int> tops = LineTops(CanvasImage(tall.get()));
        // Fatal, because the loop below indexes both lists together.
        ASSERT_EQ(tops.size(), c.pitches.size() + 1);
        // Capital letters only, so each band starts at the cap height of its line.
        const double line = static_cast<double>(tops.back() - tops.front()) /
                            std::accumulate(c.pitches.begin(), c.pitches.end(), 0);
        // The pitch is measured, since fonts differ. For pitches {2, 1}, tops 60 px apart give 20;
        // had the empty line collapsed, 40 px would give 13.3 and fail here.
        EXPECT_GT(line, 15.0);
        EXPECT_LT(line, 26.0);
        for (std::size_t i = 0; i + 1 < tops.size(); ++i) {
            EXPECT_NEAR(tops[i + 1] - tops[i], c.pitches[i] * line, 2.0) << "line " << i;
        }
    }
}

TEST_F(TextTest, ColourAndWeightAreApplied) {
    auto inkAmount = [](const Image* image) {
        long total = 0;
        for (uint32_t p : ReadPixels(image)) total += testing::Alpha(p);
        return total;
    };
    TextStyle regular = Style(TextFlow::singleLine);
    regular.argb = 0xFF20A040u;
    DrawTextInBox(canvas.get(), u"Percussion", {0, 0, 200, 40}, regular);
    bool sawTextColour = false;
    // An exact match is possible because the colour is opaque, so premultiplying leaves its
    // channels unchanged.
    for (uint32_t p : ReadPixels(Pixels())) sawTextColour |= p == 0xFF20A040u;
    EXPECT_TRUE(sawTextColour) << "fully covered pixels carry the colour";

    TextStyle bold = regular;
    bold.weight = 700;
    CanvasPtr heavy = CreateCanvas(200, 100);
    DrawTextInBox(heavy.get(), u"Percussion", {0, 0, 200, 40}, bold);
    EXPECT_GT(inkAmount(CanvasImage(heavy.get())), inkAmount(Pixels()) * 11 / 10);
}

TEST_F(TextTest, NarrowAndWideTextDrawAlike) {
    DrawTextInBox(canvas.get(), std::string_view("Tempo 120"), {0, 0, 200, 40}, Style(TextFlow::singleLine));
    CanvasPtr wide = CreateCanvas(200, 100);
    DrawTextInBox(wide.get(), u"Tempo 120", {0, 0, 200, 40}, Style(TextFlow::singleLine));
    // Exact pixels may be compared here: both drawings use the same font on the same machine, and
    // only the encoding of the text differs.
    EXPECT_EQ(ReadPixels(Pixels()), ReadPixels(CanvasImage(wide.get())));
}

TEST_F(TextTest, BrokenTextIsDrawnUpToTheFault) {
    // A lone surrogate becomes a replacement character; invalid UTF-8 ends the text.
    const std::u16string loneSurrogate{u'H', static_cast<char16_t>(0xD800), u'H'};
    EXPECT_FALSE(DrawAndFind(loneSurrogate, {0, 0, 200, 40}, Style(TextFlow::singleLine)).Empty());
    CanvasPtr narrow = CreateCanvas(200, 100);
    DrawTextInBox(narrow.get(), std::string_view("HH\xFF\xFEHH"), {0, 0, 200, 40}, Style(TextFlow::singleLine));
    const InkBox ink = FindInk(CanvasImage(narrow.get()));
    // An empty box has right at -1 and would pass the next check without any text drawn.
    ASSERT_FALSE(ink.Empty());
    EXPECT_LT(ink.right, 40) << "only the first two letters";
    // Empty text and a box without width have no result to check; the calls only have to return.
    DrawTextInBox(narrow.get(), u"", {0, 0, 10, 10}, Style(TextFlow::singleLine));
    DrawTextInBox(narrow.get(), u"H", {0, 0, 0, 10}, Style(TextFlow::singleLine));
}

}  // namespace
}  // namespace quillmark

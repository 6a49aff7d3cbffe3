// The constant panel description: every row as drawn by the art and hit by the mouse.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <set>
#include <string>

#include "panel/LayoutRoles.h"
#include "panel/LayoutTable.h"

namespace quillmark {
namespace {

// Works on its own copy of the text. The cast to unsigned char is required because tolower is
// undefined for negative values, which a plain char may hold.
std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Names have to differ even when case is ignored, because FindElementRow ignores it and could not
// tell such rows apart.
TEST(LayoutTable, RowsAreDistinctVisibleAndWellFormed) {
    // Other tests address rows by fixed numbers from 0 to 138, so the size is settled before
    // anything else.
    ASSERT_EQ(LayoutTable.size(), 139u);
    std::set<std::string> names;
    std::set<std::string> uids;
    for (const LayoutElement& e : LayoutTable) {
        SCOPED_TRACE(e.name);
        // insert reports false in second when the set already holds the name.
        EXPECT_TRUE(names.insert(Lower(e.name)).second) << "name repeats ignoring case";
        ASSERT_EQ(std::strlen(e.uid), 32u);
        for (const char* c = e.uid; *c != '\0'; ++c) {
            EXPECT_TRUE((*c >= '0' && *c <= '9') || (*c >= 'a' && *c <= 'f')) << e.uid;
        }
        // No lowering is needed here: the loop above already limits a uid to digits and lower case
        // a to f.
        EXPECT_TRUE(uids.insert(e.uid).second) << "uid repeats";
        EXPECT_STREQ(e.parent, "");
        EXPECT_TRUE(e.visible);
        const std::string type = e.type;
        EXPECT_TRUE(type == "Image" || type == "ImageToggleButton" || type == "Slider") << type;
        // Sizes have to be positive, but positions are left free: the cabinet in row 0 starts at y
        // = -30.
        EXPECT_GT(e.w, 0);
        EXPECT_GT(e.h, 0);
    }
}

// The extent is the cabinet's right and bottom edge measured from the origin, not its own size: 24
// + 7995 = 8019 and -30 + 5183 = 5153. Moving or resizing row 0 therefore changes the scale of the
// whole panel.
TEST(LayoutTable, DesignExtentIsTheBoundingSizeOfTheCabinet) {
    const DesignSize extent = DesignExtent();
    EXPECT_EQ(extent.width, 8019);
    EXPECT_EQ(extent.height, 5153);
}

// The expected content of one row. An empty imageOn stands for an element with a single picture.
// The texts are pointers, so they are compared with EXPECT_STREQ, by content and not by address.
struct RowCase {
    int row;
    const char* name;
    const char* key;
    const char* type;
    const char* imageOff;
    const char* imageOn;
    int32_t x, y, w, h;
};

// Samples the ends of each run of like rows, which pins the runs to their row numbers: keys in 3
// to 98, switches in 99 to 127, sliders in 128 to 133. Role checks rely on these numbers, so
// inserting a row in the middle breaks more than this test. Note that key and name can differ:
// sw_001 has the key SW_off_001.
TEST(LayoutTable, RowsMatchTheirDesign) {
    const RowCase cases[] = {
        {0, "mobile_001", "mobile_001", "Image", "mobile.PNG", "", 24, -30, 7995, 5183},
        {1, "pannello_frontale_001", "pannello_frontale_001", "Image", "pannello_frontale.png", "", 366, 676, 5904, 3472},
        {2, "pannello_sotto_001", "pannello_sotto_001", "Image", "pannello sotto.PNG", "", 369, 4212, 7325, 827},
        {3, "bottone_001", "bottone_off_001", "ImageToggleButton", "bottone_off.PNG", "bottone_on.PNG", 2553, 1130, 178, 184},
        {18, "bottone_016", "bottone_off_016", "ImageToggleButton", "bottone_off.PNG", "bottone_on.PNG", 2553 + 15 * 178, 1130, 178, 184},
        {19, "bottone_017", "bottone_off_017", "ImageToggleButton", "bottone_off.PNG", "bottone_on.PNG", 2550, 1599, 178, 184},
        {98, "bottone_096", "bottone_off_096", "ImageToggleButton", "bottone_off.PNG", "bottone_on.PNG", 2550 + 15 * 178, 3492, 178, 184},
        {99, "sw_001", "SW_off_001", "ImageToggleButton", "SW_off.PNG", "SW_on.PNG", 1745, 1154, 142, 142},
        {127, "sw_029", "SW_off_029", "ImageToggleButton", "SW_off.PNG", "SW_on.PNG", 5787, 1156, 142, 142},
        {128, "slider_001", "slider_001", "Slider", "slider.PNG", "", 727, 1148, 61, 159},
        {133, "slider_006", "slider_006", "Slider", "slider.PNG", "", 727, 3508, 61, 159},
        {134, "pw_001", "PW_off_001", "ImageToggleButton", "PW_off.PNG", "PW_on.PNG", 1480, 4439, 158, 366},
        {135, "bin_001", "BIN_off_001", "Image", "BIN_off.PNG", "", 3012, 4535, 166, 166},
        {136, "rotary_001", "rotary_001", "Image", "rotary.PNG", "", 1944, 4484, 284, 284},
        {137, "rotary_002", "rotary_002", "Image", "rotary.PNG", "", 2475, 4484, 284, 284},
        {138, "c_scheda_001", "c_scheda_001", "Image", "c_scheda.PNG", "", 6346, 602, 1246, 1580},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.row);
        const LayoutElement& e = LayoutTable[static_cast<std::size_t>(c.row)];
        EXPECT_STREQ(e.name, c.name);
        EXPECT_STREQ(e.key, c.key);
        EXPECT_STREQ(e.type, c.type);
        EXPECT_STREQ(e.imageOff, c.imageOff);
        EXPECT_STREQ(e.imageOn, c.imageOn);
        EXPECT_EQ(e.x, c.x);
        EXPECT_EQ(e.y, c.y);
        EXPECT_EQ(e.w, c.w);
        EXPECT_EQ(e.h, c.h);
    }
}

TEST(LayoutTable, StepKeysFormTheirGrid) {
    // Where each line's first key sits. The origins vary by a few pixels and the lines are not
    // evenly spaced, from 469 to 477 apart, so no single formula gives them.
    const int32_t origins[6][2] = {{2553, 1130}, {2550, 1599}, {2547, 2070}, {2550, 2547}, {2545, 3020}, {2550, 3492}};
    for (int n = 1; n <= 96; ++n) {
        // Keys count from 1 and start at row 3, hence 2 + n: key 96 is row 98.
        const LayoutElement& e = LayoutTable[static_cast<std::size_t>(2 + n)];
        SCOPED_TRACE(e.name);
        const int line = (n - 1) / 16;
        const int column = (n - 1) % 16;
        char name[16];
        std::snprintf(name, sizeof name, "bottone_%03d", n);
        EXPECT_STREQ(e.name, name);
        EXPECT_EQ(e.x, origins[line][0] + 178 * column);
        EXPECT_EQ(e.y, origins[line][1]);
    }
}

TEST(LayoutTable, SwitchesSitWhereThePanelShowsThem) {
    // Listed by place on the panel and not by number, which is why the rows are looked up by name
    // below. sw_014 and sw_015 nearly coincide; hit testing settles their overlap by taking the
    // later row.
    const struct {
        const char* name;
        int32_t x, y;
    } switches[] = {
        {"sw_001", 1745, 1154}, {"sw_002", 1745, 1627}, {"sw_003", 1745, 2098}, {"sw_004", 1745, 2570},
        {"sw_005", 1745, 3044}, {"sw_006", 1745, 3510}, {"sw_028", 2040, 1154}, {"sw_026", 2040, 1627},
        {"sw_024", 2040, 2098}, {"sw_022", 2040, 2570}, {"sw_020", 2040, 3044}, {"sw_017", 2040, 3510},
        {"sw_007", 3429, 4555}, {"sw_008", 3842, 4555}, {"sw_009", 4373, 4557}, {"sw_010", 4538, 4557},
        {"sw_011", 4715, 4557}, {"sw_012", 4897, 4557}, {"sw_013", 5074, 4557}, {"sw_014", 5260, 4563},
        {"sw_015", 5258, 4557}, {"sw_016", 5437, 4557}, {"sw_018", 5787, 845},  {"sw_029", 5787, 1156},
        {"sw_027", 5787, 1628}, {"sw_025", 5787, 2092}, {"sw_023", 5787, 2571}, {"sw_021", 5787, 3045},
        {"sw_019", 5787, 3517},
    };
    // Switch n is row 98 + n, from sw_001 in row 99 to sw_029 in row 127.
    for (int n = 1; n <= 29; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "sw_%03d", n);
        EXPECT_STREQ(LayoutTable[static_cast<std::size_t>(98 + n)].name, name) << "switches are in number order";
    }
    for (const auto& s : switches) {
        SCOPED_TRACE(s.name);
        const int row = FindElementRow(s.name);
        // A name that is not found gives -1, which would turn into a huge index in the casts
        // below. The assertion ends the test before that.
        ASSERT_GE(row, 99);
        ASSERT_LE(row, 127);
        EXPECT_EQ(LayoutTable[static_cast<std::size_t>(row)].x, s.x);
        EXPECT_EQ(LayoutTable[static_cast<std::size_t>(row)].y, s.y);
    }
    // One slider for each of the six lines, top to bottom, in rows 128 to 133.
    const int32_t sliderY[6] = {1148, 1621, 2094, 2562, 3034, 3508};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(LayoutTable[static_cast<std::size_t>(128 + i)].y, sliderY[i]);
}

// Both tables are compared entry by entry, so their order is fixed as well as their content.
TEST(LayoutTable, LengthAndLineClearTables) {
    const std::pair<const char*, int32_t> lengths[] = {{"sw_009", 5},  {"sw_010", 6},  {"sw_011", 9}, {"sw_012", 10},
                                                       {"sw_013", 12}, {"sw_015", 15}, {"sw_016", 16}};
    // Checked first so that the loop cannot read past the end of the expected list.
    ASSERT_EQ(LengthSwitchTable.size(), std::size(lengths));
    for (std::size_t i = 0; i < LengthSwitchTable.size(); ++i) {
        EXPECT_STREQ(LengthSwitchTable[i].name, lengths[i].first);
        EXPECT_EQ(LengthSwitchTable[i].steps, lengths[i].second);
    }
    const char* clears[] = {"sw_029", "sw_027", "sw_025", "sw_023", "sw_021", "sw_019"};
    ASSERT_EQ(LineClearTable.size(), std::size(clears));
    for (std::size_t i = 0; i < LineClearTable.size(); ++i) {
        EXPECT_STREQ(LineClearTable[i].name, clears[i]);
        EXPECT_EQ(LineClearTable[i].line, static_cast<int32_t>(i));
    }
}

}  // namespace
}  // namespace quillmark

// The bundle as hosts and the LV2 tools see it: valid Turtle against the LV2 schemas,
// the plugin and its ports listed, a DSP object that shows nothing but its entry point and
// needs no toolkit, and each object carrying only the embedded files it uses.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "panel/AssetDirectory.h"

namespace {

// Inspects the built bundle from outside, mostly by running command-line tools and searching what
// they print. Shell runs a command and returns its text and exit status in an Output, whose status
// stays -1 if the command could not be started. The last test runs no tool: it reads both shared
// objects as raw bytes and looks for pieces of the asset files in them. Paths come in as string
// macros, which are joined to the commands at compile time.
struct Output {
    std::string text;
    int status = -1;
};

// Error output is merged into the text, so a failed expectation can print the tool's own message.
// The status is what pclose returns, which is 0 only when the shell exited normally with code 0.
Output Shell(const std::string& command) {
    Output output;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return output;
    std::array<char, 4096> buffer;
    for (std::size_t n; (n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) output.text.append(buffer.data(), n);
    output.status = pclose(pipe);
    return output;
}

const std::string kBundle = std::string(PERCUSSOMATIC_LV2_PATH) + "/percussomatic.lv2";

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// GCC announces a sanitizer with the macros above, Clang through __has_feature. The second check
// is nested because a preprocessor without __has_feature could not parse the call in the same
// condition.
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

TEST(PluginBundle, TurtleValidatesAgainstTheLv2Schemas) {
    const Output out = Shell("sord_validate $(find -L " PERCUSSOMATIC_LV2_SCHEMAS " -name '*.ttl') " + kBundle + "/*.ttl");
    EXPECT_EQ(out.status, 0) << out.text;
    EXPECT_NE(out.text.find("Found 0 errors"), std::string::npos) << out.text;
}

TEST(PluginBundle, Lv2LsListsThePlugin) {
    // LV2_PATH is narrowed to the bundle's directory, so plugins installed on the machine stay out
    // of the list and the whole output can be compared.
    const Output out = Shell("LV2_PATH=" PERCUSSOMATIC_LV2_PATH " lv2ls");
    ASSERT_EQ(out.status, 0) << out.text;
    EXPECT_EQ(out.text, "https://percussomatic.example.org/lv2\n");
}

TEST(PluginBundle, Lv2InfoListsTheInstrumentWithItsPorts) {
    const Output out = Shell("LV2_PATH=" PERCUSSOMATIC_LV2_PATH ":" PERCUSSOMATIC_LV2_SCHEMAS
                           " lv2info https://percussomatic.example.org/lv2");
    ASSERT_EQ(out.status, 0) << out.text;
    // These are searched for in the whole output, in no particular order. The runs of spaces are
    // lv2info's column layout and must match it exactly.
    for (const char* expected : {"Class:             Instrument", "Has latency:       no", "atom#AtomPort",
                                 "Symbol:      events", "Symbol:      out_l", "Symbol:      out_r",
                                 "Symbol:      master", "Symbol:      line6", "Symbol:      effect",
                                 "Symbol:      preset", "Symbol:      return", "Symbol:      send12",
                                 "Symbol:      run", "Symbol:      tempo", "Symbol:      notify", "Symbol:      rolling_snare",
                                 "Symbol:      bass_drum", "state#interface",
                                 "ui#X11UI", "percussomatic_ui.so"}) {
        EXPECT_NE(out.text.find(expected), std::string::npos) << expected << "\n" << out.text;
    }
}

TEST(PluginBundle, TheDspObjectExportsOnlyItsEntryPointAndNeedsNoToolkit) {
    if (kSanitized) GTEST_SKIP() << "a sanitizer's object keeps what the shipped one leaves out";
    const Output symbols = Shell("nm -D --defined-only " PERCUSSOMATIC_DSP_OBJECT);
    ASSERT_EQ(symbols.status, 0) << symbols.text;
    std::string names;
    // Takes the last word of each line: "0000 T lv2_descriptor" adds "lv2_descriptor ". A last
    // line without a newline has end at npos; substr then stops at the end of the text, and at is
    // set to its size to finish the loop.
    for (std::size_t at = 0; at < symbols.text.size();) {
        const std::size_t end = symbols.text.find('\n', at);
        const std::string line = symbols.text.substr(at, end - at);
        names += line.substr(line.rfind(' ') + 1) + " ";
        at = end == std::string::npos ? symbols.text.size() : end + 1;
    }
    EXPECT_EQ(names, "lv2_descriptor ");
    const Output needed = Shell("readelf -d " PERCUSSOMATIC_DSP_OBJECT);
    ASSERT_EQ(needed.status, 0) << needed.text;
    // Finding a library that must be there shows that readelf did list the dependencies, so the
    // absences checked next mean something.
    EXPECT_NE(needed.text.find("libstdc++"), std::string::npos) << needed.text;
    for (const char* toolkit : {"gtk", "gdk", "glib", "X11"}) EXPECT_EQ(needed.text.find(toolkit), std::string::npos) << needed.text;
}

TEST(PluginBundle, TheUiObjectExportsOnlyItsEntryPointAndLinksNoGtk) {
    if (kSanitized) GTEST_SKIP() << "a sanitizer's object keeps what the shipped one leaves out";
    const Output symbols = Shell("nm -D --defined-only " PERCUSSOMATIC_UI_OBJECT " | awk '{print $3}'");
    ASSERT_EQ(symbols.status, 0) << symbols.text;
    EXPECT_EQ(symbols.text, "lv2ui_descriptor\n");
    const Output needed = Shell("readelf -d " PERCUSSOMATIC_UI_OBJECT);
    ASSERT_EQ(needed.status, 0) << needed.text;
    EXPECT_NE(needed.text.find("libX11"), std::string::npos) << needed.text;
    for (const char* toolkit : {"gtk", "gdk"}) EXPECT_EQ(needed.text.find(toolkit), std::string::npos) << needed.text;
}

// A file that cannot be read comes back as an empty string, so callers check the size before they
// search.
std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The DSP plays the instruments and draws nothing; the UI draws the panel and plays
// nothing: each object holds the bytes of those files alone (a stretch of each file past
// its header, where the sound or the picture's data has begun, looked for in the object).
TEST(PluginBundle, EachObjectEmbedsOnlyTheFilesItUses) {
    const std::string dsp = FileBytes(PERCUSSOMATIC_DSP_OBJECT);
    const std::string ui = FileBytes(PERCUSSOMATIC_UI_OBJECT);
    ASSERT_FALSE(dsp.empty());
    ASSERT_FALSE(ui.empty());
    int sounds = 0, pictures = 0;
    for (const quillmark::EmbeddedAsset& asset : quillmark::AssetDirectory) {
        const std::string name = asset.fileName;
        SCOPED_TRACE(name);
        const std::string bytes = FileBytes(std::filesystem::path(PERCUSSOMATIC_ASSET_DIR) / name);
        ASSERT_GE(bytes.size(), 1024u);
        // Bytes 768 to 1023, which is why the file must hold at least 1024.
        const std::string stretch = bytes.substr(1024 - 256, 256);
        // A uniform run, such as silence or padding, could turn up in either object by chance.
        // More than 64 of the 256 bytes must differ from the first for a match to count.
        ASSERT_GT(std::count_if(stretch.begin(), stretch.end(), [&](char c) { return c != stretch[0]; }), 64)
            << "not a stretch of the file's own";
        const bool sound = name.ends_with(".wav");
        const bool picture = name.ends_with(".PNG") || name.ends_with(".png");
        sounds += sound;
        pictures += picture;
        // Both directions are tested: a sound must be in the DSP object and missing from the UI
        // object, a picture the reverse. An asset of neither kind must be in neither.
        EXPECT_EQ(dsp.find(stretch) != std::string::npos, sound);
        EXPECT_EQ(ui.find(stretch) != std::string::npos, picture);
    }
    // The fixed totals catch an asset dropped from the directory or renamed to another extension,
    // which the loop alone would accept.
    EXPECT_EQ(sounds, 12);
    EXPECT_EQ(pictures, 16);
}

}  // namespace

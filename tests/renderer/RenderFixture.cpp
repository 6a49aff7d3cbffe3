/*
 * Sets up a headless window for each paint test and measures the colours a paint leaves on it.
 * SetUp loads the panel pictures for the first such test only, and a global test environment
 * releases them at the end of the program. Each Paint makes a fresh canvas, fills it with a marker
 * colour and paints the panel into it; the readers then work on that canvas until the next Paint.
 * The free functions reduce pixel regions to mean colours and differences, so tests can compare
 * looks rather than single pixels.
 */
#include "tests/renderer/RenderFixture.h"

#include <cstdlib>

#include "panel/ElementImages.h"
#include "panel/LayoutGeometry.h"
#include "panel/LayoutRoles.h"
#include "platform/headless/HeadlessWindow.h"
#include "ui/Renderer.h"

namespace quillmark::testing {

namespace {

// Shared by all fixtures in the process and set only once the load has returned.
bool realPicturesLoaded = false;

// Whatever pictures are left go at the end, before the leak checker looks.
class PanelPictures : public ::testing::Environment {
public:
    void TearDown() override { ReleaseElementImages(); }
};

// Registered during static initialisation, before any test runs. The test framework owns the
// environment and deletes it, so nothing here may.
[[maybe_unused]] ::testing::Environment* const kPictures = ::testing::AddGlobalTestEnvironment(new PanelPictures);

uint32_t Pack(double a, double r, double g, double b) {
    // Adding 0.5 before the cut rounds to the nearest value, so 127.5 becomes 128. Means of
    // channels stay within 0 to 255, so the mask loses nothing.
    auto channel = [](double v) { return static_cast<uint32_t>(v + 0.5) & 0xFFu; };
    return channel(a) << 24 | channel(r) << 16 | channel(g) << 8 | channel(b);
}

}  // namespace

int ColourDistance(uint32_t a, uint32_t b) {
    return std::abs(Alpha(a) - Alpha(b)) + std::abs(Red(a) - Red(b)) + std::abs(Green(a) - Green(b)) +
           std::abs(Blue(a) - Blue(b));
}

platform::PixelRect MiddleThird(const platform::PixelRect& r) {
    // Whole-number thirds leave the remainder in the middle: a width of 10 gives 3 to 7. Below 3
    // pixels the third is 0 and the full width is kept.
    const int32_t w = r.right - r.left;
    const int32_t h = r.bottom - r.top;
    return {r.left + w / 3, r.top + h / 3, r.right - w / 3, r.bottom - h / 3};
}

uint32_t MeanColour(const platform::Image* image, const platform::PixelRect& rect) {
    double a = 0, r = 0, g = 0, b = 0;
    int count = 0;
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) {
            const uint32_t p = platform::ReadPixel(image, x, y);
            a += Alpha(p);
            r += Red(p);
            g += Green(p);
            b += Blue(p);
            ++count;
        }
    }
    // An empty rectangle gives transparent black instead of a division by zero.
    if (count == 0) return 0;
    return Pack(a / count, r / count, g / count, b / count);
}

uint32_t MiddleColour(const platform::Image* image) {
    return MeanColour(image, MiddleThird({0, 0, platform::ImageWidth(image), platform::ImageHeight(image)}));
}

double RegionDifference(const platform::Image* a, const platform::PixelRect& ra, const platform::Image* b,
                        const platform::PixelRect& rb) {
    const int32_t w = ra.right - ra.left;
    const int32_t h = ra.bottom - ra.top;
    double sum = 0.0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Dividing by the four channels keeps the result between 0 and 255. Only the size of
            // ra is used; rb supplies just its corner.
            sum += ColourDistance(platform::ReadPixel(a, ra.left + x, ra.top + y),
                                  platform::ReadPixel(b, rb.left + x, rb.top + y)) / 4.0;
        }
    }
    return w > 0 && h > 0 ? sum / (static_cast<double>(w) * h) : 0.0;
}

void PanelRenderTest::SetUp() {
    if (!realPicturesLoaded) {
        // Must come before the load, which keeps the scenery at a size chosen for this screen.
        platform::headless::SetScreenSize(kPictureScreen);
        LoadElementImages();
        realPicturesLoaded = true;
    }
    ASSERT_EQ(ElementImages.size(), static_cast<std::size_t>(kLayoutRowCount));
    platform::headless::ResetHeadlessWindows();
    window_ = platform::headless::CreateHeadlessWindow(kClientSize);
}

void PanelRenderTest::TearDown() {
    target_.reset();
    platform::headless::ResetHeadlessWindows();
}

void PanelRenderTest::Paint() {
    // Asked anew each time, so a paint follows a test's change of the client size.
    const platform::PixelSize client = platform::ClientSize(window_);
    Paint({0, 0, client.width, client.height});
}

void PanelRenderTest::Paint(const platform::PixelRect& rect) {
    const platform::PixelSize client = platform::ClientSize(window_);
    // This frees the previous canvas, and image pointers taken from it end with it. A test that
    // needs the old paint moves target_ out first.
    target_ = platform::CreateCanvas(client.width, client.height);
    ASSERT_NE(target_, nullptr);
    platform::ClearCanvas(target_.get(), kUnpaintedArgb);
    PaintPanel(machine.ui, window_, rect, target_.get());
}

uint32_t PanelRenderTest::ElementMiddle(int row, int32_t extraX) const {
    return MeanColour(Window(), MiddleThird(ElementClientRect(window_, row, extraX)));
}

int PanelRenderTest::Row(const char* name) const {
    // An unknown name fails the test here under that name. The check cannot be a fatal one, since
    // those do not work in a function that returns a value.
    const int row = FindVisibleElementRow(name);
    EXPECT_GE(row, 0) << name;
    return row;
}

}  // namespace quillmark::testing

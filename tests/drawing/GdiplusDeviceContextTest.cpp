// What the Windows windows use of the drawing layer: a canvas over a device context, a
// picture copied onto one pixel for pixel, and a system icon made from a picture.

#include <gtest/gtest.h>

#include <vector>

#include "platform/win32/drawing/GdiplusCanvas.h"
#include "tests/drawing/TestPng.h"

namespace quillmark {
namespace {

// A 32-bit top-down DIB section selected into a memory device context.
class DeviceContextTest : public ::testing::Test {
protected:
    // A failed ASSERT here skips the test body but TearDown still runs, which is why TearDown
    // checks each handle for null.
    void SetUp() override {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = kSide;
        // A negative height puts the top row first in memory. With 32 bits per pixel the rows need
        // no padding, so At can index bits as y * kSide + x.
        info.bmiHeader.biHeight = -kSide;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        dc = CreateCompatibleDC(nullptr);
        ASSERT_NE(dc, nullptr);
        dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
        ASSERT_NE(dib, nullptr);
        previous = SelectObject(dc, dib);
    }
    void TearDown() override {
        // GDI will not delete a bitmap that is still selected into a device context, so the old
        // object goes back first.
        if (dc != nullptr) SelectObject(dc, previous);
        if (dib != nullptr) DeleteObject(dib);
        if (dc != nullptr) DeleteDC(dc);
    }
    uint32_t At(int x, int y) const {
        // GDI may batch its calls, so they are flushed before the DIB memory is read directly.
        GdiFlush();
        return bits[y * kSide + x] & 0x00FFFFFFu;  // a window's surface keeps no alpha
    }

    static constexpr int kSide = 16;
    HDC dc = nullptr;
    HBITMAP dib = nullptr;
    HGDIOBJ previous = nullptr;
    uint32_t* bits = nullptr;
};

TEST_F(DeviceContextTest, CanvasDrawsOntoTheContextWithItsTransformAndClip) {
    {
        // The inner scope destroys the canvas before At reads the pixels, so no check runs while
        // drawing is still in progress.
        platform::CanvasPtr canvas = platform::CanvasOnDeviceContext(dc);
        ASSERT_NE(canvas, nullptr);
        EXPECT_EQ(platform::CanvasImage(canvas.get()), nullptr) << "not a bitmap of its own";
        platform::Translate(canvas.get(), 8, 8);
        // The clip is given in translated coordinates: 0..3 becomes 8..11 on the surface. The fill
        // would reach 15, so 11 is the last red pixel and 13 stays black.
        platform::ClipToRect(canvas.get(), {0, 0, 4, 4});
        platform::FillRect(canvas.get(), {0, 0, 8, 8}, 0xFFFF0000u);
    }
    EXPECT_EQ(At(9, 9), 0xFF0000u);
    EXPECT_EQ(At(11, 11), 0xFF0000u);
    EXPECT_EQ(At(13, 13), 0u) << "clipped";
    EXPECT_EQ(At(2, 2), 0u) << "translated";
    EXPECT_EQ(platform::CanvasOnDeviceContext(nullptr), nullptr);
}

TEST_F(DeviceContextTest, ImageIsCopiedPixelForPixelAtItsPlace) {
    platform::CanvasPtr frame = platform::CreateCanvas(4, 3);
    platform::ClearCanvas(frame.get(), 0xFF102030u);
    platform::FillRect(frame.get(), {3, 2, 1, 1}, 0xFFC0FFEEu);
    // A 4 by 3 picture at (5, 6) covers columns 5 to 8 and rows 6 to 8, so its pixel (3, 2) lands
    // on (8, 8). The three zero checks touch the left, right and bottom neighbours.
    ASSERT_TRUE(platform::CopyImageToDeviceContext(dc, platform::CanvasImage(frame.get()), 5, 6));
    EXPECT_EQ(At(5, 6), 0x102030u);
    EXPECT_EQ(At(7, 7), 0x102030u);
    EXPECT_EQ(At(8, 8), 0xC0FFEEu) << "the last pixel of the last row";
    EXPECT_EQ(At(4, 6), 0u);
    EXPECT_EQ(At(9, 8), 0u);
    EXPECT_EQ(At(5, 9), 0u);
    EXPECT_FALSE(platform::CopyImageToDeviceContext(dc, nullptr, 0, 0));
    EXPECT_FALSE(platform::CopyImageToDeviceContext(nullptr, platform::CanvasImage(frame.get()), 0, 0));
}

TEST(GdiplusIcon, SystemIconHasTheRequestedSize) {
    const std::vector<uint8_t> png = testing::MakeSolidPng(64, 64, {255, 128, 0, 255});
    platform::IconPtr icon = platform::MakeIcon(png.data(), png.size(), 24, 24);
    ASSERT_NE(icon, nullptr);
    HICON handle = platform::IconHandle(icon.get());
    ASSERT_NE(handle, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(handle, &info));
    BITMAP colour{};
    ASSERT_NE(GetObjectW(info.hbmColor, sizeof colour, &colour), 0);
    EXPECT_EQ(colour.bmWidth, 24);
    EXPECT_EQ(colour.bmHeight, 24);
    // GetIconInfo creates both bitmaps for the caller, who has to delete them.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    EXPECT_EQ(platform::IconHandle(nullptr), nullptr);
}

}  // namespace
}  // namespace quillmark

/*
 * Shrinks 32-bit premultiplied pixels to half size and works out which rectangle to shrink next.
 * NextHalving handles only geometry: it picks a whole-pixel region and moves source into the
 * halved picture's coordinates, and HalvePixels then averages that region. The two can be repeated
 * until NextHalving returns false, each round taking its image size from the last output.
 */
#include "platform/common/HalvePixels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace quillmark::platform {

namespace {

// Mean of four premultiplied pixels, two channels at a time in 16-bit lanes.
inline uint32_t Mean4(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    constexpr uint32_t kLanes = 0x00FF00FFu;
    // Each 16-bit lane sums to at most 4 * 255 + 2 = 1022, so nothing carries into its neighbour.
    // The added 2 rounds to nearest: 1, 2, 2, 2 give (7 + 2) >> 2 = 2.
    const uint32_t redBlue = (a & kLanes) + (b & kLanes) + (c & kLanes) + (d & kLanes) + 0x00020002u;
    const uint32_t alphaGreen =
        ((a >> 8) & kLanes) + ((b >> 8) & kLanes) + ((c >> 8) & kLanes) + ((d >> 8) & kLanes) + 0x00020002u;
    return ((redBlue >> 2) & kLanes) | (((alphaGreen >> 2) & kLanes) << 8);
}

inline uint32_t Load(const unsigned char* row, int x) {
    uint32_t pixel;
    std::memcpy(&pixel, row + 4 * static_cast<std::size_t>(x), sizeof pixel);
    return pixel;
}

}  // namespace

void HalvePixels(const unsigned char* in, std::size_t inStride, int x, int y, int width, int height,
                 unsigned char* out, std::size_t outStride) {
    if (width < 1 || height < 1) return;
    const int outWidth = (width + 1) / 2;
    const int outHeight = (height + 1) / 2;
    const int lastY = y + height - 1;

    const int pairs = width / 2;  // output columns made of two source columns
    for (int oy = 0; oy < outHeight; ++oy) {
        const int y0 = y + 2 * oy;
        // With height 5 the third output row starts at the last source row, which then pairs with
        // itself instead of reading below the region.
        const int y1 = y0 + 1 <= lastY ? y0 + 1 : lastY;
        const unsigned char* row0 = in + static_cast<std::size_t>(y0) * inStride + 4 * static_cast<std::size_t>(x);
        const unsigned char* row1 = in + static_cast<std::size_t>(y1) * inStride + 4 * static_cast<std::size_t>(x);
        unsigned char* target = out + static_cast<std::size_t>(oy) * outStride;
        for (int ox = 0; ox < pairs; ++ox) {
            const uint32_t mean =
                Mean4(Load(row0, 2 * ox), Load(row0, 2 * ox + 1), Load(row1, 2 * ox), Load(row1, 2 * ox + 1));
            std::memcpy(target + 4 * static_cast<std::size_t>(ox), &mean, sizeof mean);
        }
        if (pairs < outWidth) {  // odd width: the last column pairs with itself
            const int last = width - 1;
            const uint32_t mean = Mean4(Load(row0, last), Load(row0, last), Load(row1, last), Load(row1, last));
            std::memcpy(target + 4 * static_cast<std::size_t>(pairs), &mean, sizeof mean);
        }
    }
}

bool NextHalving(DrawRect& source, double deviceWidth, double deviceHeight, int imageWidth, int imageHeight,
                 HalvingRegion& region) {
    // Negated comparisons refuse a NaN size as well.
    if (!(deviceWidth > 0.0) || !(deviceHeight > 0.0)) return false;
    if (!(source.width >= 2.0 * deviceWidth && source.height >= 2.0 * deviceHeight)) return false;
    // Rounding outwards keeps partly covered pixels: x = 3.5 and width 10 give left 3, right 14
    // and a region 11 wide, and source becomes x = 0.25, width 5.
    const int left = std::max(0, static_cast<int>(std::floor(source.x)));
    const int top = std::max(0, static_cast<int>(std::floor(source.y)));
    const int right = std::min(imageWidth, static_cast<int>(std::ceil(source.x + source.width)));
    const int bottom = std::min(imageHeight, static_cast<int>(std::ceil(source.y + source.height)));
    if (right - left < 2 || bottom - top < 2) return false;
    region = {left, top, right - left, bottom - top};
    source = {(source.x - left) / 2.0, (source.y - top) / 2.0, source.width / 2.0, source.height / 2.0};
    return true;
}

}  // namespace quillmark::platform

/*
 * Builds complete PNG files in memory from a list of pixels. MakePng lays out the filtered rows,
 * wraps them in a zlib stream and passes that to PutChunk, which adds length, type and checksum
 * around each chunk. MakeSolidPng goes through the same path with one repeated colour. The chunk
 * helpers can also be used alone to assemble unusual or damaged files. The functions share no
 * state and only append to the vector they are given.
 */
#pragma once
// PNG files written by the tests themselves, independent of the decoder under test: 8-bit
// RGBA or RGB, one stored (uncompressed) deflate block, filter 0 on every row.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quillmark::testing {

struct Rgba {
    uint8_t r, g, b, a;
};

// Passing an earlier result as crc continues the checksum, because the inversion on entry undoes
// the one on exit.
inline uint32_t Crc32(const uint8_t* data, std::size_t size, uint32_t crc = 0) {
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline void PutU32BigEndian(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// The length counts the data alone, while the checksum covers type and data, hence the joined
// copy. type needs exactly four characters and no terminator.
inline void PutChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
    PutU32BigEndian(out, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    PutU32BigEndian(out, Crc32(typed.data(), typed.size()));
}

// pixels: width × height, rows from the top. withAlpha false writes colour type 2.
inline std::vector<uint8_t> MakePng(int width, int height, const std::vector<Rgba>& pixels, bool withAlpha = true) {
    std::vector<uint8_t> raw;
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);  // filter: none
        for (int x = 0; x < width; ++x) {
            const Rgba& p = pixels[static_cast<std::size_t>(y) * width + x];
            raw.insert(raw.end(), {p.r, p.g, p.b});
            if (withAlpha) raw.push_back(p.a);
        }
    }

    std::vector<uint8_t> zlib{0x78, 0x01};
    std::size_t done = 0;
    do {
        // A stored block has a 16-bit length, so larger data is split: 70000 bytes become blocks
        // of 65535 and 4465.
        const std::size_t length = std::min<std::size_t>(raw.size() - done, 65535);
        const bool last = done + length == raw.size();
        zlib.push_back(last ? 1 : 0);
        zlib.push_back(static_cast<uint8_t>(length));
        zlib.push_back(static_cast<uint8_t>(length >> 8));
        // The complement of the length follows it, low byte first like the length itself.
        zlib.push_back(static_cast<uint8_t>(~length));
        zlib.push_back(static_cast<uint8_t>(~length >> 8));
        zlib.insert(zlib.end(), raw.begin() + done, raw.begin() + done + length);
        done += length;
    } while (done < raw.size());
    // Adler-32 of the uncompressed rows; unlike the block lengths it is stored high byte first.
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    PutU32BigEndian(zlib, (b << 16) | a);

    std::vector<uint8_t> header;
    PutU32BigEndian(header, static_cast<uint32_t>(width));
    PutU32BigEndian(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, static_cast<uint8_t>(withAlpha ? 6 : 2), 0, 0, 0});

    std::vector<uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", zlib);
    PutChunk(png, "IEND", {});
    return png;
}

inline std::vector<uint8_t> MakeSolidPng(int width, int height, Rgba colour) {
    return MakePng(width, height, std::vector<Rgba>(static_cast<std::size_t>(width) * height, colour));
}

}  // namespace quillmark::testing

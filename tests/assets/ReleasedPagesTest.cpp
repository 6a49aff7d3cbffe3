// Giving the embedded files' pages back: they leave the resident set, read back unchanged,
// and nothing beyond the pages wholly inside a range is touched.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include <memory>

#include "audio/Instruments.h"
#include "audio/SoundPart.h"
#include "panel/AssetDirectory.h"
#include "platform/Files.h"
#include "platform/Memory.h"

#if defined(__linux__)
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace quillmark {
namespace {

#if defined(__linux__)
std::uintptr_t PageSize() { return static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE)); }

// How many of the pages wholly inside [bytes, bytes + size) are resident in this process
// (bit 63 of /proc/self/pagemap), and how many there are.
std::pair<std::size_t, std::size_t> ResidentInnerPages(const void* bytes, std::size_t size) {
    const std::uintptr_t page = PageSize();
    const auto start = reinterpret_cast<std::uintptr_t>(bytes);
    const std::uintptr_t first = (start + page - 1) / page;
    const std::uintptr_t end = (start + size) / page;
    const int fd = open("/proc/self/pagemap", O_RDONLY);
    if (fd < 0) return {0, 0};
    std::size_t resident = 0;
    for (std::uintptr_t p = first; p < end; ++p) {
        uint64_t entry = 0;
        if (pread(fd, &entry, sizeof entry, static_cast<off_t>(p * sizeof entry)) == sizeof entry &&
            (entry >> 63) != 0) {
            ++resident;
        }
    }
    close(fd);
    return {resident, end > first ? end - first : 0};
}
#endif

// Reads every byte (volatile: the sum alone must not let the reads go).
uint64_t TouchAll(const EmbeddedAsset& asset) {
    uint64_t sum = 0;
    const volatile uint8_t* bytes = asset.bytes;
    for (int32_t i = 0; i < asset.size; ++i) sum += bytes[i];
    return sum;
}

TEST(ReleaseEmbeddedFilePages, EveryFileLeavesTheResidentSetAndReadsBackAsGenerated) {
    for (const EmbeddedAsset& asset : AssetDirectory) {
        if (asset.bytes != nullptr) TouchAll(asset);
    }
#if defined(__linux__)
    const EmbeddedAsset* biggest = FindAsset("cymbal_1.wav");
    ASSERT_NE(biggest, nullptr);
    const auto before = ResidentInnerPages(biggest->bytes, static_cast<std::size_t>(biggest->size));
    ASSERT_GT(before.second, 1000u);
    ASSERT_EQ(before.first, before.second) << "the file was just read whole";
#endif

    ReleaseEmbeddedFilePages();

#if defined(__linux__)
    // All of them before any is read again: a read maps the neighbouring pages as well.
    for (const EmbeddedAsset& asset : AssetDirectory) {
        if (asset.bytes == nullptr) continue;
        const auto after = ResidentInnerPages(asset.bytes, static_cast<std::size_t>(asset.size));
        EXPECT_EQ(after.first, 0u) << asset.fileName << ": " << after.first << " of " << after.second << " pages stay";
    }
#endif
    for (const EmbeddedAsset& asset : AssetDirectory) {
        if (asset.bytes == nullptr) continue;
        const platform::FileBytes file =
            platform::ReadWholeFile(std::string(PERCUSSOMATIC_ASSET_DIR) + "/" + asset.fileName, 64u << 20);
        ASSERT_EQ(file.status, platform::FileStatus::ok) << asset.fileName;
        ASSERT_EQ(file.bytes.size(), static_cast<std::size_t>(asset.size)) << asset.fileName;
        EXPECT_EQ(std::memcmp(file.bytes.data(), asset.bytes, file.bytes.size()), 0) << asset.fileName;
    }
}

#if defined(__linux__)
// The recordings are read once, at start-up: once decoded, none of their pages stays, even
// those that were resident before, and what was loaded plays as the bytes do.
TEST(LoadInstruments, TheRecordingsLeaveTheResidentSetOnceDecoded) {
    for (int number = 0; number < kInstrumentCount; ++number) {
        const EmbeddedAsset* asset = FindAsset(InstrumentFileName(number));
        ASSERT_NE(asset, nullptr);
        if (asset->size == 0) GTEST_SKIP() << asset->fileName << " is not generated in this build";
        TouchAll(*asset);
    }
    const auto sound = std::make_unique<SoundPart>();
    LoadInstruments(*sound);
    ASSERT_EQ(sound->audioEngine.SampleCount(), kInstrumentCount);
    for (int number = 0; number < kInstrumentCount; ++number) {
        const EmbeddedAsset* asset = FindAsset(InstrumentFileName(number));
        const auto after = ResidentInnerPages(asset->bytes, static_cast<std::size_t>(asset->size));
        ASSERT_GT(after.second, 10u) << asset->fileName;
        EXPECT_EQ(after.first, 0u) << asset->fileName << ": " << after.first << " of " << after.second << " pages stay";
    }
}
#endif

TEST(ReleaseFilePages, NothingHappensToAnEmptyOrNullRange) {
    const EmbeddedAsset* asset = FindAsset("hole.PNG");
    ASSERT_NE(asset, nullptr);
    const uint64_t sum = TouchAll(*asset);
    platform::ReleaseFilePages(nullptr, 4096);
    platform::ReleaseFilePages(asset->bytes, 0);
    EXPECT_EQ(TouchAll(*asset), sum);
}

#if defined(__linux__)
// Anonymous memory shows what was released: a released page reads back as zeros. Only the
// page wholly inside the range may go; the two it starts and ends in keep their bytes.
TEST(ReleaseFilePages, ReleasesOnlyPagesWhollyInsideTheRange) {
    const std::uintptr_t page = PageSize();
    void* mapped = mmap(nullptr, 3 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    auto* bytes = static_cast<uint8_t*>(mapped);
    std::memset(bytes, 0x5A, 3 * page);

    platform::ReleaseFilePages(bytes + 1, 3 * page - 2);

    for (std::uintptr_t i = 0; i < 3 * page; ++i) {
        const uint8_t expected = i >= page && i < 2 * page ? 0 : 0x5A;
        if (bytes[i] != expected) {
            ADD_FAILURE() << "byte " << i << " is " << int{bytes[i]} << ", expected " << int{expected};
            break;
        }
    }
    munmap(mapped, 3 * page);
}
#endif

}  // namespace
}  // namespace quillmark

#include "panel/ElementImages.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string_view>
#include <system_error>
#include <thread>

#include "panel/AssetDirectory.h"
#include "panel/LayoutTable.h"
#include "panel/Scenery.h"

namespace quillmark {

std::vector<ElementImagePair> ElementImages;

namespace {

// The lamp's lit picture is not named in its row.
constexpr char kBeatLampLitImage[] = "BIN_onPNG.PNG";

// The big plates dominate the time; more workers than pictures of that kind gain nothing.
constexpr unsigned kMaxDecodeWorkers = 4;

// One file, decoded once for every row that names it.
struct Picture {
    std::string_view name;
    bool reducible = true;     // only scenery rows show it
    platform::PixelSize keep;  // the largest size any of them is shown at
    int64_t pixels = 0;        // decoded size: what the decode costs
    SharedImage image;
};

// Width x height from a PNG's header; 0 for anything that does not start like a PNG.
int64_t PngPixels(std::string_view name) {
    const EmbeddedAsset* asset = FindAsset(name);
    if (asset == nullptr || asset->bytes == nullptr || asset->size < 24) return 0;
    const uint8_t* p = asset->bytes;
    if (std::memcmp(p + 12, "IHDR", 4) != 0) return 0;
    auto be32 = [](const uint8_t* q) {
        return static_cast<int64_t>(q[0]) << 24 | static_cast<int64_t>(q[1]) << 16 | static_cast<int64_t>(q[2]) << 8 |
               static_cast<int64_t>(q[3]);
    };
    return be32(p + 16) * be32(p + 20);
}

// The picture list's entry for name, added when new. A row that is not scenery (a control,
// or any lit picture) needs the picture at its full size.
int Use(std::vector<Picture>& pictures, std::string_view name, platform::PixelSize scenerySize) {
    auto it = std::find_if(pictures.begin(), pictures.end(), [&](const Picture& p) { return p.name == name; });
    if (it == pictures.end()) {
        pictures.push_back(Picture{name, true, {}, PngPixels(name), nullptr});
        it = pictures.end() - 1;
    }
    if (scenerySize.width < 1 || scenerySize.height < 1) {
        it->reducible = false;
    } else {
        it->keep = {std::max(it->keep.width, scenerySize.width), std::max(it->keep.height, scenerySize.height)};
    }
    return static_cast<int>(it - pictures.begin());
}

// Runs on a worker: the full-size decode is dropped as soon as its reduction exists.
void Decode(Picture& picture) {
    try {
        SharedImage image = LoadEmbeddedImage(picture.name);
        if (picture.reducible) image = ReduceToCover(std::move(image), picture.keep.width, picture.keep.height);
        picture.image = std::move(image);
    } catch (const std::exception&) {
        picture.image = nullptr;  // out of memory: that picture stays missing, like a failed decode
    }
}

// Decodes every picture, the biggest first, on a few threads; this thread is one of them.
void DecodeAll(std::vector<Picture>& pictures) {
    std::vector<Picture*> order;
    for (Picture& p : pictures) order.push_back(&p);
    std::stable_sort(order.begin(), order.end(), [](const Picture* a, const Picture* b) { return a->pixels > b->pixels; });

    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < order.size(); i = next++) Decode(*order[i]);
    };
    const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
    const std::size_t helpers = std::min<std::size_t>({cores, kMaxDecodeWorkers, order.size()}) - 1;
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < helpers; ++t) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // fewer helpers; this thread still decodes whatever is left
        }
    }
    work();
    for (std::thread& t : threads) t.join();
}

}  // namespace

void ReleaseElementImages() {
    for (ElementImagePair& pair : ElementImages) {
        pair.lit.reset();
        pair.normal.reset();
    }
    ElementImages.clear();
}

void LoadElementImages() {
    ReleaseElementImages();
    ElementImages.resize(kLayoutRowCount);

    struct RowPictures {
        int normal = -1;
        int lit = -1;
    };
    std::vector<RowPictures> uses(kLayoutRowCount);
    std::vector<Picture> pictures;
    for (int row = 0; row < kLayoutRowCount; ++row) {
        const LayoutElement& e = LayoutTable[static_cast<std::size_t>(row)];
        if (!e.visible) continue;
        RowPictures& use = uses[static_cast<std::size_t>(row)];
        use.normal = Use(pictures, e.imageOff, LargestScenerySize(row));
        if (std::strcmp(e.type, "ImageToggleButton") == 0 && e.imageOn[0] != '\0') {
            use.lit = Use(pictures, e.imageOn, {});
        } else if (std::strcmp(e.name, "bin_001") == 0 || std::strcmp(e.imageOff, "BIN_off.PNG") == 0) {
            use.lit = Use(pictures, kBeatLampLitImage, {});
        }
    }

    DecodeAll(pictures);

    for (int row = 0; row < kLayoutRowCount; ++row) {
        const RowPictures& use = uses[static_cast<std::size_t>(row)];
        ElementImagePair& pair = ElementImages[static_cast<std::size_t>(row)];
        if (use.normal >= 0) pair.normal = pictures[static_cast<std::size_t>(use.normal)].image;
        if (use.lit >= 0) pair.lit = pictures[static_cast<std::size_t>(use.lit)].image;
    }
}

}  // namespace quillmark

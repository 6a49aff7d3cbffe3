// Decoding the pictures the program needs at start: every panel element's pair and the
// three card pictures. Run with --benchmark_repetitions=N for a median.

#include <benchmark/benchmark.h>

#include "panel/AssetDirectory.h"
#include "panel/ElementImages.h"
#include "panel/Scenery.h"

namespace {

constexpr const char* kCardPictures[] = {"pounch.PNG", "hole.PNG", "c_scheda.PNG"};

bool PicturesAreEmbedded() {
    for (const char* name : {"mobile.PNG", "pannello_frontale.png", "pannello sotto.PNG", "pounch.PNG"}) {
        const quillmark::EmbeddedAsset* row = quillmark::FindAsset(name);
        if (row == nullptr || row->size == 0) return false;
    }
    return true;
}

void BM_StartupPictures(benchmark::State& state) {
    if (!PicturesAreEmbedded()) {
        state.SkipWithError("the panel pictures are not generated in this build");
        return;
    }
    for (auto _ : state) {
        quillmark::LoadElementImages();
        quillmark::platform::ImagePtr card[3];
        for (int i = 0; i < 3; ++i) card[i] = quillmark::LoadEmbeddedImage(kCardPictures[i]);
        benchmark::DoNotOptimize(card);
        state.PauseTiming();
        quillmark::ReleaseElementImages();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartupPictures)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(5);

// The element pictures alone: every distinct file decoded once, side by side, the scenery
// reduced to what this screen can show.
void BM_ElementImages(benchmark::State& state) {
    if (!PicturesAreEmbedded()) {
        state.SkipWithError("the panel pictures are not generated in this build");
        return;
    }
    for (auto _ : state) {
        quillmark::LoadElementImages();
        state.PauseTiming();
        quillmark::ReleaseElementImages();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ElementImages)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(5);

// The cabinet's reduction to the largest window of the screen, once it is decoded.
void BM_ReduceCabinet(benchmark::State& state) {
    const quillmark::SharedImage cabinet = quillmark::LoadEmbeddedImage("mobile.PNG");
    if (cabinet == nullptr) {
        state.SkipWithError("picture not generated in this build");
        return;
    }
    const quillmark::platform::PixelSize keep = quillmark::LargestScenerySize(0);
    for (auto _ : state) benchmark::DoNotOptimize(quillmark::ReduceToCover(cabinet, keep.width, keep.height).get());
}
BENCHMARK(BM_ReduceCabinet)->Unit(benchmark::kMillisecond)->UseRealTime();

// The three big plates alone, to see where the start-up time goes.
void BM_DecodeOnePicture(benchmark::State& state, const char* name) {
    const quillmark::EmbeddedAsset* row = quillmark::FindAsset(name);
    if (row == nullptr || row->size == 0) {
        state.SkipWithError("picture not generated in this build");
        return;
    }
    for (auto _ : state) {
        quillmark::platform::ImagePtr image = quillmark::LoadEmbeddedImage(name);
        benchmark::DoNotOptimize(image.get());
    }
}
BENCHMARK_CAPTURE(BM_DecodeOnePicture, cabinet, "mobile.PNG")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_DecodeOnePicture, front, "pannello_frontale.png")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_DecodeOnePicture, lower, "pannello sotto.PNG")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// generate_instruments OUTDIR [--levels]: writes the twelve instrument WAV files into
// OUTDIR; --levels also prints how each was levelled.
// Every file is rendered on its own thread; the bytes do not depend on the scheduling.

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "assets/instruments/Instruments.h"
#include "assets/instruments/WavFile.h"

using namespace quillmark::instruments;

// Renders each recipe in a worker that encodes and writes its own file, then joins them all and
// reports from the main thread. Workers share the two result vectors but touch only slot k, so
// they need no lock and reports come out in recipe order. Exit status is 2 for bad arguments, 1
// for a folder or write failure.
int main(int argc, char** argv) {
    const bool printLevels = argc == 3 && std::string(argv[2]) == "--levels";
    if (argc != 2 && !printLevels) {
        std::fprintf(stderr, "usage: generate_instruments OUTDIR [--levels]\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    // An existing folder is no error, so reruns work.
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "generate_instruments: cannot create %s\n", folder.string().c_str());
        return 1;
    }

    // Not vector<bool>, whose packed flags would make neighbouring workers write the same word.
    std::vector<char> written(kInstrumentRecipes.size(), 0);
    std::vector<std::string> levels(kInstrumentRecipes.size());
    std::vector<std::thread> workers;
    for (std::size_t k = 0; k < kInstrumentRecipes.size(); ++k) {
        // k is copied because the loop goes on changing it; the references stay valid until the
        // join.
        workers.emplace_back([&, k] {
            const InstrumentRecipe& recipe = kInstrumentRecipes[k];
            const RenderedInstrument rendered = RenderInstrument(recipe);
            written[k] = WriteFileReplacing((folder / recipe.fileName).string(),
                                            EncodeWav24Stereo(rendered.interleaved, kFileRate));
            char line[160];
            std::snprintf(line, sizeof line, "%-18s raw %7.2f LUFS  target %6.1f  gain %+7.2f dB%s\n",
                          recipe.fileName, rendered.loudnessBefore, recipe.loudness, rendered.gainDb,
                          rendered.peakLimited ? "  (peak ceiling)" : "");
            levels[k] = line;
        });
    }
    // Results may be read only after this.
    for (std::thread& worker : workers) worker.join();

    if (printLevels) {
        for (const std::string& line : levels) std::fputs(line.c_str(), stdout);
    }
    int status = 0;
    for (std::size_t k = 0; k < kInstrumentRecipes.size(); ++k) {
        // One failure doesn't hide others: each unwritten file is named.
        if (!written[k]) {
            std::fprintf(stderr, "generate_instruments: cannot write %s\n",
                         (folder / kInstrumentRecipes[k].fileName).string().c_str());
            status = 1;
        }
    }
    return status;
}

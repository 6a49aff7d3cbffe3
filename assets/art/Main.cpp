// generate_art OUTDIR [--threads N] [--timings]
// Draws every panel picture, the card pictures and the icon into OUTDIR, which must exist.
// The bytes depend on nothing but this program: fixed seeds, no clock, no thread-dependent
// order.

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "assets/art/Parallel.h"
#include "assets/art/Pictures.h"
#include "assets/art/Text.h"

namespace {

// Written beside its final name and renamed over it, so an interrupted run never leaves a
// half-written picture under the real name.
bool WriteFileReplacing(const std::string& path, const std::vector<uint8_t>& bytes) {
    const std::string temp = path + ".tmp";
    std::FILE* out = std::fopen(temp.c_str(), "wb");
    if (out == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    const bool closed = std::fclose(out) == 0;
    if (!written || !closed || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

int Usage() {
    std::fprintf(stderr, "usage: generate_art OUTDIR [--threads N] [--timings]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace quillmark::art;
    if (argc < 2) return Usage();
    const std::string outDir = argv[1];
    int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    bool timings = false;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--threads" && i + 1 < argc) {
            threads = std::atoi(argv[++i]);
            if (threads < 1) return Usage();
        } else if (arg == "--timings") {
            timings = true;
        } else {
            return Usage();
        }
    }
    struct stat folder {};
    if (stat(outDir.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) {
        std::fprintf(stderr, "generate_art: %s is not a folder\n", outDir.c_str());
        return 1;
    }

    SetThreadBudget(threads);
    PrepareFonts();
    const std::vector<PictureFile>& files = PictureFiles();
    const auto start = std::chrono::steady_clock::now();
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    auto worker = [&] {
        for (size_t i = next++; i < files.size(); i = next++) {
            const auto t0 = std::chrono::steady_clock::now();
            std::vector<uint8_t> bytes;
            try {
                bytes = files[i].make();
            } catch (const std::exception& error) {
                // A panel element the art needs is missing from the layout table.
                std::fprintf(stderr, "generate_art: %s: %s\n", files[i].fileName, error.what());
            }
            const std::string path = outDir + "/" + files[i].fileName;
            const bool ok = !bytes.empty() && WriteFileReplacing(path, bytes);
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            if (!ok) {
                failed = true;
                std::fprintf(stderr, "generate_art: cannot make %s\n", path.c_str());
            } else if (timings) {
                std::printf("%-24s %9zu bytes %7.3f s\n", files[i].fileName, bytes.size(), seconds);
            }
        }
    };
    std::vector<std::thread> pool;
    const int jobThreads = std::min<int>(threads, static_cast<int>(files.size()));
    for (int i = 1; i < jobThreads; ++i) pool.emplace_back(worker);
    worker();
    for (std::thread& t : pool) t.join();
    if (timings) {
        std::printf("total %.3f s on %d threads\n",
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), threads);
    }
    return failed ? 1 : 0;
}

// percussomatic-render: plays a punch card offline into a WAV file.
// Every failure is one line on standard error, with no output file left: exit status 2 for
// bad arguments and cards, 1 when the output cannot be written.

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "DemoCard.h"
#include "OfflineRender.h"
#include "OutputFile.h"
#include "ProgressLine.h"
#include "RenderArguments.h"
#include "WavFile.h"
#include "audio/AudioEngine.h"
#include "cards/CardBank.h"
#include "cards/CardFile.h"
#include "platform/Files.h"

namespace {

using namespace quillmark;

constexpr int kBadInput = 2;
constexpr int kWriteFailed = 1;

int Fail(const std::string& message, int status = kBadInput) {
    std::fprintf(stderr, "percussomatic-render: %s\n", message.c_str());
    return status;
}

bool StandardErrorIsATerminal() {
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#else
    return ::isatty(STDERR_FILENO) == 1;
#endif
}

// Hands the blocks on to the file and keeps the progress line up to date.
class ProgressSink : public render::SampleSink {
public:
    ProgressSink(render::SampleSink& out, render::ProgressLine& line) : out_(out), line_(line) {}
    bool Take(std::span<const int16_t> interleaved) override {
        framesDone_ += interleaved.size() / 2;
        // The clock is read every 64 blocks (0.7 s of sound, a few milliseconds' work).
        if (++blocks_ % 64 == 0) {
            const std::string text = line_.At(framesDone_, render::ProgressLine::Clock::now());
            if (!text.empty()) std::fputs(text.c_str(), stderr);
        }
        return out_.Take(interleaved);
    }

private:
    render::SampleSink& out_;
    render::ProgressLine& line_;
    uint64_t framesDone_ = 0;
    uint64_t blocks_ = 0;
};

const char* Reason(platform::FileStatus status) {
    switch (status) {
    case platform::FileStatus::ok: return "no error";
    case platform::FileStatus::notFound: return "no such file or folder";
    case platform::FileStatus::notAFile: return "not a regular file";
    case platform::FileStatus::tooLarge: return "too large for a card file";
    case platform::FileStatus::accessDenied: return "permission denied";
    case platform::FileStatus::ioError: return "input/output error";
    }
    // Reached only by a value outside the enumerators above; with no default case, a compiler can
    // warn when a new one is added.
    return "unknown error";
}

}  // namespace

int main(int argc, char** argv) {
    const render::ParsedArguments parsed =
        render::ParseRenderArguments(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    if (!parsed.ok) return Fail(parsed.error + " (try --help)");
    const render::RenderRequest& request = parsed.request;
    if (request.help) {
        std::fputs(render::RenderUsage(), stdout);
        return 0;
    }

    // The card goes into a bank slot the way start-up reads one.
    constexpr std::size_t kSlot = 0;
    CardBank cardBank;
    if (request.cardPath.empty()) {
        auto demo = ParseCardFile(render::kDemoCardText);
        if (!demo) return Fail("the built-in demo card does not read");
        cardBank.slots[kSlot] = std::move(*demo);
    } else {
        const platform::FileBytes file = platform::ReadWholeFile(request.cardPath, kCardFileReadLimit);
        if (file.status != platform::FileStatus::ok) {
            return Fail("cannot read card '" + request.cardPath + "': " + Reason(file.status));
        }
        if (!ReadCardFile(cardBank, kSlot, request.cardPath)) {
            return Fail("'" + request.cardPath + "' is not a valid card file");
        }
    }

    // On the heap: the engine's voices and accumulators are large.
    const auto machine = std::make_unique<render::RenderMachine>();
    render::InsertCard(*machine, cardBank.slots[kSlot]);
    // A bar lasts as long as the card's tempo makes it: known once the card is in.
    const render::RenderLength length = render::RenderFrames(request, kOutputRate, render::RunFramesPerStep(*machine));
    if (!length.ok) return Fail(length.error);

    // Opened before any lengthy work, so an output that cannot be written is told at once.
    render::OutputFile file;
    render::WavWriter writer(file, kOutputRate);
    const auto cannotWrite = [&](const char* newline) {
        return Fail(newline + ("cannot write '" + request.outputPath + "': " + file.Reason()), kWriteFailed);
    };
    if (!file.Create(request.outputPath) || !writer.Start()) return cannotWrite("");

    // Only what the card can sound is decoded: the others cost time and memory for nothing.
    if (!render::LoadInstrumentsInUse(*machine, render::InstrumentsInUse(*machine))) {
        return Fail("the built-in instruments could not be decoded");
    }
    render::PressRun(*machine);

    const uint64_t frames = length.frames;
    render::ProgressLine progress(frames, kOutputRate, render::ProgressLine::Clock::now());
    ProgressSink withProgress(writer, progress);
    const bool terminal = StandardErrorIsATerminal();
    const bool rendered = render::RenderRunningMachine(*machine, frames, terminal ? static_cast<render::SampleSink&>(withProgress)
                                                                                  : static_cast<render::SampleSink&>(writer));
    if (!rendered || !writer.Finish() || !file.Commit()) return cannotWrite(progress.Shown() ? "\n" : "");
    std::fputs(progress.End().c_str(), stderr);
    return 0;
}

// percussomatic-render: plays a punch card offline into a WAV file.
// Every failure is one line on standard error and exit status 2, with no output file left.

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "DemoCard.h"
#include "OfflineRender.h"
#include "RenderArguments.h"
#include "WavFile.h"
#include "audio/AudioEngine.h"
#include "audio/Instruments.h"
#include "cards/CardBank.h"
#include "cards/CardFile.h"
#include "platform/Files.h"

namespace {

using namespace quillmark;

constexpr int kFailure = 2;

int Fail(const std::string& message) {
    std::fprintf(stderr, "percussomatic-render: %s\n", message.c_str());
    return kFailure;
}

const char* Reason(platform::FileStatus status) {
    switch (status) {
    case platform::FileStatus::ok: return "no error";
    case platform::FileStatus::notFound: return "no such file or folder";
    case platform::FileStatus::notAFile: return "not a regular file";
    case platform::FileStatus::tooLarge: return "too large for a card file";
    case platform::FileStatus::accessDenied: return "permission denied";
    case platform::FileStatus::ioError: return "input/output error";
    }
    return "unknown error";
}

bool AllInstrumentsLoaded(const LineSamples& lineSamples) {
    for (const auto& line : lineSamples) {
        if (line[kSideA] < 0 || line[kSideB] < 0) return false;
    }
    return true;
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
    LoadInstruments(machine->sound);
    if (!AllInstrumentsLoaded(machine->sound.LineSampleTable)) {
        return Fail("the built-in instruments could not be decoded");
    }

    render::StartMachineWithCard(*machine, cardBank.slots[kSlot]);
    const auto frames = static_cast<uint64_t>(std::ceil(request.seconds * kOutputRate));
    const std::vector<int16_t> samples = render::RenderRunningMachine(*machine, frames);

    const platform::FileStatus written =
        platform::WriteFileReplacing(request.outputPath, render::EncodeWav16Stereo(samples, kOutputRate));
    if (written != platform::FileStatus::ok) {
        return Fail("cannot write '" + request.outputPath + "': " + Reason(written));
    }
    return 0;
}

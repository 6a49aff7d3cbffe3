/*
 * Turns the argument list into a checked request, and later the request into a number of frames.
 * Parsing goes once from left to right and stops at the first mistake, whose message is returned
 * in place of a request. The length is worked out separately, because whole bars depend on a tempo
 * the arguments do not hold; a bar count that parsed well can therefore still be refused there.
 */
#include "RenderArguments.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace quillmark::render {
namespace {

ParsedArguments Refuse(std::string error) {
    ParsedArguments parsed;
    parsed.error = std::move(error);
    return parsed;
}

// The whole text must be a plain decimal number; "8s" or "1e400" are refused.
bool ParseSeconds(const std::string& text, double& seconds) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, seconds, std::chars_format::general);
    // from_chars also reads "inf" and "nan" as numbers, so the finite test is needed besides the
    // check that no text is left over.
    return error == std::errc() && stop == end && std::isfinite(seconds);
}

// Digits only: "+4", "4.0" and "4 " are refused.
bool ParseBars(const std::string& text, uint64_t& bars) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, bars);
    // Zero has to fail here, because bars == 0 in the request means that seconds sets the length.
    return error == std::errc() && stop == end && bars >= 1 && bars <= kMaxBars;
}

}  // namespace

const char* RenderUsage() {
    return "usage: percussomatic-render [--card FILE] [--seconds S | --bars N] OUT.wav\n"
           "Renders S seconds (default 8, at most 22369) of the card FILE, or of the built-in\n"
           "demo card, as a 48 kHz 16-bit stereo WAV file. --bars renders exactly N bars of\n"
           "16 steps at the card's tempo, whatever its length, to loop seamlessly: N a whole\n"
           "number from 1, as many as fit in 22369 seconds. On a terminal, a render that\n"
           "takes more than a second shows its progress.\n"
           "Exit status: 0 done; 1 the output could not be written (nothing is left under its\n"
           "name); 2 bad arguments, an unreadable card or a card that is not valid.\n";
}

ParsedArguments ParseRenderArguments(const std::vector<std::string>& arguments) {
    ParsedArguments parsed;
    RenderRequest& request = parsed.request;
    bool cardGiven = false;
    bool secondsGiven = false;
    bool barsGiven = false;
    bool outputGiven = false;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Help ends the parsing at once, so later arguments are not looked at, but a mistake
        // before it has already been refused.
        if (!optionsEnded && (argument == "--help" || argument == "-h")) {
            request.help = true;
            parsed.ok = true;
            return parsed;
        }
        if (!optionsEnded && (argument == "--card" || argument == "--seconds" || argument == "--bars")) {
            if (i + 1 >= arguments.size()) return Refuse(argument + " needs a value");
            // The next argument is the value whatever it looks like: "--card --help" names a card
            // file called "--help". Advancing i keeps the loop from reading it again.
            const std::string& value = arguments[++i];
            if (argument == "--card") {
                if (cardGiven) return Refuse("--card given twice");
                if (value.empty()) return Refuse("--card needs a file name");
                cardGiven = true;
                request.cardPath = value;
            } else if (argument == "--bars") {
                if (barsGiven) return Refuse("--bars given twice");
                // The other option's branch makes the same test, so the clash is found in either
                // order.
                if (secondsGiven) return Refuse("--bars and --seconds cannot both be given");
                barsGiven = true;
                if (!ParseBars(value, request.bars)) {
                    return Refuse("--bars must be a whole number from 1 to 22369, not '" + value + "'");
                }
            } else {
                if (secondsGiven) return Refuse("--seconds given twice");
                if (barsGiven) return Refuse("--bars and --seconds cannot both be given");
                secondsGiven = true;
                if (!ParseSeconds(value, request.seconds) || !(request.seconds > 0.0) ||
                    request.seconds > kMaxSeconds) {
                    return Refuse("--seconds must be a number above 0 and at most 22369, not '" + value + "'");
                }
            }
            continue;
        }
        // Only the first "--" ends the options; what follows is a file name even with a leading
        // dash, as in "-- -x.wav".
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            continue;
        }
        // A lone "-" is let through by the size test and becomes an ordinary output name.
        if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
            return Refuse("unknown option '" + argument + "'");
        }
        if (outputGiven) return Refuse("only one output file, not also '" + argument + "'");
        if (argument.empty()) return Refuse("the output file name is empty");
        outputGiven = true;
        request.outputPath = argument;
    }
    if (!outputGiven) return Refuse("no output file given");
    parsed.ok = true;
    return parsed;
}

RenderLength RenderFrames(const RenderRequest& request, uint32_t rate, double framesPerStep) {
    RenderLength length;
    if (request.bars == 0) {
        length.ok = true;
        // Rounding up gives any time above zero at least one frame: 0.00001 s at 48000 is 0.48, so
        // 1.
        length.frames = static_cast<uint64_t>(std::ceil(request.seconds * rate));
        return length;
    }
    // Rounded as the grid rounds a step's frame: the file ends on the frame the step after
    // the last bar would sound on.
    const double steps = static_cast<double>(request.bars * kStepsPerBar);
    // The total is rounded once, so no error builds up from step to step. At 48000 and 130 BPM a
    // step is about 5538.46 frames and one bar 88615; sixteen steps rounded singly would give
    // 88608.
    length.frames = static_cast<uint64_t>(std::floor(steps * framesPerStep + 0.5));
    const auto limit = static_cast<uint64_t>(kMaxSeconds) * rate;
    // At 120 BPM a bar lasts two seconds, so 11184 bars fit and 11185 are refused.
    if (length.frames > limit) {
        char text[160];
        // Four steps make a beat, so 6000 frames a step at 48000 prints as 120 BPM. The seconds
        // are rounded up so that a length just over the limit does not print as the limit itself.
        std::snprintf(text, sizeof text,
                      "--bars %llu at the card's %.6g BPM is %.0f seconds, more than the 22369 a WAV file holds",
                      static_cast<unsigned long long>(request.bars), static_cast<double>(rate) * 60.0 / (4.0 * framesPerStep),
                      std::ceil(static_cast<double>(length.frames) / rate));
        length.error = text;
        return length;
    }
    length.ok = true;
    return length;
}

}  // namespace quillmark::render

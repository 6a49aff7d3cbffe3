#include "RenderArguments.h"

#include <charconv>
#include <cmath>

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
    return error == std::errc() && stop == end && std::isfinite(seconds);
}

}  // namespace

const char* RenderUsage() {
    return "usage: percussomatic-render [--card FILE] [--seconds S] OUT.wav\n"
           "Renders S seconds (default 8, at most 22369) of the card FILE, or of the built-in\n"
           "demo card, as a 48 kHz 16-bit stereo WAV file. On a terminal, a render that takes\n"
           "more than a second shows its progress.\n"
           "Exit status: 0 done; 1 the output could not be written (nothing is left under its\n"
           "name); 2 bad arguments, an unreadable card or a card that is not valid.\n";
}

ParsedArguments ParseRenderArguments(const std::vector<std::string>& arguments) {
    ParsedArguments parsed;
    RenderRequest& request = parsed.request;
    bool cardGiven = false;
    bool secondsGiven = false;
    bool outputGiven = false;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (!optionsEnded && (argument == "--help" || argument == "-h")) {
            request.help = true;
            parsed.ok = true;
            return parsed;
        }
        if (!optionsEnded && (argument == "--card" || argument == "--seconds")) {
            if (i + 1 >= arguments.size()) return Refuse(argument + " needs a value");
            const std::string& value = arguments[++i];
            if (argument == "--card") {
                if (cardGiven) return Refuse("--card given twice");
                if (value.empty()) return Refuse("--card needs a file name");
                cardGiven = true;
                request.cardPath = value;
            } else {
                if (secondsGiven) return Refuse("--seconds given twice");
                secondsGiven = true;
                if (!ParseSeconds(value, request.seconds) || !(request.seconds > 0.0) ||
                    request.seconds > kMaxSeconds) {
                    return Refuse("--seconds must be a number above 0 and at most 22369, not '" + value + "'");
                }
            }
            continue;
        }
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            continue;
        }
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

}  // namespace quillmark::render

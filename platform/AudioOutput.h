#pragma once
// The audio output stream as the portable code sees it: one stream on the system's default
// output device, signed 16-bit, two interleaved channels, pulled by the platform. The device
// calls a fill function on its own thread whenever it wants more sound; the caller decides
// what goes in. Nothing here throws: every failure comes back as an AudioOutputStatus.
//
// Life of a stream: OpenAudioOutput (opened, silent, no calls yet) → StartAudioOutput (fill
// calls begin) → CloseAudioOutput (stopped; once it returns, fill is never called again).
// All four functions belong to one thread (the GUI thread); only fill runs elsewhere.

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillmark::platform {

// Each platform defines AudioOutputDevice as it likes; nullptr means "no stream".
struct AudioOutputDevice;
using AudioOutputHandle = AudioOutputDevice*;

enum class AudioOutputStatus {
    ok,
    noDevice,       // no sound server and no sound card offers an output
    formatRefused,  // a device exists but will not play this rate and format
    serverGone,     // the sound server went away (while opening, or later while playing)
};

inline constexpr uint32_t kAudioOutputChannels = 2;

struct AudioOutputRequest {
    uint32_t sampleRate = 48000;
    // Frames per device period and periods queued. Devices that set these themselves (a
    // JACK server decides its own period) ignore them; the actual period comes back.
    uint32_t periodFrames = 512;
    uint32_t bufferCount = 4;
    // How the stream is named where the sound server shows names (the JACK client name).
    std::string_view clientName = "Percussomatic";
};

// A MIDI message that reached the stream's own MIDI input (a sound server that carries MIDI
// beside the audio, as JACK does), on its frame of the period being filled.
struct PeriodMidiMessage {
    uint32_t frame = 0;  // below the period's frame count
    uint8_t size = 0;    // 1 to 3
    std::array<uint8_t, 3> bytes{};
};

// Room for the MIDI messages the fill sends out in one period, each on its frame, where the
// stream's client carries MIDI out beside the audio. Full room refuses (and counts) the rest.
struct PeriodMidiOut {
    std::array<PeriodMidiMessage, 256> messages{};
    uint32_t count = 0;
    uint32_t refused = 0;
    bool Add(const PeriodMidiMessage& message) {
        if (count == messages.size()) {
            ++refused;
            return false;
        }
        messages[count++] = message;
        return true;
    }
};

// The transport a sound server shares between its clients (JACK's), as it stood at the
// period's first frame.
struct TransportPosition {
    bool rolling = false;
    uint64_t frame = 0;         // the transport's own frame counter
    bool hasBeats = false;      // a timebase master gives the fields below
    double beatsPerMinute = 0.0;
    double beatsPerBar = 4.0;
    int32_t bar = 1;            // from 1
    int32_t beat = 1;           // from 1
    int32_t tick = 0;
    double ticksPerBeat = 1920.0;
    double barStartTick = 0.0;
};

// One period as the device asks for it. out has room for 2 * frames values of interleaved
// stereo. calledAt is the steady-clock time of the device's request, read as early in the
// callback as the platform allows (the headless device gives its simulated, exact time).
// midiIn holds the messages of this period in frame order (empty where MIDI comes another
// way); midiOut, where not null, takes the messages to send in this period; transport,
// where not null, is the server's shared transport. monoOut, where not empty, holds one
// buffer of `frames` floats for each mono output the stream carries now
// (SetAudioOutputMonoOutputs), in the order they were named: the fill writes every frame of
// each, at the main pair's scale (a 16-bit value v plays as v / 32768).
struct AudioPeriod {
    int16_t* out = nullptr;
    uint32_t frames = 0;
    std::chrono::steady_clock::time_point calledAt{};
    std::span<const PeriodMidiMessage> midiIn;
    PeriodMidiOut* midiOut = nullptr;
    const TransportPosition* transport = nullptr;
    std::span<float* const> monoOut;
};

// Fills one period. Runs on the platform's audio thread, once per period, with whatever frame
// count the device asks for.
using AudioFillFunction = void (*)(void* context, const AudioPeriod& period);

struct AudioOutputOpened {
    AudioOutputStatus status = AudioOutputStatus::noDevice;
    AudioOutputHandle device = nullptr;  // set only when status is ok
    uint32_t periodFrames = 0;           // the device's own period, in frames
};

// Opens the default output for the request without starting it.
AudioOutputOpened OpenAudioOutput(const AudioOutputRequest& request, AudioFillFunction fill,
                                  void* context);
// Starts the fill calls. On failure the stream stays open and silent; close it as usual.
AudioOutputStatus StartAudioOutput(AudioOutputHandle device);
// Stops and closes the stream and frees the handle. Waits for a fill call in progress to
// return; none begins afterwards. Does nothing for nullptr.
void CloseAudioOutput(AudioOutputHandle device);

// The device's period in frames; 0 for nullptr.
uint32_t AudioOutputPeriodFrames(AudioOutputHandle device);
// ok while the stream plays (or waits to be started); serverGone once it stopped by itself.
AudioOutputStatus AudioOutputHealth(AudioOutputHandle device);
// Which sound system carries the stream ("jack", "pulse", "alsa", "headless"); empty for nullptr.
std::string_view AudioOutputSystemName(AudioOutputHandle device);

// Whether the stream's client shares a sound server's transport (JACK's); false for nullptr.
bool AudioOutputSharesTransport(AudioOutputHandle device);
// Makes the stream's client the master of the server's shared transport's tempo and bar,
// beat and tick (the beats from the transport's frame 0 at *beatsPerMinute, four to a bar),
// or gives that up. beatsPerMinute is read on the server's thread and must outlive the
// mastership (closing the stream gives it up). True when the stream is master now; false
// where the stream shares no transport (not JACK) or the server refused.
bool SetAudioOutputTimebaseMaster(AudioOutputHandle device, bool master, const std::atomic<double>* beatsPerMinute);

// Whether the stream's client carries a MIDI out beside the audio (JACK's midi_out), which
// then takes the fill's messages on their frames; false for nullptr.
bool AudioOutputCarriesMidiOut(AudioOutputHandle device);
// The full name the sound server knows the stream's own MIDI out by, where its client
// carries one beside the audio: JACK's "Percussomatic:midi_out", or "Percussomatic-01:midi_out"
// when another client had the name first; empty elsewhere and for nullptr.
std::string AudioOutputMidiOutName(AudioOutputHandle device);
// Where the stream's own MIDI out can go, where its client carries one beside the audio
// (JACK's midi_out): the MIDI inputs of the server's other clients, by their full names;
// empty elsewhere and for nullptr.
std::vector<std::string> AudioOutputMidiDestinations(AudioOutputHandle device);
// Makes destination the MIDI out's one destination, replacing any other; an empty
// destination leaves it unconnected. False when refused (no MIDI out, no such port).
bool ConnectAudioOutputMidi(AudioOutputHandle device, std::string_view destination);

// The most mono outputs a stream carries beside its main pair.
inline constexpr std::size_t kMaxAudioMonoOutputs = 16;
// Gives the stream's client one mono output per name (JACK ports of its own, left for the
// user to connect), replacing those it had; no names takes them all away. The fill is handed
// their buffers from the next period on; once this returns with fewer, none of the old ones
// is handed any more. False, with none carried, where the client cannot carry them (not
// JACK), a name is refused, or more than kMaxAudioMonoOutputs are asked for. GUI thread.
bool SetAudioOutputMonoOutputs(AudioOutputHandle device, std::span<const std::string_view> names);

}  // namespace quillmark::platform

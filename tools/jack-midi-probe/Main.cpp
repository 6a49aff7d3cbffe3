// A JACK MIDI peer for the end-to-end tests. On one client, so everything shares JACK's
// frame clock:
//   --send               an output port "pm-midi-probe:out" (the receiver connects to it);
//                        each stdin line of hex bytes ("b0 15 7f") goes out at the next
//                        period, answered "sent FRAME"
//   --listen SRC LOG     an input port connected from SRC; every event heard is printed as
//                        "heard FRAME hex bytes" and written to LOG at the end the same way
//   --record SECS WAV    records what feeds system:playback_1 and _2 (up to SECS seconds)
//                        and writes it as 32-bit float WAV at the end; "record-start FRAME"
//                        (JACK's frame time of its first frame) at once, and at the end
//                        "transport-rolled AT FRAME LAST-AT LAST-FRAME": the recorded frame
//                        at which the shared transport was first and last seen rolling and
//                        its frame there (none if it never rolled while recording)
// Any mode: a stdin line "transport" is answered "transport STATE FRAME BBT" with the shared
// transport as this client reads it now: STATE stopped, rolling or starting, BBT "none" while
// no timebase master gives bar, beat and tick, else "BAR|BEAT|TICK BPM".
// "ready" is printed once the ports are connected. Ends on "quit", end of input or SIGTERM.

#include <jack/jack.h>
#include <jack/midiport.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Set by the signal handler and by the main loop, which tests it on each pass.
std::atomic<bool> quit{false};

struct Message {
    std::vector<uint8_t> bytes;
};

// Fixed size, so the callback can store an event without allocating; events over three bytes are
// left out.
struct Heard {
    jack_nframes_t frame;
    uint8_t size;
    uint8_t bytes[3];
};

struct Probe {
    jack_client_t* client = nullptr;
    jack_port_t* midiOut = nullptr;
    jack_port_t* midiIn = nullptr;
    jack_port_t* audioIn[2] = {nullptr, nullptr};

    std::mutex queueMutex;  // the process callback only try-locks it
    std::vector<Message> queue;
    std::atomic<uint64_t> sentCount{0};
    std::atomic<jack_nframes_t> lastSentFrame{0};

    std::vector<Heard> heard;  // sized up front; the callback never allocates
    std::atomic<std::size_t> heardCount{0};

    std::vector<float> recorded;  // interleaved stereo, sized up front
    std::atomic<std::size_t> recordedFrames{0};
    std::atomic<bool> recording{false};
    std::atomic<int64_t> recordStart{-1};
    // The first and the last recorded cycle the transport rolled in: the recording's index of
    // its first frame, and the transport's frame there.
    int64_t rolledAt[2] = {-1, -1};
    int64_t rolledFrame[2] = {-1, -1};
};

Probe probe;

int Process(jack_nframes_t frames, void*) {
    const jack_nframes_t base = jack_last_frame_time(probe.client);
    if (probe.midiOut != nullptr) {
        void* out = jack_port_get_buffer(probe.midiOut, frames);
        jack_midi_clear_buffer(out);
        std::unique_lock lock(probe.queueMutex, std::try_to_lock);
        if (lock.owns_lock() && !probe.queue.empty()) {
            for (const Message& m : probe.queue) jack_midi_event_write(out, 0, m.bytes.data(), m.bytes.size());
            probe.lastSentFrame = base;
            probe.sentCount += probe.queue.size();
            probe.queue.clear();
        }
    }
    if (probe.midiIn != nullptr) {
        void* in = jack_port_get_buffer(probe.midiIn, frames);
        const jack_nframes_t count = jack_midi_get_event_count(in);
        for (jack_nframes_t i = 0; i < count; ++i) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, in, i) != 0) continue;
            const std::size_t at = probe.heardCount;
            if (at >= probe.heard.size() || event.size > 3) continue;
            Heard& h = probe.heard[at];
            h.frame = base + event.time;
            h.size = static_cast<uint8_t>(event.size);
            std::memcpy(h.bytes, event.buffer, event.size);
            probe.heardCount = at + 1;
        }
    }
    if (probe.recording) {
        // Placed by frame time, not appended: a cycle the server skipped (an overrun on a
        // loaded machine) stays a gap of silence, so frames keep their times.
        const auto* left = static_cast<const float*>(jack_port_get_buffer(probe.audioIn[0], frames));
        const auto* right = static_cast<const float*>(jack_port_get_buffer(probe.audioIn[1], frames));
        if (probe.recordStart < 0) probe.recordStart = base;
        const std::size_t capacity = probe.recorded.size() / 2;
        const std::size_t at = static_cast<jack_nframes_t>(base - static_cast<jack_nframes_t>(probe.recordStart));
        for (std::size_t i = 0; i < frames && at + i < capacity; ++i) {
            probe.recorded[2 * (at + i)] = left[i];
            probe.recorded[2 * (at + i) + 1] = right[i];
        }
        if (at < capacity) probe.recordedFrames = std::min<std::size_t>(capacity, at + frames);
        jack_position_t position;
        if (jack_transport_query(probe.client, &position) == JackTransportRolling) {
            for (int which = probe.rolledAt[0] < 0 ? 0 : 1; which < 2; ++which) {
                probe.rolledAt[which] = static_cast<int64_t>(at);
                probe.rolledFrame[which] = position.frame;
            }
        }
    }
    return 0;
}

// Does no more than set the flag, since little else is allowed in a signal handler; the main loop
// does the closing down.
void Stop(int) { quit = true; }

void PrintHeard(FILE* to, const Heard& h) {
    std::fprintf(to, "heard %u", h.frame);
    for (int b = 0; b < h.size; ++b) std::fprintf(to, " %02x", h.bytes[b]);
    std::fprintf(to, "\n");
}

void PrintTransport() {
    jack_position_t position;
    const jack_transport_state_t state = jack_transport_query(probe.client, &position);
    const char* name = state == JackTransportStopped ? "stopped" : state == JackTransportRolling ? "rolling" : "starting";
    std::printf("transport %s %u", name, position.frame);
    if ((position.valid & JackPositionBBT) != 0) {
        std::printf(" %d|%d|%d %.6f\n", position.bar, position.beat, position.tick, position.beats_per_minute);
    } else {
        std::printf(" none\n");
    }
    std::fflush(stdout);
}

// Reads hex bytes separated by spaces. One bad token, such as "100" or "zz", empties the whole
// result, so a message is never sent in part; a blank line gives the same empty result.
std::vector<uint8_t> ParseHex(const std::string& line) {
    std::vector<uint8_t> bytes;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        if (i >= line.size()) break;
        char* end = nullptr;
        const unsigned long value = std::strtoul(line.c_str() + i, &end, 16);
        if (end == line.c_str() + i || value > 0xFF) return {};
        bytes.push_back(static_cast<uint8_t>(value));
        i = static_cast<std::size_t>(end - line.c_str());
    }
    return bytes;
}

// Every port that feeds the named input port.
std::vector<std::string> Sources(const char* port) {
    std::vector<std::string> names;
    jack_port_t* target = jack_port_by_name(probe.client, port);
    // An unknown port looks like one without connections; main reports both the same way.
    if (target == nullptr) return names;
    if (const char** connected = jack_port_get_all_connections(probe.client, target)) {
        for (const char** p = connected; *p != nullptr; ++p) names.emplace_back(*p);
        // The list belongs to the caller and is released with jack_free; the names were copied
        // before.
        jack_free(connected);
    }
    return names;
}

// Needs the client still open for the sample rate, and the callback stopped so the count and
// samples hold still. Numbers go out in host byte order, which is WAV's order on little-endian
// machines.
bool WriteWav(const char* path) {
    FILE* f = std::fopen(path, "wb");
    if (f == nullptr) return false;
    const uint32_t rate = jack_get_sample_rate(probe.client);
    // Covers the frames reached, not the whole buffer, so stopping early gives a shorter file.
    const uint32_t dataBytes = static_cast<uint32_t>(probe.recordedFrames * 2 * sizeof(float));
    auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
    std::fwrite("RIFF", 1, 4, f);
    u32(36 + dataBytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(3);  // IEEE float
    u16(2);
    u32(rate);
    // Bytes per second: two channels of four bytes, 384000 at 48 kHz.
    u32(rate * 8);
    u16(8);
    u16(32);
    std::fwrite("data", 1, 4, f);
    u32(dataBytes);
    std::fwrite(probe.recorded.data(), sizeof(float), probe.recordedFrames * 2, f);
    return std::fclose(f) == 0;
}

// Closes the client if it was opened and returns 1, so main can report and leave in one statement.
int Fail(const char* what) {
    std::fprintf(stderr, "jack-midi-probe: %s\n", what);
    if (probe.client != nullptr) jack_client_close(probe.client);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    bool send = false;
    const char* listenTo = nullptr;
    const char* listenLog = nullptr;
    const char* recordPath = nullptr;
    double recordSeconds = 0.0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--send") {
            send = true;
        } else if (arg == "--listen" && i + 2 < argc) {
            listenTo = argv[++i];
            listenLog = argv[++i];
        } else if (arg == "--record" && i + 2 < argc) {
            recordSeconds = std::atof(argv[++i]);
            recordPath = argv[++i];
        } else {
            std::fprintf(stderr, "usage: %s [--send] [--listen SRC LOG] [--record SECONDS WAV]\n", argv[0]);
            return 2;
        }
    }
    std::signal(SIGTERM, Stop);
    std::signal(SIGINT, Stop);

    probe.client = jack_client_open("pm-midi-probe", JackNoStartServer, nullptr);
    if (probe.client == nullptr) return Fail("no JACK server");
    const jack_nframes_t rate = jack_get_sample_rate(probe.client);
    probe.heard.resize(1u << 20);
    if (recordPath != nullptr) probe.recorded.resize(static_cast<std::size_t>(recordSeconds * rate) * 2);
    if (send) probe.midiOut = jack_port_register(probe.client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    if (listenTo != nullptr) probe.midiIn = jack_port_register(probe.client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    std::vector<std::string> feeds[2];
    if (recordPath != nullptr) {
        for (int c = 0; c < 2; ++c) {
            const std::string name = "rec_" + std::to_string(c + 1);
            probe.audioIn[c] = jack_port_register(probe.client, name.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
            feeds[c] = Sources(c == 0 ? "system:playback_1" : "system:playback_2");
            if (feeds[c].empty()) return Fail("nothing plays into system:playback");
        }
    }
    jack_set_process_callback(probe.client, Process, nullptr);
    if (jack_activate(probe.client) != 0) return Fail("cannot activate");
    if (listenTo != nullptr && jack_connect(probe.client, listenTo, jack_port_name(probe.midiIn)) != 0) {
        return Fail("cannot connect the input");
    }
    for (int c = 0; c < 2 && recordPath != nullptr; ++c) {
        for (const std::string& feed : feeds[c]) jack_connect(probe.client, feed.c_str(), jack_port_name(probe.audioIn[c]));
    }
    probe.recording = recordPath != nullptr;
    std::printf("ready\n");
    std::fflush(stdout);

    bool startTold = false;
    std::size_t told = 0;
    std::string line;
    while (!quit) {
        if (!startTold && probe.recordStart >= 0) {
            std::printf("record-start %lld\n", static_cast<long long>(probe.recordStart.load()));
            startTold = true;
        }
        for (const std::size_t heard = probe.heardCount; told < heard; ++told) PrintHeard(stdout, probe.heard[told]);
        std::fflush(stdout);
        pollfd input{STDIN_FILENO, POLLIN, 0};
        if (poll(&input, 1, 20) <= 0) continue;
        char buffer[256];
        const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) break;
        line.append(buffer, static_cast<std::size_t>(got));
        std::size_t end;
        while ((end = line.find('\n')) != std::string::npos) {
            const std::string command = line.substr(0, end);
            line.erase(0, end + 1);
            if (command == "quit") quit = true;
            if (command == "transport") {
                PrintTransport();
                continue;
            }
            const std::vector<uint8_t> bytes = ParseHex(command);
            if (quit || bytes.empty() || probe.midiOut == nullptr) continue;
            const uint64_t target = probe.sentCount + 1;
            {
                const std::lock_guard lock(probe.queueMutex);
                probe.queue.push_back({bytes});
            }
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            while (probe.sentCount < target && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            std::printf(probe.sentCount >= target ? "sent %u\n" : "not-sent %u\n", probe.lastSentFrame.load());
            std::fflush(stdout);
        }
    }
    jack_deactivate(probe.client);
    if (recordPath != nullptr && probe.rolledAt[0] >= 0) {
        std::printf("transport-rolled %lld %lld %lld %lld\n", static_cast<long long>(probe.rolledAt[0]),
                    static_cast<long long>(probe.rolledFrame[0]), static_cast<long long>(probe.rolledAt[1]),
                    static_cast<long long>(probe.rolledFrame[1]));
        std::fflush(stdout);
    }
    if (listenLog != nullptr) {
        if (FILE* log = std::fopen(listenLog, "w")) {
            for (std::size_t i = 0; i < probe.heardCount; ++i) PrintHeard(log, probe.heard[i]);
            std::fclose(log);
        }
    }
    const bool written = recordPath == nullptr || WriteWav(recordPath);
    jack_client_close(probe.client);
    return written ? 0 : 1;
}

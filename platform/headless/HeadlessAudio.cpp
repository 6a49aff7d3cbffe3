// Headless audio output: devices are records, and sound moves only when a test pulls it.
// One mutex guards the records and is held across each fill call, so a close waits for a
// pull in progress and no pull reaches a closed device, as a real server's thread behaves.
#include "platform/headless/HeadlessAudio.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <mutex>
#include <string>
#include <utility>

namespace quillmark::platform {

// The handle that callers hold points straight at this record. OpenAudioOutput allocates it,
// State().open lists it while it lives, and CloseAudioOutput unlists and deletes it, after which
// the handle must not be used. Capability flags are copied in at opening, so changing the set-up
// later leaves an open device as it was.
struct AudioOutputDevice {
    AudioFillFunction fill = nullptr;
    void* context = nullptr;
    uint32_t periodFrames = 0;
    std::string clientName;
    uint32_t sampleRate = 48000;
    bool started = false;
    bool dropped = false;
    std::chrono::steady_clock::time_point startTime{};
    // Frames handed out so far. It is the clock of the device: PullLocked derives both the
    // period's time stamp and the frame of a sent MIDI message from it.
    uint64_t pulledFrames = 0;
    std::vector<PeriodMidiMessage> periodMidi;  // handed to the next pull
    bool sharesTransport = false;
    std::optional<TransportPosition> transport;  // handed to the next pull
    // Borrowed, not copied: the tempo is loaded anew at each question, so the atomic must outlive
    // the mastership.
    const std::atomic<double>* masterTempo = nullptr;  // set while timebase master
    bool carriesMidiOut = false;
    std::vector<headless::SentMidiMessage> sentMidi;
    uint32_t refusedMidi = 0;
    std::string midiConnection;
    bool carriesMono = false;
    std::vector<std::string> monoNames;
    // Kept the same length as monoNames, since PullLocked sizes its buffers by the names and
    // indexes this by the same number.
    std::vector<std::vector<float>> monoWritten;  // one per name
};

namespace {

// Set-up values that the next open or start reads, together with the counts and the list of open
// devices. Everything here is read and written under the mutex.
struct HeadlessAudioState {
    std::mutex mutex;
    uint32_t periodFrames = 512;
    AudioOutputStatus openResult = AudioOutputStatus::ok;
    AudioOutputStatus startResult = AudioOutputStatus::ok;
    std::function<void()> closeHook;
    bool startTimeSet = false;
    bool sharesTransport = false;
    bool midiOut = false;
    bool mono = false;
    std::vector<std::string> midiDestinations;
    std::chrono::steady_clock::time_point startTime{};
    headless::HeadlessAudioRecord record;
    std::vector<AudioOutputDevice*> open;  // in opening order; the last is the test's
};

// Call with the lock held. A dropped device stays current until it is closed, so an older device
// behind it does not take its place.
AudioOutputDevice* Current(HeadlessAudioState& s) { return s.open.empty() ? nullptr : s.open.back(); }

// Compares pointers without reading through the handle, so the question comes before any look at
// the device's fields. Call with the lock held.
bool IsOpen(HeadlessAudioState& s, AudioOutputHandle device) {
    return device != nullptr && std::find(s.open.begin(), s.open.end(), device) != s.open.end();
}

// Never destroyed: an engine closing its output during static destruction still finds it.
HeadlessAudioState& State() {
    // Initialisation of a local static is thread-safe, so the first callers may race here although
    // the mutex does not exist yet.
    static auto* state = new HeadlessAudioState;
    return *state;
}

}  // namespace

// Records the request, then either refuses or makes a device from the present set-up. The answer
// carries the period length because the server side picks it, not the request.
AudioOutputOpened OpenAudioOutput(const AudioOutputRequest& request, AudioFillFunction fill,
                                  void* context) {
    HeadlessAudioState& s = State();
    std::lock_guard lock(s.mutex);
    // Stored before the refusal check, so a test can also inspect a request that was turned down.
    s.record.lastRequest = request;
    s.record.lastRequest.clientName = {};  // the caller's text need not outlive the call
    if (s.openResult != AudioOutputStatus::ok || fill == nullptr) {
        ++s.record.refusedOpens;
        // A null fill is refused even when opens are set to succeed; it answers noDevice, so a
        // refusal does not come back as ok.
        return {s.openResult == AudioOutputStatus::ok ? AudioOutputStatus::noDevice : s.openResult,
                nullptr, 0};
    }
    auto* device = new AudioOutputDevice;
    device->fill = fill;
    device->context = context;
    device->periodFrames = s.periodFrames;
    // As a JACK server names a second client of a name taken: "-01", "-02" …
    device->clientName = std::string(request.clientName);
    // The new device is not listed yet and so cannot clash with itself. Each try starts from the
    // requested name: with "A" and "A-01" open, a third "A" becomes "A-02", not "A-01-02". From
    // the tenth try the zero is left out, giving "-10". Closing a device frees its name.
    for (int n = 1; std::any_of(s.open.begin(), s.open.end(),
                                [&](const AudioOutputDevice* d) { return d->clientName == device->clientName; });
         ++n) {
        device->clientName = std::string(request.clientName) + (n < 10 ? "-0" : "-") + std::to_string(n);
    }
    // Zero means no preference. PullLocked divides by this rate, so it must not stay zero.
    device->sampleRate = request.sampleRate > 0 ? request.sampleRate : 48000;
    device->sharesTransport = s.sharesTransport;
    device->carriesMidiOut = s.midiOut;
    device->carriesMono = s.mono;
    s.open.push_back(device);
    ++s.record.opens;
    ++s.record.openDevices;
    s.record.mostOpenDevices = std::max(s.record.mostOpenDevices, s.record.openDevices);
    return {AudioOutputStatus::ok, device, device->periodFrames};
}

// A start set to fail leaves the device open but unstarted, so pulls from it give nothing and the
// caller still has to close it.
AudioOutputStatus StartAudioOutput(AudioOutputHandle device) {
    if (device == nullptr) return AudioOutputStatus::noDevice;
    HeadlessAudioState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.startResult != AudioOutputStatus::ok) return s.startResult;
    device->started = true;
    device->startTime = s.startTimeSet ? s.startTime : std::chrono::steady_clock::now();
    ++s.record.starts;
    return AudioOutputStatus::ok;
}

// Works in two locked steps with the hook between them. A null handle returns first and leaves the
// hook waiting for a real close.
void CloseAudioOutput(AudioOutputHandle device) {
    if (device == nullptr) return;
    HeadlessAudioState& s = State();
    std::function<void()> hook;
    {
        std::lock_guard lock(s.mutex);
        // Taken out before it runs, so a hook that itself closes another device does not set
        // itself off again.
        hook = std::exchange(s.closeHook, nullptr);
    }
    // Called without the lock, because pulls made from the hook need the mutex; the device is
    // still listed, so they reach it.
    if (hook) hook();
    // A pull holds this mutex until its fill returns, so the caller may free the fill's context
    // once the close is done.
    std::lock_guard lock(s.mutex);
    std::erase(s.open, device);
    ++s.record.closes;
    --s.record.openDevices;
    delete device;
}

// Needs no lock: the value is written before the handle is given out and not changed afterwards.
uint32_t AudioOutputPeriodFrames(AudioOutputHandle device) {
    return device == nullptr ? 0 : device->periodFrames;
}

// A drop is permanent for the device, so serverGone stays the answer until the close. A device not
// yet started counts as ok.
AudioOutputStatus AudioOutputHealth(AudioOutputHandle device) {
    if (device == nullptr) return AudioOutputStatus::noDevice;
    std::lock_guard lock(State().mutex);
    return device->dropped ? AudioOutputStatus::serverGone : AudioOutputStatus::ok;
}

std::string_view AudioOutputSystemName(AudioOutputHandle device) {
    return device == nullptr ? std::string_view{} : std::string_view{"headless"};
}

bool AudioOutputSharesTransport(AudioOutputHandle device) {
    if (device == nullptr) return false;
    std::lock_guard lock(State().mutex);
    return device->sharesTransport;
}

// The result says whether the device is master now, so giving mastership up returns false as well.
// A refused request also ends a mastership held before.
bool SetAudioOutputTimebaseMaster(AudioOutputHandle device, bool master, const std::atomic<double>* beatsPerMinute) {
    if (device == nullptr) return false;
    std::lock_guard lock(State().mutex);
    if (!device->sharesTransport || device->dropped || (master && beatsPerMinute == nullptr)) {
        device->masterTempo = nullptr;
        return false;
    }
    device->masterTempo = master ? beatsPerMinute : nullptr;
    return master;
}

bool AudioOutputCarriesMidiOut(AudioOutputHandle device) {
    if (device == nullptr) return false;
    std::lock_guard lock(State().mutex);
    return device->carriesMidiOut && !device->dropped;
}

// Built from the name after any suffix, so a second "A" answers "A-01:midi_out". An empty string
// means there is no port.
std::string AudioOutputMidiOutName(AudioOutputHandle device) {
    if (device == nullptr) return {};
    std::lock_guard lock(State().mutex);
    if (!device->carriesMidiOut || device->dropped) return {};
    return device->clientName + ":midi_out";
}

std::vector<std::string> AudioOutputMidiDestinations(AudioOutputHandle device) {
    if (device == nullptr) return {};
    std::lock_guard lock(State().mutex);
    if (!device->carriesMidiOut || device->dropped) return {};
    // The list belongs to the server and is read at the call, so a change to it shows on devices
    // already open, unlike the flags copied at opening.
    return State().midiDestinations;
}

// An empty destination just disconnects and succeeds. An unknown one returns false and leaves the
// device unconnected.
bool ConnectAudioOutputMidi(AudioOutputHandle device, std::string_view destination) {
    if (device == nullptr) return false;
    HeadlessAudioState& s = State();
    std::lock_guard lock(s.mutex);
    if (!device->carriesMidiOut || device->dropped) return false;
    // As JACK does: the old connection goes first, whether or not the new one takes.
    device->midiConnection.clear();
    if (destination.empty()) return true;
    if (std::find(s.midiDestinations.begin(), s.midiDestinations.end(), destination) == s.midiDestinations.end()) {
        return false;
    }
    device->midiConnection = std::string(destination);
    return true;
}

// Replaces the whole set of outputs. An empty list on a device that can carry them succeeds and
// leaves none.
bool SetAudioOutputMonoOutputs(AudioOutputHandle device, std::span<const std::string_view> names) {
    if (device == nullptr) return false;
    std::lock_guard lock(State().mutex);
    // Cleared before the checks, so a refusal leaves no outputs, and samples not yet taken are
    // lost either way.
    device->monoNames.clear();
    device->monoWritten.clear();
    if (!device->carriesMono || device->dropped || names.size() > kMaxAudioMonoOutputs) return false;
    // As JACK refuses a port name twice on one client.
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Looks for the name among the earlier ones, where the end of that range means not found.
        // For "a", "b", "a" the third search stops at index 0 rather than 2, so the list is
        // refused.
        if (names[i].empty() || std::find(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(i), names[i]) !=
                                    names.begin() + static_cast<std::ptrdiff_t>(i)) {
            return false;
        }
    }
    device->monoNames.assign(names.begin(), names.end());
    device->monoWritten.resize(names.size());
    return true;
}

namespace headless {

void ResetHeadlessAudio() {
    HeadlessAudioState& s = State();
    std::lock_guard lock(s.mutex);
    s.periodFrames = 512;
    s.openResult = AudioOutputStatus::ok;
    s.startResult = AudioOutputStatus::ok;
    s.closeHook = nullptr;
    s.startTimeSet = false;
    s.sharesTransport = false;
    s.midiOut = false;
    s.mono = false;
    s.midiDestinations.clear();
    // Open devices survive a reset and will still count down when closed. With one open,
    // restarting from 0 would bring the count to -1 after its close.
    const int stillOpen = s.record.openDevices;
    s.record = {};
    s.record.openDevices = stillOpen;
    s.record.mostOpenDevices = stillOpen;
}

void SetHeadlessAudioPeriod(uint32_t frames) {
    std::lock_guard lock(State().mutex);
    State().periodFrames = frames;
}

void SetHeadlessAudioOpenResult(AudioOutputStatus status) {
    std::lock_guard lock(State().mutex);
    State().openResult = status;
}

void SetHeadlessAudioStartResult(AudioOutputStatus status) {
    std::lock_guard lock(State().mutex);
    State().startResult = status;
}

// Just marks the device; it stays listed and keeps its records, so what it sent before the drop
// can still be taken.
void DropHeadlessAudioServer() {
    std::lock_guard lock(State().mutex);
    if (AudioOutputDevice* device = Current(State())) device->dropped = true;
}

void SetHeadlessAudioStartTime(std::chrono::steady_clock::time_point time) {
    std::lock_guard lock(State().mutex);
    State().startTimeSet = true;
    State().startTime = time;
}

// Passes a view of the list on; the bytes are copied before the call returns, so a temporary list
// is fine.
void QueueHeadlessPeriodMidi(uint32_t frame, std::initializer_list<uint8_t> bytes) {
    QueueHeadlessPeriodMidi(frame, std::span<const uint8_t>(bytes.begin(), bytes.size()));
}

void QueueHeadlessPeriodMidi(uint32_t frame, std::span<const uint8_t> bytes) {
    PeriodMidiMessage message;
    message.frame = frame;
    // Bytes beyond the message's fixed room are cut off.
    message.size = static_cast<uint8_t>(std::min<std::size_t>(bytes.size(), message.bytes.size()));
    std::copy_n(bytes.begin(), message.size, message.bytes.begin());
    std::lock_guard lock(State().mutex);
    // With no device open the message is discarded, not kept for the next one.
    if (AudioOutputDevice* device = Current(State())) device->periodMidi.push_back(message);
}

void SetHeadlessAudioSharesTransport(bool shares) {
    std::lock_guard lock(State().mutex);
    State().sharesTransport = shares;
}

// Holds one position: a second one queued before the pull replaces the first. It is ignored for a
// device that shares no transport.
void QueueHeadlessTransport(const TransportPosition& position) {
    std::lock_guard lock(State().mutex);
    if (AudioOutputDevice* device = Current(State()); device != nullptr && device->sharesTransport) {
        device->transport = position;
    }
}

std::optional<double> HeadlessTimebaseTempo() {
    std::lock_guard lock(State().mutex);
    const AudioOutputDevice* device = Current(State());
    if (device == nullptr || device->masterTempo == nullptr) return std::nullopt;
    return device->masterTempo->load();
}

// There is one slot, so a later hook replaces an earlier one, and an empty function removes it.
void SetHeadlessAudioCloseHook(std::function<void()> hook) {
    std::lock_guard lock(State().mutex);
    State().closeHook = std::move(hook);
}

namespace {

// With the lock held; device is the test's choice, checked to be open.
bool PullLocked(HeadlessAudioState& s, AudioOutputDevice* device, int16_t* out, uint32_t frames) {
    // IsOpen must come first: the handle may belong to a closed device, whose fields cannot be
    // read.
    if (!IsOpen(s, device) || !device->started || device->dropped) return false;
    // Whole nanoseconds from the start, so the stamps never drift from the frame count.
    const auto offset = std::chrono::nanoseconds(
        static_cast<int64_t>((device->pulledFrames * 1'000'000'000ull + device->sampleRate / 2) / device->sampleRate));
    std::vector<PeriodMidiMessage> midi;
    // Empties the queue, so messages past the period are dropped below and not carried over: in a
    // pull of 512 frames, frame 511 stays and 512 goes.
    midi.swap(device->periodMidi);
    std::erase_if(midi, [frames](const PeriodMidiMessage& m) { return m.frame >= frames; });
    // Stable, so messages on the same frame keep the order they were queued in.
    std::stable_sort(midi.begin(), midi.end(), [](const auto& a, const auto& b) { return a.frame < b.frame; });
    AudioPeriod period;
    period.out = out;
    period.frames = frames;
    period.calledAt = device->startTime + offset;
    period.midiIn = midi;
    const std::optional<TransportPosition> transport = std::exchange(device->transport, std::nullopt);
    // Points into this call's own copy, so the fill must not keep the pointer after it returns.
    if (transport) period.transport = &*transport;
    PeriodMidiOut room;
    if (device->carriesMidiOut) period.midiOut = &room;
    std::vector<std::vector<float>> mono(device->monoNames.size());
    std::vector<float*> monoBuffers;
    for (std::vector<float>& buffer : mono) {
        buffer.assign(frames, std::numeric_limits<float>::quiet_NaN());
        monoBuffers.push_back(buffer.data());
    }
    period.monoOut = monoBuffers;
    // Runs under the lock, so a fill must not call functions here that take the mutex; it is not
    // recursive and the thread would block itself.
    device->fill(device->context, period);
    for (std::size_t i = 0; i < mono.size(); ++i) {
        device->monoWritten[i].insert(device->monoWritten[i].end(), mono[i].begin(), mono[i].end());
    }
    for (uint32_t i = 0; i < room.count; ++i) {
        const PeriodMidiMessage& m = room.messages[i];
        // Uses the count from before this pull: in the second pull of 512 frames, a message on
        // frame 10 is recorded at 522. The count must therefore advance after this loop.
        device->sentMidi.push_back({device->pulledFrames + m.frame, {m.bytes.begin(), m.bytes.begin() + m.size}});
    }
    device->refusedMidi += room.refused;
    device->pulledFrames += frames;
    ++s.record.fillCalls;
    return true;
}

}  // namespace

void SetHeadlessAudioMidiOut(bool carries) {
    std::lock_guard lock(State().mutex);
    State().midiOut = carries;
}

void SetHeadlessAudioMidiDestinations(std::vector<std::string> destinations) {
    std::lock_guard lock(State().mutex);
    State().midiDestinations = std::move(destinations);
}

std::string HeadlessAudioMidiConnection() {
    std::lock_guard lock(State().mutex);
    const AudioOutputDevice* device = Current(State());
    return device == nullptr ? std::string{} : device->midiConnection;
}

void SetHeadlessAudioMonoOutputs(bool carries) {
    std::lock_guard lock(State().mutex);
    State().mono = carries;
}

std::vector<std::string> HeadlessAudioMonoOutputNames() {
    std::lock_guard lock(State().mutex);
    const AudioOutputDevice* device = Current(State());
    return device == nullptr ? std::vector<std::string>{} : device->monoNames;
}

std::vector<std::vector<float>> TakeHeadlessAudioMonoOut() {
    std::lock_guard lock(State().mutex);
    AudioOutputDevice* device = Current(State());
    if (device == nullptr) return {};
    std::vector<std::vector<float>> written(device->monoWritten.size());
    // Swaps out the samples but leaves one empty run per output in the device, which the next pull
    // indexes.
    for (std::size_t i = 0; i < written.size(); ++i) written[i].swap(device->monoWritten[i]);
    return written;
}

std::vector<SentMidiMessage> TakeHeadlessAudioMidiOut() {
    std::lock_guard lock(State().mutex);
    AudioOutputDevice* device = Current(State());
    return device == nullptr ? std::vector<SentMidiMessage>{} : std::exchange(device->sentMidi, {});
}

// A running total for the device; reading it does not reset it, unlike taking the sent messages.
uint32_t HeadlessAudioMidiOutRefused() {
    std::lock_guard lock(State().mutex);
    const AudioOutputDevice* device = Current(State());
    return device == nullptr ? 0 : device->refusedMidi;
}

bool PullHeadlessAudioInto(int16_t* out, uint32_t frames) {
    HeadlessAudioState& s = State();
    std::lock_guard lock(s.mutex);
    // The device is chosen under the same lock as the pull, so it cannot be closed in between.
    return PullLocked(s, Current(s), out, frames);
}

bool PullHeadlessAudioInto(AudioOutputHandle device, int16_t* out, uint32_t frames) {
    HeadlessAudioState& s = State();
    std::lock_guard lock(s.mutex);
    return PullLocked(s, device, out, frames);
}

std::vector<int16_t> PullHeadlessAudio(uint32_t frames) {
    // The non-zero prefill makes samples the fill left unwritten differ from silence. Widening
    // frames first keeps the product out of 32-bit arithmetic.
    std::vector<int16_t> out(kAudioOutputChannels * static_cast<std::size_t>(frames), int16_t{0x5A5A});
    if (!PullHeadlessAudioInto(out.data(), frames)) return {};
    return out;
}

std::vector<int16_t> PullHeadlessAudio(AudioOutputHandle device, uint32_t frames) {
    std::vector<int16_t> out(kAudioOutputChannels * static_cast<std::size_t>(frames), int16_t{0x5A5A});
    if (!PullHeadlessAudioInto(device, out.data(), frames)) return {};
    return out;
}

// Stops early when a pull gives nothing and returns what it has so far. Three periods of 512
// stereo frames give 3072 values.
std::vector<int16_t> PullHeadlessAudioPeriods(uint32_t count) {
    std::vector<int16_t> all;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t period = 0;
        {
            // Held just for reading the period: PullHeadlessAudio locks the same mutex, so the
            // lock has to be released before it is called.
            std::lock_guard lock(State().mutex);
            const AudioOutputDevice* device = Current(State());
            if (device == nullptr) break;
            period = device->periodFrames;
        }
        const std::vector<int16_t> one = PullHeadlessAudio(period);
        if (one.empty()) break;
        all.insert(all.end(), one.begin(), one.end());
    }
    return all;
}

HeadlessAudioRecord HeadlessAudioRecordNow() {
    std::lock_guard lock(State().mutex);
    return State().record;
}

// Also returns a device that is unstarted or dropped; HeadlessAudioRunning tells those apart. The
// handle stays owned by whoever opened it.
AudioOutputHandle OpenHeadlessAudioDevice() {
    std::lock_guard lock(State().mutex);
    return Current(State());
}

bool HeadlessAudioRunning() {
    std::lock_guard lock(State().mutex);
    const AudioOutputDevice* device = Current(State());
    return device != nullptr && device->started && !device->dropped;
}

}  // namespace headless
}  // namespace quillmark::platform

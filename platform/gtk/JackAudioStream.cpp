/*
 * Runs one JACK client whose process callback collects each period's MIDI input and transport, has
 * the fill function render 16-bit stereo, and passes the result to the output ports as floats. A
 * stream is opened with its ports and then started; MIDI can be attached only after that. The
 * control methods share state with the callback through atomics instead of locks: they publish a
 * pointer or a count, and before taking away a relay or a mono port they wait for a call in
 * progress to end. Once the server shuts the client out, failed_ stays set and the callback writes
 * silence.
 */
#include "platform/gtk/JackAudioStream.h"

#include <jack/midiport.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/gtk/JackMidiRelay.h"
#include "platform/gtk/SoundReport.h"

namespace quillmark::platform::jack {

namespace {

constexpr const char* kOutputNames[kAudioOutputChannels] = {"out_1", "out_2"};
constexpr char kMidiInName[] = "midi_in";
constexpr char kMidiOutName[] = "midi_out";
// Far more than a MIDI cable carries in a period; beyond it a period's events are dropped.
constexpr std::size_t kMessagesPerPeriod = 1024;

// libjack prints to stderr whenever no server answers; the one line of the sound report
// says what matters. libjack keeps these hooks for the whole process.
void DropJackMessage(const char*) {}

void QuietJackMessages() {
    static std::once_flag once;
    std::call_once(once, [] {
        jack_set_error_function(&DropJackMessage);
        jack_set_info_function(&DropJackMessage);
    });
}

// Short messages only, as every MIDI input here delivers them: clock and transport kept,
// system exclusive and active sensing dropped.
bool Kept(const jack_midi_event_t& event) {
    // The upper limit also bounds the copy in Process to three bytes. A first byte below 0x80 is
    // data without a status, so such an event is refused: 0x90 0x3C 0x64 passes, a lone 0x3C does
    // not.
    if (event.size < 1 || event.size > 3 || event.buffer == nullptr) return false;
    const uint8_t status = event.buffer[0];
    return status >= 0x80 && status != 0xF0 && status != 0xF7 && status != 0xFE;
}

// Dividing by 32768 maps -32768 to exactly -1.0 and 32767 to just under 1.0, so no sample leaves
// JACK's nominal range.
float ToFloat(int16_t sample) { return static_cast<float>(sample) / 32768.0f; }

}  // namespace

AudioOutputStatus Stream::Open(const AudioOutputRequest& request, AudioFillFunction fill, void* context,
                               std::unique_ptr<Stream>& opened) {
    QuietJackMessages();
    // Every early return below destroys this local stream, and its destructor closes the client if
    // one was opened. The caller's pointer is written only on success.
    std::unique_ptr<Stream> stream(new Stream());
    const std::string name(request.clientName);
    jack_status_t status{};
    stream->client_ = jack_client_open(name.c_str(), JackNoStartServer, &status);
    if (stream->client_ == nullptr) return AudioOutputStatus::noDevice;
    // Nothing here resamples, so a server at another rate would play the fill's samples at the
    // wrong pitch and speed.
    if (jack_get_sample_rate(stream->client_) != request.sampleRate) return AudioOutputStatus::formatRefused;

    for (uint32_t channel = 0; channel < kAudioOutputChannels; ++channel) {
        stream->outputs_[channel] =
            jack_port_register(stream->client_, kOutputNames[channel], JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        if (stream->outputs_[channel] == nullptr) return AudioOutputStatus::formatRefused;
    }
    stream->midiIn_ = jack_port_register(stream->client_, kMidiInName, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    if (stream->midiIn_ == nullptr) return AudioOutputStatus::formatRefused;
    stream->midiOut_ = jack_port_register(stream->client_, kMidiOutName, JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    if (stream->midiOut_ == nullptr) return AudioOutputStatus::formatRefused;

    const jack_nframes_t frames = jack_get_buffer_size(stream->client_);
    // Two interleaved values per frame: a period of 1024 frames needs 2048.
    stream->scratch_.resize(static_cast<std::size_t>(frames) * kAudioOutputChannels);
    stream->messages_.resize(kMessagesPerPeriod);
    stream->periodFrames_.store(frames);
    stream->sampleRate_ = request.sampleRate;
    stream->fill_ = fill;
    stream->context_ = context;
    // JACK does not call Process before activation, so the plain fields above are complete by
    // then. The callbacks keep the stream's raw address, which stays the same when the unique_ptr
    // is moved into opened.
    if (jack_set_process_callback(stream->client_, &Stream::Process, stream.get()) != 0 ||
        jack_set_buffer_size_callback(stream->client_, &Stream::BufferSize, stream.get()) != 0) {
        return AudioOutputStatus::formatRefused;
    }
    jack_on_info_shutdown(stream->client_, &Stream::ServerGone, stream.get());
    opened = std::move(stream);
    return AudioOutputStatus::ok;
}

Stream::~Stream() {
    // Detaching also clears the relay's carriedBy, which would otherwise keep pointing at this
    // stream after it is gone.
    if (attached_ != nullptr) DetachMidi(*attached_);
    if (leadTempo_.load() != nullptr && !failed_.load()) jack_release_timebase(client_);
    // Closing deactivates first, which waits for a process call in progress.
    if (client_ != nullptr) jack_client_close(client_);
}

AudioOutputStatus Stream::Start() {
    if (failed_.load() || jack_activate(client_) != 0) {
        sound::ReportSilence("the sound output through JACK would not start");
        return AudioOutputStatus::serverGone;
    }
    started_ = true;
    // Has to follow jack_activate, since JACK connects only the ports of an active client.
    const std::string playback = ConnectOutputs();
    sound::ReportOutput("JACK", playback.empty() ? jack_get_client_name(client_) : playback, sampleRate_,
                        periodFrames_.load());
    return AudioOutputStatus::ok;
}

std::string Stream::ConnectOutputs() {
    const char** playback =
        jack_get_ports(client_, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | JackPortIsInput);
    if (playback == nullptr) return {};
    // Channel by channel onto the first playback ports, as the desktop's speakers are.
    for (uint32_t channel = 0; channel < kAudioOutputChannels && playback[channel] != nullptr; ++channel) {
        // The result is not checked: a port that cannot be connected leaves the stream running,
        // and the user can still connect it from outside.
        jack_connect(client_, jack_port_name(outputs_[channel]), playback[channel]);
    }
    const std::string first = playback[0] != nullptr ? playback[0] : "";
    jack_free(static_cast<void*>(playback));
    // Cuts the full port name at its colon, so "system:playback_1" gives "system". A name without
    // a colon comes back whole, because find then returns npos.
    return first.substr(0, first.find(':'));
}

AudioOutputStatus Stream::Health() const {
    return failed_.load() ? AudioOutputStatus::serverGone : AudioOutputStatus::ok;
}

bool Stream::CarriesMidi() const { return started_ && !failed_.load(); }

bool Stream::AttachMidi(MidiRelay& relay, const std::string& sourcePort) {
    if (!CarriesMidi()) return false;
    if (attached_ != nullptr) DetachMidi(*attached_);
    // One source per machine: whatever else reached midi_in would be mixed into its messages.
    jack_port_disconnect(client_, midiIn_);
    // Published before the connection is made, so that the first events to arrive already find the
    // relay.
    relay_.store(&relay);
    if (jack_connect(client_, sourcePort.c_str(), jack_port_name(midiIn_)) != 0) {
        // The previous relay and source are already gone at this point, so a failed attach leaves
        // midi_in unconnected and nothing attached.
        StopFeeding();
        return false;
    }
    attached_ = &relay;
    attachedSource_ = sourcePort;
    relay.carriedBy = this;
    return true;
}

void Stream::DetachMidi(MidiRelay& relay) {
    if (&relay != attached_) return;
    if (!failed_.load()) jack_disconnect(client_, attachedSource_.c_str(), jack_port_name(midiIn_));
    // Must return before the relay is let go: after this method the caller may destroy it, and a
    // running process call could still push into it.
    StopFeeding();
    attached_ = nullptr;
    attachedSource_.clear();
    relay.carriedBy = nullptr;
}

void Stream::StopFeeding() {
    relay_.store(nullptr);
    // A process call that began before the store may still hold the old relay.
    AwaitProcessCall();
}

// Polls from the calling thread and must not be used inside the process callback, which would wait
// for itself. The count is needed beside the flag because calls can follow each other between two
// polls: the flag then reads true each time, but a count gone from 41 to 42 shows that the earlier
// call is over.
void Stream::AwaitProcessCall() const {
    // It has ended once its period count moves, or when no call is running at all.
    const uint64_t period = periods_.load();
    while (inProcess_.load() && periods_.load() == period) std::this_thread::sleep_for(std::chrono::microseconds(200));
}

bool Stream::SetMonoOutputs(std::span<const std::string_view> names) {
    if (client_ == nullptr) return false;
    // The old outputs go before the new names are checked, so a false return leaves no mono
    // outputs at all. An empty list simply removes them and returns true.
    UnregisterMonoOutputs();
    if (names.size() > mono_.size() || failed_.load()) return false;
    for (const std::string_view name : names) {
        jack_port_t* port = jack_port_register(client_, std::string(name).c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                               JackPortIsOutput, 0);
        if (port == nullptr) {
            UnregisterMonoOutputs();
            return false;
        }
        // Counted port by port, so that when a later registration fails UnregisterMonoOutputs
        // takes back exactly those already made.
        mono_[monoRegistered_++] = port;
    }
    // Stored last: the process callback reads mono_ only up to this count, so it never sees a
    // half-filled list.
    monoCount_.store(monoRegistered_);
    return true;
}

void Stream::UnregisterMonoOutputs() {
    // Zero goes out first, so calls beginning from now on skip the mono ports; the wait then
    // covers a call that had already read the old count.
    monoCount_.store(0);
    // No process call may still be writing into a port that goes.
    AwaitProcessCall();
    for (std::size_t i = 0; i < monoRegistered_; ++i) {
        // After a shutdown the ports are no longer unregistered with the server, but the slots and
        // the count are still cleared.
        if (!failed_.load()) jack_port_unregister(client_, mono_[i]);
        mono_[i] = nullptr;
    }
    monoRegistered_ = 0;
}

int Stream::Process(jack_nframes_t frames, void* arg) {
    const auto calledAt = std::chrono::steady_clock::now();
    Stream& stream = *static_cast<Stream*>(arg);
    // Raised before the relay and the mono count are loaded. A GUI thread that changes one of them
    // and then reads false here knows that the next call will load the new value.
    stream.inProcess_.store(true);
    // Loaded once for the whole call, so the relay that caused events to be read is the one that
    // receives them, even if it is detached meanwhile.
    MidiRelay* const relay = stream.relay_.load();

    std::size_t count = 0;
    // A period of zero frames is skipped, since frames - 1 below would wrap around to a huge
    // value.
    if (relay != nullptr && frames > 0) {
        void* in = jack_port_get_buffer(stream.midiIn_, frames);
        const uint32_t events = jack_midi_get_event_count(in);
        for (uint32_t i = 0; i < events && count < stream.messages_.size(); ++i) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, in, i) != 0 || !Kept(event)) continue;
            PeriodMidiMessage& message = stream.messages_[count++];
            // Keeps the frame inside the period: with 256 frames, a time of 300 becomes 255.
            message.frame = std::min<uint32_t>(event.time, frames - 1);
            message.size = static_cast<uint8_t>(event.size);
            std::memcpy(message.bytes.data(), event.buffer, event.size);
        }
    }

    auto* left = static_cast<float*>(jack_port_get_buffer(stream.outputs_[0], frames));
    auto* right = static_cast<float*>(jack_port_get_buffer(stream.outputs_[1], frames));
    const std::size_t monoCount = stream.monoCount_.load();
    for (std::size_t i = 0; i < monoCount; ++i) {
        // Fetched anew in every call, because JACK does not promise the same port buffer from one
        // period to the next.
        stream.monoBuffers_[i] = static_cast<float*>(jack_port_get_buffer(stream.mono_[i], frames));
    }
    int16_t* const scratch = stream.scratch_.data();
    // Port buffers are not cleared by JACK, so a period that cannot be filled has to be zeroed
    // explicitly or stale samples would sound. The size test catches a period for which BufferSize
    // could not get room.
    if (stream.failed_.load() || static_cast<std::size_t>(frames) * kAudioOutputChannels > stream.scratch_.size()) {
        std::fill(left, left + frames, 0.0f);
        std::fill(right, right + frames, 0.0f);
        for (std::size_t i = 0; i < monoCount; ++i) std::fill_n(stream.monoBuffers_[i], frames, 0.0f);
    } else {
        AudioPeriod period;
        period.out = scratch;
        period.frames = frames;
        period.calledAt = calledAt;
        period.midiIn = std::span<const PeriodMidiMessage>(stream.messages_.data(), count);
        jack_position_t position;
        const jack_transport_state_t state = jack_transport_query(stream.client_, &position);
        TransportPosition transport;
        ReadTransport(state, position, transport);
        period.transport = &transport;
        // The room is reused from period to period, so it is emptied before the fill adds its
        // messages.
        stream.midiOutRoom_.count = 0;
        period.midiOut = &stream.midiOutRoom_;
        period.monoOut = std::span<float* const>(stream.monoBuffers_.data(), monoCount);
        stream.fill_(stream.context_, period);
        for (jack_nframes_t frame = 0; frame < frames; ++frame) {
            // Splits the interleaved pairs: frame 3 takes scratch[6] for the left and scratch[7]
            // for the right.
            left[frame] = ToFloat(scratch[2 * frame]);
            right[frame] = ToFloat(scratch[2 * frame + 1]);
        }
    }

    stream.WriteMidiOut(frames);

    // The sink hears a message only once the fill has had it.
    if (count > 0) {
        // A count above zero implies that a relay was loaded, as events are read only then. This
        // is also the last use of the relay in the call.
        for (std::size_t i = 0; i < count; ++i) relay->Push(stream.messages_[i]);
        relay->Wake();
    }
    // Moved only after the last use of the relay and the mono buffers, since AwaitProcessCall
    // takes the change as proof that this call is done with them.
    stream.periods_.fetch_add(1);
    stream.inProcess_.store(false);
    return 0;
}

void Stream::WriteMidiOut(jack_nframes_t frames) {
    void* out = jack_port_get_buffer(midiOut_, frames);
    // JACK requires a MIDI output buffer to be cleared in every cycle before it is written, so
    // this happens even when there is nothing to send.
    jack_midi_clear_buffer(out);
    if (failed_.load()) return;
    // The fill wrote them in frame order, as JACK takes them; a period it did not fill sends none.
    for (uint32_t i = 0; i < midiOutRoom_.count; ++i) {
        const PeriodMidiMessage& message = midiOutRoom_.messages[i];
        // An event can only be placed inside the period: with 256 frames the valid offsets are 0
        // to 255, and a message at 256 is dropped rather than carried over.
        if (message.frame >= frames) continue;
        jack_midi_event_write(out, message.frame, message.bytes.data(), message.size);
    }
    // Emptied here too, so that a following period without a fill does not send the same messages
    // again.
    midiOutRoom_.count = 0;
}

bool Stream::ConnectMidiOut(const std::string& destinationPort) {
    if (!CarriesMidi()) return false;
    // The old destination is dropped first, so when the new connection fails midi_out is left
    // unconnected.
    jack_port_disconnect(client_, midiOut_);
    return jack_connect(client_, jack_port_name(midiOut_), destinationPort.c_str()) == 0;
}

void Stream::DisconnectMidiOut() {
    if (CarriesMidi()) jack_port_disconnect(client_, midiOut_);
}

std::vector<std::string> Stream::MidiOutDestinations() const {
    std::vector<std::string> names;
    if (!CarriesMidi()) return names;
    const char** ports = jack_get_ports(client_, nullptr, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput);
    if (ports == nullptr) return names;
    // Our own midi_in would loop the machine's output back into itself.
    const std::string own = std::string(jack_get_client_name(client_)) + ":";
    for (const char** port = ports; *port != nullptr; ++port) {
        // The prefix is built from the name the server actually gave us, which can differ from the
        // one requested. Its colon matters: own name "drum" excludes "drum:midi_in" but not
        // "drum2:midi_in".
        const std::string name = *port;
        if (name.compare(0, own.size(), own) != 0) names.push_back(name);
    }
    jack_free(static_cast<void*>(ports));
    return names;
}

std::string Stream::MidiOutName() const { return jack_port_name(midiOut_); }

int Stream::BufferSize(jack_nframes_t frames, void* arg) {
    Stream& stream = *static_cast<Stream*>(arg);
    try {
        const std::size_t values = static_cast<std::size_t>(frames) * kAudioOutputChannels;
        // Only ever grows: going from 1024 frames to 256 keeps the 2048 values, and going back
        // needs no new allocation.
        if (values > stream.scratch_.size()) stream.scratch_.resize(values);
    } catch (...) {
        // The exception must not travel into libjack, which called this function. periodFrames_
        // keeps its old value in this case.
        return 1;  // the process callback plays silence for a period it has no room for
    }
    stream.periodFrames_.store(frames);
    return 0;
}

void Stream::ReadTransport(jack_transport_state_t state, const jack_position_t& position, TransportPosition& out) {
    out.rolling = state == JackTransportRolling;
    out.frame = position.frame;
    out.hasBeats = (position.valid & JackPositionBBT) != 0;
    // Without bar and beat information the remaining position fields carry no meaning, so those of
    // out are left as the caller had them.
    if (!out.hasBeats) return;
    out.beatsPerMinute = position.beats_per_minute;
    out.beatsPerBar = position.beats_per_bar;
    out.bar = position.bar;
    out.beat = position.beat;
    out.tick = position.tick;
    out.ticksPerBeat = position.ticks_per_beat;
    out.barStartTick = position.bar_start_tick;
}

// Bars and beats count from 1, ticks from 0. At 48000 Hz and 120 beats per minute, frame 132000 is
// 5.5 beats in: one whole bar of four has passed, which gives bar 2, beat 2, tick 960 and a bar
// start tick of 7680. A frame rate of zero falls back to 48000, so the division is always defined.
void Stream::WriteBeats(double beatsPerMinute, jack_position_t& position) {
    // From the frame every period, so what the server shows never drifts from it.
    constexpr double kBeatsPerBar = 4.0;
    constexpr double kTicksPerBeat = 1920.0;
    const double rate = position.frame_rate > 0 ? static_cast<double>(position.frame_rate) : 48000.0;
    const double beats = static_cast<double>(position.frame) * beatsPerMinute / (rate * 60.0);
    const double wholeBeats = std::floor(beats);
    const double bars = std::floor(wholeBeats / kBeatsPerBar);
    position.valid = static_cast<jack_position_bits_t>(position.valid | JackPositionBBT);
    position.beats_per_minute = beatsPerMinute;
    position.beats_per_bar = static_cast<float>(kBeatsPerBar);
    position.beat_type = 4.0f;
    position.ticks_per_beat = kTicksPerBeat;
    position.bar = static_cast<int32_t>(bars) + 1;
    position.beat = static_cast<int32_t>(wholeBeats - bars * kBeatsPerBar) + 1;
    position.tick = static_cast<int32_t>((beats - wholeBeats) * kTicksPerBeat);
    position.bar_start_tick = bars * kBeatsPerBar * kTicksPerBeat;
}

void Stream::Timebase(jack_transport_state_t, jack_nframes_t, jack_position_t* position, int, void* arg) {
    // Loaded once, so a release on the GUI thread cannot turn the pointer null between the test
    // and the read. A tempo that is not finite or not above zero leaves the position without beats
    // from us.
    const std::atomic<double>* tempo = static_cast<Stream*>(arg)->leadTempo_.load();
    if (tempo == nullptr || position == nullptr) return;
    const double bpm = tempo->load(std::memory_order_relaxed);
    if (std::isfinite(bpm) && bpm > 0.0) WriteBeats(bpm, *position);
}

bool Stream::SetTimebaseMaster(bool master, const std::atomic<double>* beatsPerMinute) {
    if (client_ == nullptr || failed_.load()) return false;
    if (!master || beatsPerMinute == nullptr) {
        // The exchange makes sure the timebase is released only if this stream held it, so a
        // repeated call does nothing. False here means no longer master, not that the release
        // failed.
        if (leadTempo_.exchange(nullptr) != nullptr) jack_release_timebase(client_);
        return false;
    }
    // Set before the callback is installed, so that its very first call already finds a tempo.
    leadTempo_.store(beatsPerMinute);
    // Unconditional: the machine's tempo is what the user asked the transport to show.
    if (jack_set_timebase_callback(client_, 0, &Stream::Timebase, this) != 0) {
        leadTempo_.store(nullptr);
        return false;
    }
    return true;
}

// Only stores an atomic flag, as JACK may run this on a thread of its own where little else is
// permitted. Nothing clears the flag again, so a new connection needs a new stream.
void Stream::ServerGone(jack_status_t, const char*, void* arg) { static_cast<Stream*>(arg)->failed_.store(true); }

}  // namespace quillmark::platform::jack

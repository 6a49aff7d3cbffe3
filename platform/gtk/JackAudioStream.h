#pragma once
// The machine's JACK client, driven through libjack itself: two audio outputs and one MIDI
// input on one client, so the process callback reads each MIDI event with its frame in the
// period and hands it to the fill there. A client per stream; a server is never started.

#include <jack/jack.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/AudioOutput.h"

namespace quillmark::platform::jack {

class MidiRelay;

class Stream {
public:
    // A client on the running server with its ports registered, not yet active. noDevice:
    // no server; formatRefused: the server runs at another rate, or refused our ports.
    static AudioOutputStatus Open(const AudioOutputRequest& request, AudioFillFunction fill, void* context,
                                  std::unique_ptr<Stream>& opened);
    // Detaches the relay, if any, and closes the client; no fill call begins afterwards.
    ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // Activates the client and connects the outputs to the server's playback ports; says in
    // the sound report's one line how it went.
    AudioOutputStatus Start();
    uint32_t PeriodFrames() const { return periodFrames_.load(); }
    AudioOutputStatus Health() const;

    // MIDI from a JACK output port of any client into our own midi_in, on the GUI thread.
    // Only a running stream can carry it. AttachMidi connects sourcePort (a JACK full name)
    // as the one source of midi_in, replacing any other, and feeds relay from the next
    // period (midi_in is read only while a relay is attached, so the fill hears what the
    // sink hears); false when the source cannot be connected. DetachMidi disconnects it and
    // returns once no process call uses the relay any more; a relay not attached is ignored.
    bool CarriesMidi() const;
    bool AttachMidi(MidiRelay& relay, const std::string& sourcePort);
    void DetachMidi(MidiRelay& relay);

    // The server's transport's tempo and bar, beat and tick from *beatsPerMinute (read on
    // the server's thread; it must outlive the mastership), or given up. True when master now.
    bool SetTimebaseMaster(bool master, const std::atomic<double>* beatsPerMinute);
    // The shared transport now, as the process callback hands it to the fill.
    static void ReadTransport(jack_transport_state_t state, const jack_position_t& position, TransportPosition& out);
    static void WriteBeats(double beatsPerMinute, jack_position_t& position);
    // What the fill sends out leaves through our own midi_out, on its frames, every period.
    // ConnectMidiOut makes destinationPort (a JACK full name) its one destination, replacing
    // any other; false when it cannot be connected. DisconnectMidiOut leaves midi_out
    // unconnected (it still carries the messages to whoever connects to it).
    bool ConnectMidiOut(const std::string& destinationPort);
    void DisconnectMidiOut();
    // The MIDI inputs of the server's other clients, by full names, that midi_out can feed.
    std::vector<std::string> MidiOutDestinations() const;
    // The JACK full name of midi_out ("Percussomatic:midi_out").
    std::string MidiOutName() const;
    // One mono audio output per name beside out_1 and out_2, replacing those there were
    // (SetAudioOutputMonoOutputs in platform/AudioOutput.h); registered and unregistered
    // here on the GUI thread, never in the process callback, which only hands their buffers
    // to the fill.
    bool SetMonoOutputs(std::span<const std::string_view> names);

private:
    Stream() = default;
    static void Timebase(jack_transport_state_t state, jack_nframes_t frames, jack_position_t* position, int moved,
                         void* arg);
    static int Process(jack_nframes_t frames, void* arg);
    static int BufferSize(jack_nframes_t frames, void* arg);
    static void ServerGone(jack_status_t code, const char* reason, void* arg);
    // The playback ports' client ("system"), empty when the server has none.
    std::string ConnectOutputs();
    void StopFeeding();
    // Returns once a process call that began before now has ended (none may be running).
    void AwaitProcessCall() const;
    void UnregisterMonoOutputs();
    void WriteMidiOut(jack_nframes_t frames);

    jack_client_t* client_ = nullptr;
    jack_port_t* outputs_[kAudioOutputChannels] = {};
    jack_port_t* midiIn_ = nullptr;
    jack_port_t* midiOut_ = nullptr;
    PeriodMidiOut midiOutRoom_;  // the process callback's own
    // The mono outputs: ports written on the GUI thread before monoCount_ hands them to the
    // process callback, which fills monoBuffers_ with their buffers every period.
    std::array<jack_port_t*, kMaxAudioMonoOutputs> mono_{};
    std::array<float*, kMaxAudioMonoOutputs> monoBuffers_{};
    std::atomic<std::size_t> monoCount_{0};
    std::size_t monoRegistered_ = 0;  // GUI thread
    AudioFillFunction fill_ = nullptr;
    void* context_ = nullptr;
    // Sized outside the process callback (at opening, and by the buffer-size callback,
    // which JACK runs while the process cycle stands still), so the callback never allocates.
    std::vector<int16_t> scratch_;
    std::vector<PeriodMidiMessage> messages_;  // a period's worth; fixed size
    std::atomic<uint32_t> periodFrames_{0};
    std::atomic<bool> failed_{false};  // the server shut us out
    uint32_t sampleRate_ = 0;
    bool started_ = false;

    // The relay the process callback feeds. inProcess_ and periods_ let the GUI thread tell
    // when a process call that may have loaded the old relay has finished, without a lock.
    std::atomic<MidiRelay*> relay_{nullptr};
    std::atomic<bool> inProcess_{false};
    std::atomic<uint64_t> periods_{0};
    // The tempo the timebase callback gives, null while we are no master.
    std::atomic<const std::atomic<double>*> leadTempo_{nullptr};

    MidiRelay* attached_ = nullptr;  // GUI thread's record of the same
    std::string attachedSource_;
};

}  // namespace quillmark::platform::jack

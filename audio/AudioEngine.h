#pragma once
// The audio engine: sample store, 64 voices, master gain, the reverb send/return path.
// Sections: SampleData and Voice · reverb presets · AudioEngine.
// The wave output members are implemented in audio/WaveOutput.cpp.

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "audio/FrameClock.h"
#include "audio/Instruments.h"
#include "audio/StepTimeline.h"
#include "audio/WaitFreeQueue.h"
#include "audio/dsp/Plate70Reverb.h"
#include "platform/AudioOutput.h"

namespace quillmark {

// One decoded instrument. Both channels have the same length (at least 1 frame).
struct SampleData {
    uint32_t sampleRate = 0;
    std::vector<float> left;
    std::vector<float> right;

    std::size_t FrameCount() const { return left.size(); }
};

struct Voice {
    int32_t sampleIndex = -1;
    double position = 0.0;
    float gain = 1.0f;
    bool active = false;
    uint32_t silentFrames = 0;
    uint32_t ageFrames = 0;
    // Output frame the voice starts at; it waits, silent and not ageing, until then.
    uint64_t startFrame = 0;
};

inline constexpr int kVoiceCount = 64;
inline constexpr int kSendCount = 32;
inline constexpr uint32_t kOutputRate = 48000;
// The mixer's chunk, and the period asked of devices that let us choose (winmm's buffers).
inline constexpr uint32_t kBlockFrames = 512;
// Buffers queued where the device lets us choose.
inline constexpr uint32_t kOutputBlocks = 4;

struct ReverbPreset {
    const char* name;
    float returnLevel;
    float roomSize;
    float damping;
    float width;
    float preDelayMs;
};

// A message of the timeline's MIDI out for a port that sends by time (no MIDI beside the
// audio): the steady-clock time its frame starts to sound, and its bytes.
struct TimedMidiMessage {
    int64_t dueAt = 0;  // steady-clock nanoseconds
    uint8_t size = 0;
    std::array<uint8_t, 3> bytes{};
};
using TimedMidiQueue = WaitFreeQueue<TimedMidiMessage, 1024>;

inline constexpr int kReverbPresetCount = 4;
extern const std::array<ReverbPreset, kReverbPresetCount> kReverbPresets;

class AudioEngine {
public:
    AudioEngine();
    ~AudioEngine();  // closes the output first
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // The Link session the timeline's link source follows (null: none); set by the MIDI
    // floor, which owns it and takes it away before destroying it.
    void SetLinkSession(platform::LinkSessionHandle session);

    // Wave output on the default device. OpenOutput closes an open output (and the stand-in)
    // first and starts the device; false (and silence) when there is no usable device.
    // CloseOutput stops the device and silences every voice; nothing when none is open.
    bool OpenOutput();
    void CloseOutput();
    bool IsOutputOpen() const { return device_ != nullptr; }
    // The open stream, for a MIDI port that may share its client; nullptr while closed.
    platform::AudioOutputHandle OutputDevice() const { return device_; }
    // The open device's period in frames, its sound system and its health (serverGone once
    // the server dropped it); 0, empty and noDevice while closed.
    uint32_t OutputPeriodFrames() const;
    std::string_view OutputSystemName() const;
    platform::AudioOutputStatus OutputHealth() const;

    // Sample store. LoadSample decodes a RIFF/WAVE block outside the mutex and appends
    // it; it returns the new index, or -1 (and changes nothing) for any bad block.
    int32_t AddSample(SampleData sample);
    int32_t LoadSample(const void* bytes, std::size_t size);
    // Loads several blocks as LoadSample one after another would (same indexes, -1 for a bad
    // block), decoding them side by side on a few threads.
    struct SampleBlock {
        const void* bytes;
        std::size_t size;
        // The bytes are one of the program's embedded files: their pages leave the resident
        // set as the decode leaves them behind (platform::ReleaseFilePages). Never for
        // bytes in the heap, which that would lose.
        bool embedded = false;
    };
    std::vector<int32_t> LoadSamples(const std::vector<SampleBlock>& blocks);
    int32_t SampleCount();

    // Voices and mix.
    // Starts a voice from the next span rendered (presses, MIDI learn).
    void TriggerVoice(int32_t sampleIndex, float gain);
    // Times the output clock's line started afresh from the device's reports since the
    // output opened (an overrun, or callbacks late by more than its limit several times).
    uint32_t OutputClockRestartCount();
    // Takes the clock off any time line: bytes placed by time go on a span's first frame,
    // as before a device has played (and after it closed).
    void ForgetOutputClock();

    // The step timeline (audio/StepTimeline.h), played inside every span rendered. Edits run
    // with the mutex held, between two spans: what they change applies from the next one.
    template <class Edit>
    auto EditTimeline(Edit&& edit) {
        std::lock_guard lock(mutex_);
        return edit(timeline_);
    }
    // What the timeline did, oldest first; the GUI thread's side of a wait-free queue.
    bool PopTimelineEvent(TimelineEvent& event) { return timelineEvents_.Pop(event); }
    // A clock or transport byte from a MIDI thread, placed on the output frame its arrival
    // time falls on in the next span; a Song Position (0xF2) with its value. Wait-free; one
    // MIDI thread at a time.
    void PushArrivedMidi(uint8_t status, FrameTime arrived, uint16_t songPosition = 0);
    TimelineFigures TimelineFiguresNow();
    // MIDI out by time. Where a period brings no room for MIDI out (its client carries
    // none), and while this is on, the timeline's messages are stamped with the time their
    // frame starts to sound and queued for one sending thread, which pops them in order.
    void SetMidiOutByTime(bool on) { midiOutByTime_.store(on); }
    bool PopTimedMidiOut(TimedMidiMessage& message) { return timedMidiOut_.Pop(message); }
    uint64_t TimedMidiOutRefused() const { return timedMidiOut_.RefusedCount(); }
    // The server's shared transport (JACK's), where the output's client shares one. As its
    // timebase master, the output gives the server the panel's tempo, which every period
    // publishes; the wish is kept and applied again to each output opened. SetTimebaseMaster
    // answers whether the output is master now.
    bool OutputSharesTransport() const;
    bool SetTimebaseMaster(bool master);
    bool IsTimebaseMaster() const { return timebaseMaster_; }
    bool WantsTimebaseMaster() const { return wantsTimebaseMaster_; }
    // One mono output per instrument beside the main pair, where the output's client can
    // carry them (our JACK client's ports, named InstrumentPortName, in instrument order):
    // sample k of the store (k < kInstrumentCount, the instrument number of a complete load,
    // as the sends take it) on output k, dry, at the gains the main mix gives it, its two
    // channels averaged. Summed they make the average of the main pair before it is turned
    // into 16-bit values, so they equal that pair to within one of its steps while it does
    // not clip. Nothing is mixed for them while they are off or no output carries them. The
    // wish is kept and applied to each output opened; true when the output carries them now.
    bool SetInstrumentOutputs(bool on);
    bool WantsInstrumentOutputs() const { return wantsInstrumentOutputs_; }
    bool HasInstrumentOutputs() const { return instrumentOutputs_; }
    // Without a device the timeline still has to run at its tempo: a thread stands in for
    // the device's callbacks, rendering a block every block's time into nowhere. Ends when an
    // output opens or closes, and with the engine.
    void RunWithoutDevice();
    bool RunsWithoutDevice();
    // Frames rendered since the engine was made, muted blocks included.
    uint64_t RenderedFrameCount();
    void SetMasterVolume(float value);
    void SetMuted(bool muted) { muted_.store(muted); }
    bool IsMuted() const { return muted_.load(); }
    void RequestStopAll() { stopAllRequested_.store(true); }
    void SetAutoStop(bool enabled, float threshold, uint32_t holdMs, uint32_t minimumAgeMs);
    // Mixes `frames` frames of interleaved 16-bit stereo into out (room for 2 * frames),
    // playing the timeline's steps that fall inside them.
    void RenderBlock(int16_t* out, uint32_t frames);
    // The same, writing what the timeline sends out into midiOut (null: nothing is written).
    void RenderBlock(int16_t* out, uint32_t frames, platform::PeriodMidiOut* midiOut);
    // The same, with the instruments' outputs written into instrumentOut as a device's period
    // hands them (platform::AudioPeriod::monoOut): frames floats each, zeros while the
    // instrument outputs are off.
    void RenderBlock(int16_t* out, uint32_t frames, std::span<float* const> instrumentOut);
    // Mixes `frames` frames into two float channels, unclamped (a plugin host's buffers), the
    // timeline's steps inside them; transport, where not null, is the position that leads
    // the shared-transport source from the span's first frame. instrumentOut, where given
    // (kInstrumentCount pointers, a null one not written), gets the instruments' outputs as
    // above but in float throughout: master × row / 2, unclamped, so the twelve sum to the
    // average of left and right to float rounding; all null, nothing is mixed for them.
    void RenderFloatSpan(float* left, float* right, uint32_t frames,
                         const platform::TransportPosition* transport = nullptr,
                         std::span<float* const> instrumentOut = {});

    // Rate of the rendered stream; the output side sets it while no block is rendered.
    void SetOutputRate(uint32_t rate);
    // Prepares the reverb for the output rate (done when the output opens).
    void PrepareReverb(double sampleRate);

    // Reverb settings.
    void SetSend(uint32_t index, float level);
    float GetSend(uint32_t index);
    void SetReverbEnabled(bool enabled);
    bool IsReverbEnabled();
    void SetReturn(float level);
    float GetReturn();
    void SetRoomSize(float value);
    float GetRoomSize();
    void SetDamping(float value);
    float GetDamping();
    void SetWidth(float value);
    float GetWidth();
    void SetPreDelay(float ms);
    float GetPreDelay();
    void ApplyReverbPreset(int32_t index);

    // Inspection, for tests and displays.
    Voice VoiceAt(int slot);
    // Bytes the sample store keeps for its frames.
    std::size_t SampleStoreBytes();
    int ActiveVoiceCount();
    float ReverbWet();

private:
    // A stored sample with its frames split into even and odd halves: a 96 kHz source played
    // at 48 kHz then reads one half straight through, half the memory traffic of a stride-2
    // walk over whole channels. `finite` (no NaN or infinity) allows that fast path.
    // The frames after the last one that is not exactly +0.0 (most of a long recording's ten
    // seconds) are not kept: each half ends with kSilentRoom zeros instead, so a chunk of a
    // voice starting anywhere before the end reads on into zeros, and one starting at or
    // after it reads the zeros alone. Reads past the halves are +0.0, what was dropped.
    // Leaves new floats uninitialised: every stored frame is written once right after sizing.
    struct UninitialisedFloats : std::allocator<float> {
        template <class U>
        struct rebind {
            using other = UninitialisedFloats;
        };
        void construct(float*) {}
        void construct(float* p, float v) { *p = v; }
    };
    using Frames = std::vector<float, UninitialisedFloats>;

    struct StoredSample {
        uint32_t sampleRate = 0;
        uint64_t frames = 0;
        std::array<Frames, 2> left;  // [0] even frames, [1] odd frames
        std::array<Frames, 2> right;
        bool finite = true;

        float Left(uint64_t i) const { return Read(left[i & 1], i >> 1); }
        float Right(uint64_t i) const { return Read(right[i & 1], i >> 1); }
        static float Read(const Frames& half, uint64_t k) { return k < half.size() ? half[k] : 0.0f; }
    };
    // The zeros after each half's heard frames: a chunk's worth, the most one stream reads.
    static constexpr std::size_t kSilentRoom = kBlockFrames;
    // Sizes the halves for `heard` frames and writes the zeros after them.
    static void SizeStored(StoredSample& stored, std::size_t heard);

    Voice& ClaimVoice(int32_t sampleIndex, float gain, uint64_t startFrame);
    // Where a span's mix goes: interleaved 16-bit (devices) or two float channels (a plugin
    // host), whichever pointer is set; moved on past every chunk written.
    struct MixTarget {
        int16_t* pcm = nullptr;
        float* left = nullptr;
        float* right = nullptr;
        void Silence(uint32_t frames) const;
        void Advance(uint32_t frames);
    };
    void MixChunk(MixTarget& out, uint32_t frames);
    // One voice's part of a chunk, read straight through one half of its sample.
    struct VoiceStream {
        const float* left = nullptr;
        const float* right = nullptr;
        float gain = 0.0f;
        float send = 0.0f;
        uint32_t frames = 0;
        bool sends = false;
        float* instrument = nullptr;  // the chunk's row of the voice's instrument output
    };

    bool StreamVoice(Voice& voice, uint32_t frames, bool sends, VoiceStream& stream);
    uint32_t LoudFramesEnd(const VoiceStream& stream) const;
    static constexpr int kStreamsPerPass = 4;
    struct StreamGroup {
        std::array<VoiceStream, kStreamsPerPass> streams;
        int count = 0;
    };
    void MixGroup(StreamGroup& group);
    template <bool kSends, bool kSplit>
    void MixGroupWith(StreamGroup& group);
    template <bool kSends, bool kSplit, int kCount>
    void AddStreams(const VoiceStream* streams, uint32_t at, uint32_t from, uint32_t until);
    void AddOneStream(const VoiceStream& stream, uint32_t at);
    template <bool kSends, bool kAutoStop, bool kSplit>
    void MixVoiceAnyStep(Voice& voice, uint32_t from, uint32_t frames, float* instrument);
    void MixVoiceAnyStep(Voice& voice, bool sends, uint32_t from, uint32_t frames, float* instrument);
    void WriteInstrumentOutputs(uint32_t frames, bool pcm);
    static bool DecodeStored(const void* bytes, std::size_t size, bool embedded, StoredSample& stored);
    int32_t AppendSample(StoredSample stored);

    // The device's pull: renders exactly the period asked for, its steps on their frames.
    static void FillOutput(void* engine, const platform::AudioPeriod& period);
    // calledAt: the device's request, which the output clock's line is fed with; transport:
    // the server's shared transport at the span's first frame (none off a device).
    void RenderSpan(MixTarget out, uint32_t frames, std::span<const platform::PeriodMidiMessage> midi,
                    std::optional<FrameTime> calledAt, platform::PeriodMidiOut* midiOut = nullptr,
                    const platform::TransportPosition* transport = nullptr,
                    std::span<float* const> instrumentOut = {});
    // With the mutex held: whether this span mixes the instruments' outputs into
    // instrumentOut; what it cannot fill gets zeros, a null output nothing.
    void BeginInstrumentSpan(std::span<float* const> instrumentOut, uint32_t frames);
    float* InstrumentRow(int32_t sampleIndex);
    // With the mutex held: where the span's frames stand in steady time, for a Link session.
    void PrepareLinkSpan(uint32_t frames, std::optional<FrameTime> calledAt);
    // With the mutex held: the timed room's messages of the period [periodStart, + frames)
    // onto the sending queue, each at its frame's time.
    void QueueTimedMidiOut(uint64_t periodStart, uint32_t frames, std::optional<FrameTime> calledAt);
    // With the mutex held: the span's clock and transport bytes and Song Positions, in the
    // order they came.
    std::span<const PlacedMidiByte> PlaceSpanBytes(uint64_t spanStart, uint32_t frames,
                                                   std::span<const platform::PeriodMidiMessage> midi);
    // The timeline's starts wait here until the mix reaches their frame (MixPiece).
    static void QueueTimedVoice(void* engine, int32_t sample, float gain, uint64_t frame);
    void MixPiece(MixTarget& out, uint32_t frames);
    void DeactivateAllVoices();
    void StopStandIn();

    std::mutex mutex_;
    std::atomic<bool> muted_{false};
    std::atomic<bool> stopAllRequested_{false};

    uint32_t outputRate_ = kOutputRate;
    std::vector<StoredSample> samples_;
    std::array<Voice, kVoiceCount> voices_{};
    float masterGain_ = 1.0f;

    bool autoStopEnabled_ = true;
    float silenceThreshold_ = 0.00001f;
    uint32_t silenceHoldMs_ = 100;
    uint32_t minimumAgeMs_ = 50;

    dsp::Plate70Reverb reverb_;
    std::array<float, kSendCount> sends_{};
    bool reverbEnabled_ = false;
    float returnLevel_ = 0.24f;
    float roomSize_ = 0.48f;
    float damping_ = 0.58f;
    float width_ = 0.92f;
    float preDelayMs_ = 8.0f;

    // Per-frame accumulators of one chunk: voices add into them slot by slot, which gives
    // the same sums in the same order as a frame-by-frame mix, and never allocates.
    std::array<float, kBlockFrames> dryL_{}, dryR_{}, sendL_{}, sendR_{};

    // Wave output, owned by the GUI thread except where noted. shuttingDown_ is raised before
    // the device stops, so a late fill call renders nothing.
    platform::AudioOutputHandle device_ = nullptr;
    std::atomic<bool> shuttingDown_{false};

    // The output's time line, under the mutex: rendered frames count every span, the
    // device's pulls feed the clock.
    uint64_t renderedFrames_ = 0;
    FrameClock outputClock_{};

    StepTimeline timeline_;
    TimelineEvents timelineEvents_;
    // Read by the server's thread while the output is timebase master.
    std::atomic<double> leadTempo_{120.0};
    bool wantsTimebaseMaster_ = false;  // GUI thread
    bool timebaseMaster_ = false;
    bool wantsInstrumentOutputs_ = false;  // GUI thread
    bool instrumentOutputs_ = false;
    // Under the mutex. While the instrument outputs are wished for, one chunk's row per
    // instrument and one for the other samples, sized on the GUI thread; during a span
    // that mixes them, where the next chunk's frames of each output go.
    std::vector<float> instrumentDry_;
    std::array<float*, kInstrumentCount> instrumentOut_{};
    bool splitSpan_ = false;
    struct ArrivedMidiByte {
        uint8_t status = 0;
        uint16_t songPosition = 0;
        int64_t arrivedAt = 0;  // steady-clock nanoseconds
    };
    WaitFreeQueue<ArrivedMidiByte, 1024> arrivedMidi_;
    std::array<PlacedMidiByte, 1024> spanBytes_{};
    std::atomic<bool> midiOutByTime_{false};
    platform::PeriodMidiOut timedRoom_;  // the timeline's room for a period sent by time
    TimedMidiQueue timedMidiOut_;
    int64_t timedPeriodEnd_ = 0;  // steady-clock nanoseconds after the last period queued
    struct PendingStart {
        int32_t sample = -1;
        float gain = 0.0f;
        uint64_t frame = 0;
    };
    // Every instrument of 16 steps in one piece; more than that in 512 frames is dropped and
    // counted (TimelineFigures::droppedStarts).
    std::array<PendingStart, 16 * kStepHitLimit> pendingStarts_{};
    std::size_t pendingStartCount_ = 0;

    // The stand-in for a device, while there is none.
    std::thread standIn_;
    std::mutex standInMutex_;
    std::condition_variable standInWake_;
    bool standInQuit_ = false;
};

}  // namespace quillmark

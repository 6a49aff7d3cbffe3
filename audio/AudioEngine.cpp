#include "audio/AudioEngine.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <thread>

#include "audio/WavDecoder.h"
#include "audio/dsp/Lanes.h"
#include "platform/Memory.h"

namespace quillmark {

namespace {

float Clamp01(float v) { return v > 1.0f ? 1.0f : (v > 0.0f ? v : 0.0f); }

// Frames for a duration at a rate, in whole frames and never 0.
uint64_t FramesFor(uint32_t rate, uint32_t ms) {
    return std::max<uint64_t>(static_cast<uint64_t>(rate) * ms / 1000, 1);
}

// Written as the processor's min/max: a NaN becomes a bound instead of undefined behaviour.
float FullScale(float v) {
    const float clamped = v < 1.0f ? v : 1.0f;
    return clamped > -1.0f ? clamped : -1.0f;
}

int16_t ToPcm16(float v) { return static_cast<int16_t>(static_cast<double>(FullScale(v)) * 32767.0); }

// A 16-bit value v plays as v / 32768, and full scale is 32767: what the instrument outputs
// are scaled by to stand on the main pair's steps.
constexpr float kPcm16Played = 32767.0f / 32768.0f;

}  // namespace

AudioEngine::AudioEngine() = default;

namespace {

template <class Halves>
ChannelTarget HalvesTarget(Halves& halves) {
    return {{halves[0].data(), halves[1].data()}, 1, 1};
}

// +0.0 only: a -0.0 is kept, so what is read back is always the very value given.
bool IsPlusZero(float v) { return std::bit_cast<uint32_t>(v) == 0; }

}  // namespace

void AudioEngine::SizeStored(StoredSample& stored, std::size_t heard) {
    for (std::array<Frames, 2>* halves : {&stored.left, &stored.right}) {
        const std::size_t kept[2] = {(heard + 1) / 2, heard / 2};
        for (int h = 0; h < 2; ++h) {
            Frames& half = (*halves)[h];
            half.resize(kept[h] + kSilentRoom);
            std::fill(half.begin() + static_cast<std::ptrdiff_t>(kept[h]), half.end(), 0.0f);
        }
    }
}

int32_t AudioEngine::AddSample(SampleData sample) {
    const auto isFinite = [](float v) { return std::isfinite(v); };
    StoredSample stored;
    stored.sampleRate = sample.sampleRate;
    stored.frames = sample.FrameCount();
    stored.finite = std::all_of(sample.left.begin(), sample.left.end(), isFinite) &&
                    std::all_of(sample.right.begin(), sample.right.end(), isFinite);
    std::size_t heard = sample.FrameCount();
    while (heard > 0 && IsPlusZero(sample.left[heard - 1]) && IsPlusZero(sample.right[heard - 1])) --heard;
    SizeStored(stored, heard);
    for (auto [from, halves] : {std::pair{&sample.left, &stored.left}, std::pair{&sample.right, &stored.right}}) {
        for (std::size_t k = 0; k < heard; ++k) (*halves)[k & 1][k >> 1] = (*from)[k];
    }
    return AppendSample(std::move(stored));
}

bool AudioEngine::DecodeStored(const void* bytes, std::size_t size, bool embedded, StoredSample& stored) {
    // Decoded straight into the halves; decoded values are always finite.
    const auto stream = OpenWavStream(static_cast<const uint8_t*>(bytes), size);
    if (!stream) return false;
    stored.sampleRate = stream->sampleRate;
    stored.frames = stream->frames;
    WavStream heard = *stream;
    // An embedded file's silence is read once and let go at once: with every instrument
    // decoding side by side, holding it all would be most of the peak.
    const SilencePassed letGo = [](const uint8_t* passed, std::size_t count) { platform::ReleaseFilePages(passed, count); };
    heard.frames = FramesBeforeSilence(*stream, embedded ? letGo : nullptr);
    SizeStored(stored, heard.frames);
    DecodeWavFrames(heard, HalvesTarget(stored.left), HalvesTarget(stored.right));
    if (embedded) platform::ReleaseFilePages(bytes, size);
    return true;
}

int32_t AudioEngine::LoadSample(const void* bytes, std::size_t size) {
    StoredSample stored;
    if (!DecodeStored(bytes, size, false, stored)) return -1;
    return AppendSample(std::move(stored));
}

std::vector<int32_t> AudioEngine::LoadSamples(const std::vector<SampleBlock>& blocks) {
    std::vector<StoredSample> decoded(blocks.size());
    std::vector<char> ok(blocks.size(), 0);
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < blocks.size(); i = next++) {
            ok[i] = DecodeStored(blocks[i].bytes, blocks[i].size, blocks[i].embedded, decoded[i]);
        }
    };
    const std::size_t helpers =
        std::min<std::size_t>(blocks.size(), std::max(1u, std::thread::hardware_concurrency())) - 1;
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < helpers; ++t) threads.emplace_back(work);
    work();
    for (std::thread& t : threads) t.join();

    std::vector<int32_t> indexes(blocks.size(), -1);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (ok[i]) indexes[i] = AppendSample(std::move(decoded[i]));
    }
    return indexes;
}

int32_t AudioEngine::AppendSample(StoredSample stored) {
    std::lock_guard lock(mutex_);
    samples_.push_back(std::move(stored));
    return static_cast<int32_t>(samples_.size() - 1);
}

int32_t AudioEngine::SampleCount() {
    std::lock_guard lock(mutex_);
    return static_cast<int32_t>(samples_.size());
}

Voice& AudioEngine::ClaimVoice(int32_t sampleIndex, float gain, uint64_t startFrame) {
    auto free = std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.active; });
    Voice& voice = free != voices_.end() ? *free : voices_[0];
    voice.sampleIndex = sampleIndex;
    voice.position = 0.0;
    voice.active = true;
    voice.silentFrames = 0;
    voice.ageFrames = 0;
    voice.gain = gain > 0.0f ? gain : 0.0f;
    voice.startFrame = startFrame;
    return voice;
}

void AudioEngine::TriggerVoice(int32_t sampleIndex, float gain) {
    if (muted_.load()) return;  // dropped, not deferred
    std::lock_guard lock(mutex_);
    if (sampleIndex < 0 || static_cast<std::size_t>(sampleIndex) >= samples_.size()) return;
    ClaimVoice(sampleIndex, gain, renderedFrames_);
}

uint32_t AudioEngine::OutputClockRestartCount() {
    std::lock_guard lock(mutex_);
    return outputClock_.restarts;
}

void AudioEngine::ForgetOutputClock() {
    std::lock_guard lock(mutex_);
    ResetFrameClock(outputClock_, outputRate_);
}

uint64_t AudioEngine::RenderedFrameCount() {
    std::lock_guard lock(mutex_);
    return renderedFrames_;
}

void AudioEngine::SetMasterVolume(float value) {
    std::lock_guard lock(mutex_);
    masterGain_ = Clamp01(value);
}

void AudioEngine::SetAutoStop(bool enabled, float threshold, uint32_t holdMs,
                              uint32_t minimumAgeMs) {
    std::lock_guard lock(mutex_);
    autoStopEnabled_ = enabled;
    silenceThreshold_ = threshold;
    silenceHoldMs_ = holdMs;
    minimumAgeMs_ = minimumAgeMs;
}

void AudioEngine::SetOutputRate(uint32_t rate) {
    std::lock_guard lock(mutex_);
    outputRate_ = std::max<uint32_t>(rate, 1);
}

void AudioEngine::PrepareReverb(double sampleRate) {
    std::lock_guard lock(mutex_);
    reverb_.Prepare(sampleRate);
}

void AudioEngine::RenderBlock(int16_t* out, uint32_t frames) { RenderSpan({out}, frames, {}, std::nullopt); }

void AudioEngine::RenderBlock(int16_t* out, uint32_t frames, platform::PeriodMidiOut* midiOut) {
    RenderSpan({out}, frames, {}, std::nullopt, midiOut);
}

void AudioEngine::RenderFloatSpan(float* left, float* right, uint32_t frames,
                                  const platform::TransportPosition* transport, std::span<float* const> instrumentOut) {
    RenderSpan({nullptr, left, right}, frames, {}, std::nullopt, nullptr, transport, instrumentOut);
}

void AudioEngine::MixTarget::Silence(uint32_t frames) const {
    if (pcm != nullptr) std::fill(pcm, pcm + 2 * static_cast<std::size_t>(frames), int16_t{0});
    if (left != nullptr) std::fill(left, left + frames, 0.0f);
    if (right != nullptr) std::fill(right, right + frames, 0.0f);
}

void AudioEngine::MixTarget::Advance(uint32_t frames) {
    if (pcm != nullptr) pcm += 2 * static_cast<std::size_t>(frames);
    if (left != nullptr) left += frames;
    if (right != nullptr) right += frames;
}

void AudioEngine::RenderBlock(int16_t* out, uint32_t frames, std::span<float* const> instrumentOut) {
    RenderSpan({out}, frames, {}, std::nullopt, nullptr, nullptr, instrumentOut);
}

void AudioEngine::BeginInstrumentSpan(std::span<float* const> instrumentOut, uint32_t frames) {
    // A plugin host may leave any of them unconnected: with none connected nothing is mixed.
    splitSpan_ = !instrumentDry_.empty() && instrumentOut.size() >= static_cast<std::size_t>(kInstrumentCount) &&
                 std::any_of(instrumentOut.begin(), instrumentOut.end(), [](const float* to) { return to != nullptr; });
    for (std::size_t i = 0; i < instrumentOut.size(); ++i) {
        if (splitSpan_ && i < instrumentOut_.size()) {
            instrumentOut_[i] = instrumentOut[i];
        } else if (instrumentOut[i] != nullptr) {
            std::fill_n(instrumentOut[i], frames, 0.0f);
        }
    }
}

float* AudioEngine::InstrumentRow(int32_t sampleIndex) {
    // Samples outside the twelve are mixed into a row no output reads.
    const std::size_t row = sampleIndex >= 0 && sampleIndex < kInstrumentCount ? static_cast<std::size_t>(sampleIndex)
                                                                               : static_cast<std::size_t>(kInstrumentCount);
    return instrumentDry_.data() + row * kBlockFrames;
}

void AudioEngine::QueueTimedVoice(void* engine, int32_t sample, float gain, uint64_t frame) {
    auto& self = *static_cast<AudioEngine*>(engine);
    if (self.pendingStartCount_ == self.pendingStarts_.size()) {
        ++self.timeline_.figures.droppedStarts;
        return;
    }
    self.pendingStarts_[self.pendingStartCount_++] = {sample, gain, frame};
}

void AudioEngine::PushArrivedMidi(uint8_t status, FrameTime arrived, uint16_t songPosition) {
    arrivedMidi_.Push({status, songPosition,
                       std::chrono::duration_cast<std::chrono::nanoseconds>(arrived.time_since_epoch()).count()});
}

TimelineFigures AudioEngine::TimelineFiguresNow() {
    std::lock_guard lock(mutex_);
    return timeline_.figures;
}

std::span<const PlacedMidiByte> AudioEngine::PlaceSpanBytes(uint64_t spanStart, uint32_t frames,
                                                            std::span<const platform::PeriodMidiMessage> midi) {
    std::size_t count = 0;
    TimelineFigures& figures = timeline_.figures;
    for (const platform::PeriodMidiMessage& message : midi) {
        const bool songPosition = message.size == 3 && message.bytes[0] == kMidiSongPosition;
        if (message.size == 0 || (message.bytes[0] < 0xF8 && !songPosition) || count == spanBytes_.size()) continue;
        const uint16_t value = songPosition ? SongPositionOf(message.bytes[1], message.bytes[2]) : 0;
        spanBytes_[count++] = {spanStart + std::min(message.frame, frames - 1), message.bytes[0], true, value};
        ++figures.bytesOnFrames;
    }
    // Bytes that came by time: where their arrival falls on the line, inside this span.
    const uint64_t last = spanStart + frames - 1;
    uint64_t previous = spanStart;
    ArrivedMidiByte arrived;
    while (count < spanBytes_.size() && arrivedMidi_.Pop(arrived)) {
        uint64_t frame = spanStart;
        bool onItsFrame = outputClock_.anchored;
        if (outputClock_.anchored) {
            frame = FrameAtTime(outputClock_, FrameTime(std::chrono::nanoseconds(arrived.arrivedAt)));
            figures.leastSlackFrames = std::min(figures.leastSlackFrames,
                                                static_cast<int64_t>(frame) - static_cast<int64_t>(spanStart));
        }
        // The timeline acts on the bytes in this order: a byte never goes before the one ahead.
        if (frame < previous) {
            ++figures.lateBytes;
            frame = previous;
            onItsFrame = false;
        }
        if (frame > last) {
            frame = last;
            onItsFrame = false;
        }
        previous = std::max(previous, frame);
        spanBytes_[count++] = {frame, arrived.status, onItsFrame, arrived.songPosition};
        ++figures.bytesByTime;
    }
    // Bytes of both kinds in frame order, each kind keeping its own order; a handful at most.
    for (std::size_t i = 1; i < count; ++i) {
        const PlacedMidiByte byte = spanBytes_[i];
        std::size_t j = i;
        for (; j > 0 && spanBytes_[j - 1].frame > byte.frame; --j) spanBytes_[j] = spanBytes_[j - 1];
        spanBytes_[j] = byte;
    }
    return {spanBytes_.data(), count};
}

void AudioEngine::SetLinkSession(platform::LinkSessionHandle session) {
    std::lock_guard lock(mutex_);
    SetTimelineLinkSession(timeline_, session);
}

void AudioEngine::PrepareLinkSpan(uint32_t frames, std::optional<FrameTime> calledAt) {
    if (timeline_.source != StepSource::link) return;
    LinkSpanClock& clock = timeline_.link.clock;
    if (outputClock_.anchored) {
        // The filtered line, not the request's own time: a callback wobbles by a fraction of
        // its period, which would wobble every step by as much. The line puts the frame after
        // the span at the request; the span's first frame goes there instead, where it
        // starts to play.
        clock.frame = outputClock_.frame;
        clock.nanosPerFrame = outputClock_.nanosPerFrame;
        clock.nanos = std::llround(outputClock_.time + static_cast<double>(frames) * clock.nanosPerFrame);
        return;
    }
    // No device line (the stand-in, offline blocks): the span starts now, at the nominal rate.
    const FrameTime at = calledAt.value_or(std::chrono::steady_clock::now());
    clock.frame = renderedFrames_;
    clock.nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
    clock.nanosPerFrame = 1e9 / static_cast<double>(outputRate_);
}

void AudioEngine::RenderSpan(MixTarget out, uint32_t frames, std::span<const platform::PeriodMidiMessage> midi,
                             std::optional<FrameTime> calledAt, platform::PeriodMidiOut* midiOut,
                             const platform::TransportPosition* transport, std::span<float* const> instrumentOut) {
    std::lock_guard lock(mutex_);
    // The period's shared transport for the timeline, and the panel's tempo for the server.
    NoteTransport(timeline_, renderedFrames_, frames, transport);
    leadTempo_.store(static_cast<double>(timeline_.rate) * 60.0 / (4.0 * timeline_.nextFramesPerStep),
                     std::memory_order_relaxed);
    int64_t renderedAt = 0;
    if (calledAt) {
        // The frames after this span are the first a change made now can still reach: the
        // clock puts them at the time of the request.
        ReportFrameClock(outputClock_, *calledAt, renderedFrames_ + frames);
        renderedAt = std::chrono::duration_cast<std::chrono::nanoseconds>(calledAt->time_since_epoch()).count();
    }
    if (stopAllRequested_.exchange(false)) {
        for (Voice& v : voices_) {
            v.active = false;
            v.sampleIndex = -1;
            v.position = 0.0;
            v.gain = 0.0f;
        }
    }
    if (frames == 0) return;
    BeginInstrumentSpan(instrumentOut, frames);
    const bool muted = muted_.load();
    timeline_.rate = outputRate_;
    PrepareLinkSpan(frames, calledAt);
    const std::span<const PlacedMidiByte> bytes = PlaceSpanBytes(renderedFrames_, frames, midi);
    platform::PeriodMidiOut* room = midiOut;
    if (room == nullptr && midiOutByTime_.load(std::memory_order_relaxed)) {
        timedRoom_.count = 0;
        room = &timedRoom_;
    }
    const uint64_t periodStart = renderedFrames_;
    const uint32_t periodFrames = frames;
    BeginTimelineMidiOut(timeline_, room, renderedFrames_, frames);
    std::size_t nextByte = 0;
    // A piece at a time, so no voice is claimed before the mix has reached its frame: the slot
    // it takes, and a voice it may cut, are those of that frame whatever the period.
    while (frames > 0) {
        const uint32_t piece = std::min(frames, kBlockFrames);
        const uint64_t pieceEnd = renderedFrames_ + piece;
        std::size_t endByte = nextByte;
        while (endByte < bytes.size() && bytes[endByte].frame < pieceEnd) ++endByte;
        pendingStartCount_ = 0;
        RunTimelineSpan(timeline_, renderedFrames_, piece, bytes.subspan(nextByte, endByte - nextByte),
                        {muted ? nullptr : &QueueTimedVoice, this}, timelineEvents_, renderedAt);
        nextByte = endByte;
        if (muted) {
            out.Silence(piece);
            out.Advance(piece);
            if (splitSpan_) {
                for (float*& to : instrumentOut_) {
                    if (to != nullptr) to = std::fill_n(to, piece, 0.0f);
                }
            }
            renderedFrames_ += piece;  // time goes on while voices and reverb hold still
        } else {
            MixPiece(out, piece);
        }
        frames -= piece;
    }
    EndTimelineMidiOut(timeline_);
    splitSpan_ = false;
    if (room == &timedRoom_) QueueTimedMidiOut(periodStart, periodFrames, calledAt);
}

void AudioEngine::QueueTimedMidiOut(uint64_t periodStart, uint32_t frames, std::optional<FrameTime> calledAt) {
    // The line puts the frame after the period at the device's request: a frame of the period
    // starts to sound a period's time after its own place on the line, the first at the
    // request. Without a line (blocks rendered off a device), the period starts now, or where
    // the one before ended if that is later, so the times never go back.
    const double nanosPerFrame =
        outputClock_.anchored ? outputClock_.nanosPerFrame : 1e9 / static_cast<double>(outputRate_);
    const FrameTime first = outputClock_.anchored ? TimeAtFrame(outputClock_, periodStart + frames)
                                                  : calledAt.value_or(std::chrono::steady_clock::now());
    int64_t firstNanos = std::chrono::duration_cast<std::chrono::nanoseconds>(first.time_since_epoch()).count();
    if (!outputClock_.anchored) firstNanos = std::max(firstNanos, timedPeriodEnd_);
    timedPeriodEnd_ = firstNanos + std::llround(static_cast<double>(frames) * nanosPerFrame);
    for (uint32_t i = 0; i < timedRoom_.count; ++i) {
        const platform::PeriodMidiMessage& message = timedRoom_.messages[i];
        TimedMidiMessage timed;
        timed.dueAt = firstNanos + std::llround(static_cast<double>(message.frame) * nanosPerFrame);
        timed.size = message.size;
        timed.bytes = message.bytes;
        timedMidiOut_.Push(timed);
    }
}

void AudioEngine::MixPiece(MixTarget& out, uint32_t frames) {
    const uint64_t end = renderedFrames_ + frames;
    std::size_t next = 0;
    while (renderedFrames_ < end) {
        // The timeline gives its starts in frame order.
        for (; next < pendingStartCount_ && pendingStarts_[next].frame <= renderedFrames_; ++next) {
            const PendingStart& start = pendingStarts_[next];
            if (start.sample >= 0 && static_cast<std::size_t>(start.sample) < samples_.size()) {
                ClaimVoice(start.sample, start.gain, renderedFrames_);
            }
        }
        uint64_t until = end;
        if (next < pendingStartCount_) until = std::min(until, pendingStarts_[next].frame);
        const auto chunk = static_cast<uint32_t>(until - renderedFrames_);
        MixChunk(out, chunk);
        renderedFrames_ += chunk;
    }
}

void AudioEngine::MixChunk(MixTarget& out, uint32_t frames) {
    std::fill_n(dryL_.begin(), frames, 0.0f);
    std::fill_n(dryR_.begin(), frames, 0.0f);
    std::fill_n(sendL_.begin(), frames, 0.0f);
    std::fill_n(sendR_.begin(), frames, 0.0f);
    const bool split = splitSpan_;
    if (split) {
        for (std::size_t row = 0; row <= instrumentOut_.size(); ++row) {
            std::fill_n(instrumentDry_.begin() + static_cast<std::ptrdiff_t>(row * kBlockFrames), frames, 0.0f);
        }
    }

    // Streamed voices are mixed up to four to a pass, which cuts the accumulator traffic;
    // each frame still receives them in slot order, and a voice on the general path (or with
    // other sends) first mixes the group gathered before it.
    StreamGroup group;
    const uint64_t chunkStart = renderedFrames_;
    for (Voice& voice : voices_) {
        if (!voice.active || voice.sampleIndex < 0) continue;
        const bool sends = reverbEnabled_ && voice.sampleIndex < kSendCount;
        uint32_t from = 0;
        if (voice.startFrame > chunkStart) {
            const uint64_t wait = voice.startFrame - chunkStart;
            if (wait >= frames) continue;  // due in a later chunk
            from = static_cast<uint32_t>(wait);
        }
        float* const instrument = split ? InstrumentRow(voice.sampleIndex) : nullptr;
        VoiceStream stream;
        if (from == 0 && StreamVoice(voice, frames, sends, stream)) {
            stream.instrument = instrument;
            if (group.count > 0 && group.streams[0].sends != stream.sends) MixGroup(group);
            group.streams[group.count++] = stream;
            if (group.count == kStreamsPerPass) MixGroup(group);
            continue;
        }
        MixGroup(group);
        // A voice starting inside the chunk, as a timed trigger places it, is streamed from
        // its frame on by itself, after the voices before it.
        if (from > 0 && StreamVoice(voice, frames - from, sends, stream)) {
            stream.instrument = instrument;
            AddOneStream(stream, from);
            continue;
        }
        MixVoiceAnyStep(voice, sends, from, frames, instrument);
    }
    MixGroup(group);

    if (reverbEnabled_) {
        // The sends are consumed here, so the wet signal can take their place.
        reverb_.ProcessBlock(sendL_.data(), sendR_.data(), sendL_.data(), sendR_.data(), frames);
        const float returnLevel = returnLevel_;
        for (uint32_t f = 0; f < frames; ++f) {
            dryL_[f] += returnLevel * sendL_[f];
            dryR_[f] += returnLevel * sendR_[f];
        }
    }
    const float master = masterGain_;
    if (out.pcm != nullptr) {
        for (uint32_t f = 0; f < frames; ++f) {
            out.pcm[2 * f] = ToPcm16(master * dryL_[f]);
            out.pcm[2 * f + 1] = ToPcm16(master * dryR_[f]);
        }
    } else {
        for (uint32_t f = 0; f < frames; ++f) {
            out.left[f] = master * dryL_[f];
            out.right[f] = master * dryR_[f];
        }
    }
    if (split) WriteInstrumentOutputs(frames, out.pcm != nullptr);
    out.Advance(frames);
}

// Each instrument's row, its two channels' sum, at the master gain and halved, as the main
// pair's average would play before its 16-bit values are made; beside a float pair, as
// that pair's average is, unclamped.
void AudioEngine::WriteInstrumentOutputs(uint32_t frames, bool pcm) {
    const float scale = pcm ? 0.5f * masterGain_ * kPcm16Played : 0.5f * masterGain_;
    for (std::size_t i = 0; i < instrumentOut_.size(); ++i) {
        float* const to = instrumentOut_[i];
        if (to == nullptr) continue;
        const float* row = instrumentDry_.data() + i * kBlockFrames;
        if (pcm) {
            for (uint32_t f = 0; f < frames; ++f) to[f] = FullScale(scale * row[f]);
        } else {
            for (uint32_t f = 0; f < frames; ++f) to[f] = scale * row[f];
        }
        instrumentOut_[i] = to + frames;
    }
}

void AudioEngine::AddOneStream(const VoiceStream& stream, uint32_t at) {
    if (splitSpan_) {
        stream.sends ? AddStreams<true, true, 1>(&stream, at, 0, stream.frames)
                     : AddStreams<false, true, 1>(&stream, at, 0, stream.frames);
    } else {
        stream.sends ? AddStreams<true, false, 1>(&stream, at, 0, stream.frames)
                     : AddStreams<false, false, 1>(&stream, at, 0, stream.frames);
    }
}

void AudioEngine::MixVoiceAnyStep(Voice& voice, bool sends, uint32_t from, uint32_t frames, float* instrument) {
    const bool stops = autoStopEnabled_;
    if (instrument != nullptr) {
        if (sends) {
            stops ? MixVoiceAnyStep<true, true, true>(voice, from, frames, instrument)
                  : MixVoiceAnyStep<true, false, true>(voice, from, frames, instrument);
        } else {
            stops ? MixVoiceAnyStep<false, true, true>(voice, from, frames, instrument)
                  : MixVoiceAnyStep<false, false, true>(voice, from, frames, instrument);
        }
    } else if (sends) {
        stops ? MixVoiceAnyStep<true, true, false>(voice, from, frames, nullptr)
              : MixVoiceAnyStep<true, false, false>(voice, from, frames, nullptr);
    } else {
        stops ? MixVoiceAnyStep<false, true, false>(voice, from, frames, nullptr)
              : MixVoiceAnyStep<false, false, false>(voice, from, frames, nullptr);
    }
}

// A voice stepping by exactly 2 from a whole position reads source frame first + 2f at
// output frame f (t is 0), all in one half of its sample: it is streamed. Advances the voice
// past this chunk and describes what it adds; false leaves the voice to the general path
// (other steps, non-finite samples, or a silence hold that could end it within the chunk).
bool AudioEngine::StreamVoice(Voice& voice, uint32_t frames, bool sends, VoiceStream& stream) {
    const StoredSample& s = samples_[static_cast<std::size_t>(voice.sampleIndex)];
    const uint32_t rate = outputRate_;
    const auto first = static_cast<uint64_t>(voice.position);
    if (s.sampleRate != 2 * static_cast<uint64_t>(rate) || !s.finite ||
        static_cast<double>(first) != voice.position) {
        return false;
    }
    const uint64_t remaining = first < s.frames ? (s.frames - first + 1) / 2 : 0;
    const auto playable = static_cast<uint32_t>(std::min<uint64_t>(frames, remaining));
    if (autoStopEnabled_ &&
        voice.silentFrames + static_cast<uint64_t>(playable) >= FramesFor(rate, silenceHoldMs_)) {
        return false;
    }
    const uint64_t half = first & 1;
    // A start in the silence reads the zeros that end the half; playable frames never reach
    // past them (no more than a chunk's worth).
    const uint64_t offset = std::min<uint64_t>(first >> 1, s.left[half].size() - kSilentRoom);
    stream = {s.left[half].data() + offset, s.right[half].data() + offset, voice.gain,
              sends ? sends_[static_cast<std::size_t>(voice.sampleIndex)] : 0.0f, playable, sends};
    // The next chunk of this voice follows in memory; asking for it now overlaps its fetch
    // with the mixing of this and the other voices (many streams, more than the processor
    // follows by itself).
    const std::size_t halfSize = s.left[half].size() - offset;
    for (std::size_t k = playable; k < std::min<std::size_t>(halfSize, 2 * std::size_t{playable}); k += 16) {
        __builtin_prefetch(stream.left + k);
        __builtin_prefetch(stream.right + k);
    }
    if (autoStopEnabled_) {
        const uint32_t loudAfter = LoudFramesEnd(stream);
        voice.silentFrames = loudAfter == 0 ? voice.silentFrames + playable : playable - loudAfter;
        voice.ageFrames += playable;
    }
    voice.position = static_cast<double>(first + 2 * static_cast<uint64_t>(playable));
    voice.active = playable == frames;  // fewer only when it played out
    return true;
}

// One past the last frame louder than the silence threshold; 0 when none is. Scanned from
// the end four frames at a time: a tail that is quiet throughout is scanned whole.
uint32_t AudioEngine::LoudFramesEnd(const VoiceStream& s) const {
    const float threshold = silenceThreshold_;
    const auto loud = [&](uint32_t k) {
        return std::max(std::fabs(s.left[k]), std::fabs(s.right[k])) > threshold;
    };
    uint32_t end = s.frames;
    for (; end % 4 != 0; --end) {
        if (loud(end - 1)) return end;
    }
    const dsp::Lanes limit = dsp::Broadcast(threshold);
    for (; end > 0; end -= 4) {
        // Streamed samples are finite, so "either channel above" is "their larger one above".
        const dsp::LaneBits above = (dsp::Magnitude(dsp::LoadLanes(s.left + end - 4)) > limit) |
                                    (dsp::Magnitude(dsp::LoadLanes(s.right + end - 4)) > limit);
        if (dsp::AnyLane(above)) {
            for (uint32_t k = end; k > end - 4; --k) {
                if (loud(k - 1)) return k;
            }
        }
    }
    return 0;
}

// Mixes the gathered streams and empties the group.
void AudioEngine::MixGroup(StreamGroup& group) {
    if (group.count == 0) return;
    if (splitSpan_) {
        group.streams[0].sends ? MixGroupWith<true, true>(group) : MixGroupWith<false, true>(group);
    } else {
        group.streams[0].sends ? MixGroupWith<true, false>(group) : MixGroupWith<false, false>(group);
    }
    group.count = 0;
}

// Frames [from, until) of every stream of the group, added in group (slot) order to the
// chunk's frames from `at` on; with kSplit each also into its instrument's row, both
// channels summed.
template <bool kSends, bool kSplit, int kCount>
void AudioEngine::AddStreams(const VoiceStream* streams, uint32_t at, uint32_t from, uint32_t until) {
    float* __restrict dryL = dryL_.data() + at;
    float* __restrict dryR = dryR_.data() + at;
    float* __restrict sendL = sendL_.data() + at;
    float* __restrict sendR = sendR_.data() + at;
    dsp::Lanes gains[kCount], sends[kCount];
    for (int i = 0; i < kCount; ++i) {
        gains[i] = dsp::Broadcast(streams[i].gain);
        sends[i] = dsp::Broadcast(streams[i].send);
    }
    uint32_t f = from;
    for (; f + 4 <= until; f += 4) {
        dsp::Lanes dl = dsp::LoadLanes(dryL + f), dr = dsp::LoadLanes(dryR + f);
        dsp::Lanes sl = {}, sr = {};
        if constexpr (kSends) {
            sl = dsp::LoadLanes(sendL + f);
            sr = dsp::LoadLanes(sendR + f);
        }
        for (int i = 0; i < kCount; ++i) {
            const dsp::Lanes gl = gains[i] * dsp::LoadLanes(streams[i].left + f);
            const dsp::Lanes gr = gains[i] * dsp::LoadLanes(streams[i].right + f);
            dl += gl;
            dr += gr;
            if constexpr (kSends) {
                sl += sends[i] * gl;
                sr += sends[i] * gr;
            }
            if constexpr (kSplit) {
                float* const row = streams[i].instrument + at + f;
                dsp::StoreLanes(row, dsp::LoadLanes(row) + (gl + gr));
            }
        }
        dsp::StoreLanes(dryL + f, dl);
        dsp::StoreLanes(dryR + f, dr);
        if constexpr (kSends) {
            dsp::StoreLanes(sendL + f, sl);
            dsp::StoreLanes(sendR + f, sr);
        }
    }
    for (; f < until; ++f) {
        for (int i = 0; i < kCount; ++i) {
            const float gl = streams[i].gain * streams[i].left[f];
            const float gr = streams[i].gain * streams[i].right[f];
            dryL[f] += gl;
            dryR[f] += gr;
            if constexpr (kSends) {
                sendL[f] += streams[i].send * gl;
                sendR[f] += streams[i].send * gr;
            }
            if constexpr (kSplit) streams[i].instrument[at + f] += gl + gr;
        }
    }
}

// Streams end at different frames: add all of them up to the first end, drop the ones that
// ended (keeping the others' order), and go on with the rest.
template <bool kSends, bool kSplit>
void AudioEngine::MixGroupWith(StreamGroup& group) {
    VoiceStream* streams = group.streams.data();
    int count = group.count;
    uint32_t from = 0;
    while (count > 0) {
        uint32_t until = streams[0].frames;
        for (int i = 1; i < count; ++i) until = std::min(until, streams[i].frames);
        switch (count) {
            case 1: AddStreams<kSends, kSplit, 1>(streams, 0, from, until); break;
            case 2: AddStreams<kSends, kSplit, 2>(streams, 0, from, until); break;
            case 3: AddStreams<kSends, kSplit, 3>(streams, 0, from, until); break;
            default: AddStreams<kSends, kSplit, 4>(streams, 0, from, until); break;
        }
        from = until;
        count = static_cast<int>(std::remove_if(streams, streams + count,
                                                [until](const VoiceStream& s) { return s.frames == until; }) -
                                 streams);
    }
}

template <bool kSends, bool kAutoStop, bool kSplit>
void AudioEngine::MixVoiceAnyStep(Voice& voice, uint32_t from, uint32_t frames, [[maybe_unused]] float* instrument) {
    const StoredSample& s = samples_[static_cast<std::size_t>(voice.sampleIndex)];
    const uint64_t n = s.frames;
    const double step = static_cast<double>(s.sampleRate) / static_cast<double>(outputRate_);
    const float gain = voice.gain;
    const float send = kSends ? sends_[static_cast<std::size_t>(voice.sampleIndex)] : 0.0f;
    const uint64_t minimumAge = FramesFor(outputRate_, minimumAgeMs_);
    const uint64_t minimumSilence = FramesFor(outputRate_, silenceHoldMs_);
    const float threshold = silenceThreshold_;

    double position = voice.position;
    uint32_t silent = voice.silentFrames;
    uint32_t age = voice.ageFrames;
    bool active = true;
    for (uint32_t f = from; f < frames; ++f) {
        const auto i = static_cast<uint64_t>(position);
        if (i >= n) {
            active = false;  // played out
            break;
        }
        const uint64_t j = std::min(i + 1, n - 1);
        const auto t = static_cast<float>(position - static_cast<double>(i));
        const float li = s.Left(i), ri = s.Right(i);
        const float l = li + (s.Left(j) - li) * t;
        const float r = ri + (s.Right(j) - ri) * t;
        const float gl = gain * l;
        const float gr = gain * r;
        dryL_[f] += gl;
        dryR_[f] += gr;
        if constexpr (kSends) {
            sendL_[f] += send * gl;
            sendR_[f] += send * gr;
        }
        if constexpr (kSplit) instrument[f] += gl + gr;
        if constexpr (kAutoStop) {
            silent = std::max(std::fabs(l), std::fabs(r)) <= threshold ? silent + 1 : 0;
            ++age;
            if (age >= minimumAge && silent >= minimumSilence) {
                active = false;  // freed for silence; the position stays where it was
                break;
            }
        }
        position += step;
    }
    voice.position = position;
    voice.silentFrames = silent;
    voice.ageFrames = age;
    voice.active = active;
}

std::size_t AudioEngine::SampleStoreBytes() {
    std::lock_guard lock(mutex_);
    std::size_t bytes = 0;
    for (const StoredSample& s : samples_) {
        for (const Frames* half : {&s.left[0], &s.left[1], &s.right[0], &s.right[1]}) {
            bytes += half->capacity() * sizeof(float);
        }
    }
    return bytes;
}

Voice AudioEngine::VoiceAt(int slot) {
    std::lock_guard lock(mutex_);
    return voices_.at(static_cast<std::size_t>(slot));
}

int AudioEngine::ActiveVoiceCount() {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(),
                                          [](const Voice& v) { return v.active; }));
}

float AudioEngine::ReverbWet() {
    std::lock_guard lock(mutex_);
    return reverb_.Wet();
}

}  // namespace quillmark

// What the timeline sends out: MIDI clock on the internal grid's frames with Start, Stop and
// Continue, and the steps' instruments as drum notes with their note-offs, written into each
// period's room; then the engine through a headless device that carries MIDI out, where the
// notes must land on the very frames the voices began on.
// Sections: the timeline alone · the engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <span>
#include <vector>

#include "audio/AudioEngine.h"
#include "audio/StepTimeline.h"
#include "platform/headless/HeadlessAudio.h"
#include "tests/audio/SampleFixtures.h"

namespace quillmark {
namespace {

namespace headless = platform::headless;
using Bytes = std::vector<uint8_t>;

struct Sent {
    uint64_t frame = 0;
    Bytes bytes;
    bool operator==(const Sent&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Sent& s) {
    os << s.frame << ":";
    for (const uint8_t b : s.bytes) os << " " << std::hex << int{b} << std::dec;
    return os;
}

// --- the timeline alone ---

// Spans run back to back as the engine runs them, each with a room of its own (or none);
// what was sent is kept on output frames, and what sounded beside it.
struct OutSpans {
    StepTimeline timeline;
    TimelineEvents events;
    std::vector<Sent> sent;
    std::vector<uint64_t> voices;
    uint64_t next = 0;
    bool room = true;

    // A voice on every step, of no instrument: it sounds and sends no note.
    OutSpans() {
        timeline.midiOut.clockOut = true;
        for (auto& hits : timeline.score.hits) hits[0] = {0, 1.0f};
        timeline.score.counts.fill(1);
    }

    std::vector<int32_t> samples;  // beside voices
    static void Start(void* self, int32_t sample, float, uint64_t frame) {
        static_cast<OutSpans*>(self)->voices.push_back(frame);
        static_cast<OutSpans*>(self)->samples.push_back(sample);
    }
    void Span(uint32_t frames, std::span<const PlacedMidiByte> bytes = {}) {
        platform::PeriodMidiOut out;
        BeginTimelineMidiOut(timeline, room ? &out : nullptr, next, frames);
        RunTimelineSpan(timeline, next, frames, bytes, {&Start, this}, events, 0);
        EndTimelineMidiOut(timeline);
        for (uint32_t i = 0; i < out.count; ++i) {
            const platform::PeriodMidiMessage& m = out.messages[i];
            EXPECT_LT(m.frame, frames);
            sent.push_back({next + m.frame, Bytes(m.bytes.begin(), m.bytes.begin() + m.size)});
        }
        next += frames;
        for (TimelineEvent e; events.Pop(e);) {
        }
    }
    void Until(uint64_t end, uint32_t size) {
        while (next < end) Span(static_cast<uint32_t>(std::min<uint64_t>(size, end - next)));
    }
    std::vector<Sent> Take() { return std::exchange(sent, {}); }
};

std::vector<uint64_t> FramesOf(const std::vector<Sent>& sent, uint8_t status) {
    std::vector<uint64_t> frames;
    for (const Sent& s : sent) {
        if (s.bytes[0] == status) frames.push_back(s.frame);
    }
    return frames;
}

// Clock c of a grid anchored at `anchor` at a whole tempo: anchor + c × rate × 15 / (6 × bpm),
// rounded half up, in integers.
uint64_t ClockGridFrame(uint64_t anchor, uint64_t c, uint64_t bpm, uint64_t rate = 48000) {
    return anchor + (2 * c * rate * 15 + 6 * bpm) / (2 * 6 * bpm);
}

const uint32_t kSpanSizes[] = {1, 64, 441, 512, 1000};

TEST(TimelineMidiOut, ClockIsSixPerStepOnTheGridsFramesWithStartFirstAndStopAtTheStop) {
    for (const uint32_t size : kSpanSizes) {
        SCOPED_TRACE(::testing::Message() << "spans of " << size);
        OutSpans s;
        SetTimelineTempo(s.timeline, 133.0);
        s.Until(2 * size, size);
        EXPECT_TRUE(s.Take().empty()) << "stopped, the clock says nothing";
        StartTimeline(s.timeline);
        const uint64_t anchor = s.next;
        constexpr uint64_t kClocks = 6 * 20;  // past the end of the pattern
        s.Until(ClockGridFrame(anchor, kClocks - 1, 133) + 1, size);
        const std::vector<Sent> sent = s.Take();

        ASSERT_GE(sent.size(), 3u);
        EXPECT_EQ(sent[0], (Sent{anchor, {0xF2, 0, 0}})) << "song position 0 before Start";
        EXPECT_EQ(sent[1], (Sent{anchor, {0xFA}}));
        EXPECT_EQ(sent[2], (Sent{anchor, {0xF8}})) << "the first clock after Start";
        std::vector<uint64_t> want;
        for (uint64_t c = 0; c < kClocks; ++c) want.push_back(ClockGridFrame(anchor, c, 133));
        EXPECT_EQ(FramesOf(sent, 0xF8), want);
        // Every sixth clock is a step's own frame.
        ASSERT_EQ(s.voices.size(), kClocks / 6);
        for (std::size_t k = 0; k < s.voices.size(); ++k) EXPECT_EQ(s.voices[k], want[6 * k]) << k;

        StopTimeline(s.timeline);
        const uint64_t stoppedAt = s.next;
        s.Until(stoppedAt + 20000, size);
        EXPECT_EQ(s.Take(), (std::vector<Sent>{{stoppedAt, {0xFC}}})) << "Stop, and no clock after it";
    }
}

TEST(TimelineMidiOut, ATempoChangeKeepsSixClocksToEveryStepAcrossTheNewAnchor) {
    OutSpans s;
    SetTimelineTempo(s.timeline, 120.0);
    StartTimeline(s.timeline);
    s.Until(6500, 441);  // step 1 is due at 6000
    SetTimelineTempo(s.timeline, 133.0);
    s.Until(60000, 441);
    const std::vector<uint64_t> clocks = FramesOf(s.Take(), 0xF8);
    ASSERT_GE(s.voices.size(), 5u);
    // Step 2 still comes at 12 000; the clocks from there are the new tempo's grid.
    EXPECT_EQ(s.voices[2], 12000u);
    for (std::size_t k = 0; k + 1 < s.voices.size(); ++k) {
        const auto in = std::count_if(clocks.begin(), clocks.end(),
                                      [&](uint64_t f) { return f >= s.voices[k] && f < s.voices[k + 1]; });
        EXPECT_EQ(in, 6) << "between steps " << k << " and " << k + 1;
    }
    for (uint64_t c = 0; c < 6 * 3; ++c) EXPECT_NE(std::find(clocks.begin(), clocks.end(), ClockGridFrame(12000, c, 133)), clocks.end()) << c;
}

TEST(TimelineMidiOut, WithoutRoomNothingIsWrittenAndTheClockKeepsItsGrid) {
    OutSpans s;
    SetTimelineTempo(s.timeline, 133.0);
    StartTimeline(s.timeline);
    s.room = false;
    s.Until(30000, 512);
    EXPECT_TRUE(s.Take().empty());
    s.room = true;
    const uint64_t from = s.next;
    s.Until(50000, 512);
    std::vector<uint64_t> want;
    for (uint64_t c = 0; ClockGridFrame(0, c, 133) < 50000; ++c) {
        if (ClockGridFrame(0, c, 133) >= from) want.push_back(ClockGridFrame(0, c, 133));
    }
    EXPECT_EQ(FramesOf(s.Take(), 0xF8), want) << "no burst of the clocks it could not write";
}

TEST(TimelineMidiOut, ClockOutSwitchedOnDuringARunContinuesAtTheNextStepAndOffSendsStop) {
    OutSpans s;
    s.timeline.midiOut.clockOut = false;
    StartTimeline(s.timeline);  // 120 BPM: step k at 6000 k
    s.Until(8000, 512);
    EXPECT_TRUE(s.Take().empty());
    SetTimelineClockOut(s.timeline, true);
    s.Until(30000, 512);
    std::vector<Sent> sent = s.Take();
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[0], (Sent{12000, {0xF2, 2, 0}})) << "the step it joins at";
    EXPECT_EQ(sent[1], (Sent{12000, {0xFB}}));
    std::vector<uint64_t> want;
    for (uint64_t f = 12000; f < 30000; f += 1000) want.push_back(f);
    EXPECT_EQ(FramesOf(sent, 0xF8), want);

    SetTimelineClockOut(s.timeline, false);
    const uint64_t offAt = s.next;
    s.Until(50000, 512);
    EXPECT_EQ(s.Take(), (std::vector<Sent>{{offAt, {0xFC}}}));
}

TEST(TimelineMidiOut, UnderMidiClockTheClockAndTransportItFollowsArePassedOnTheirFrames) {
    OutSpans s;
    SetTimelineSource(s.timeline, StepSource::midiClock);
    // A Song Position goes on with its value: 167 sixteenths, 0x27 and 1 as MIDI sends them.
    std::vector<PlacedMidiByte> bytes{{10, 0xFA},  {10, 0xF8}, {300, 0xF8},         {400, 0xFC},
                                      {440, 0xF2, true, 167}, {450, 0xFB}, {500, 0xF8}};
    s.Span(512, bytes);
    std::vector<Sent> want;
    for (const PlacedMidiByte& b : bytes) want.push_back({b.frame, {b.status}});
    want[4].bytes = {0xF2, 0x27, 0x01};
    EXPECT_EQ(s.Take(), want);
    StartTimeline(s.timeline);  // the run switch while following: no Start of its own
    s.Span(512);
    StopTimeline(s.timeline);
    s.Span(512);
    EXPECT_TRUE(s.Take().empty());
}

// A machine following our clock out from the moment it is switched on during a run plays
// what we play from there: the step our Song Position names on the step's own frame, each
// step after it on its frame, through the end of the pattern and round again.
TEST(TimelineMidiOut, AFollowerOfAJoinPlaysOurStepsOnOurFrames) {
    for (const uint32_t size : {441u, 512u}) {
        SCOPED_TRACE(size);
        OutSpans leader, follower;
        for (OutSpans* side : {&leader, &follower}) {
            // Step k starts sample k, so what sounded tells which step played.
            for (int k = 0; k < kTimelineSteps; ++k) side->timeline.score.hits[static_cast<std::size_t>(k)][0] = {k, 1.0f};
            side->timeline.midiOut.clockOut = false;
        }
        SetTimelineSource(follower.timeline, StepSource::midiClock);
        SetTimelineTempo(leader.timeline, 133.0);
        StartTimeline(leader.timeline);
        while (leader.next < 20000) {
            leader.Span(size);
            follower.Span(size);
        }
        SetTimelineClockOut(leader.timeline, true);
        const std::size_t before = leader.voices.size();
        while (leader.next < 200000) {
            leader.Span(size);
            std::vector<PlacedMidiByte> heard;
            for (const Sent& m : leader.Take()) {
                const uint16_t position = m.bytes[0] == 0xF2 ? static_cast<uint16_t>(m.bytes[1] | m.bytes[2] << 7) : 0;
                heard.push_back({m.frame, m.bytes[0], true, position});
            }
            follower.Span(size, heard);
        }
        ASSERT_GT(leader.voices.size(), before + 16) << "round the pattern";
        // The join is at the first step after clock out came on.
        const auto joined = static_cast<std::ptrdiff_t>(before);
        EXPECT_EQ(follower.voices, std::vector<uint64_t>(leader.voices.begin() + joined, leader.voices.end()));
        EXPECT_EQ(follower.samples, std::vector<int32_t>(leader.samples.begin() + joined, leader.samples.end()));
    }
}

// --- notes ---

// Instrument i on step i, on a 120 BPM grid.
void NoteSpans(OutSpans& s) {
    s.timeline.midiOut.clockOut = false;
    s.timeline.score.counts.fill(0);
    s.timeline.midiOut.notesOut = true;
    for (int k = 0; k < kStepHitLimit; ++k) {
        s.timeline.score.hits[static_cast<std::size_t>(k)][0] = {0, 1.0f, static_cast<int8_t>(k)};
        s.timeline.score.counts[static_cast<std::size_t>(k)] = 1;
    }
}

TEST(TimelineMidiOut, NotesGoOnTheVoicesFramesOnChannelTenAndEndTenMillisecondsLater) {
    for (const uint32_t size : kSpanSizes) {
        SCOPED_TRACE(::testing::Message() << "spans of " << size);
        OutSpans s;
        NoteSpans(s);
        s.timeline.score.hits[1][1] = {0, 0.5f, 11};  // two at once on step 1
        s.timeline.score.counts[1] = 2;
        StartTimeline(s.timeline);
        s.Until(12 * 6000, size);
        const std::vector<Sent> sent = s.Take();
        std::vector<Sent> ons, offs;
        for (const Sent& m : sent) (m.bytes[0] == 0x99 ? ons : offs).push_back(m);
        ASSERT_EQ(ons.size(), 13u);
        ASSERT_EQ(offs.size(), 13u);
        std::vector<uint64_t> onFrames;
        for (const Sent& m : ons) onFrames.push_back(m.frame);
        EXPECT_EQ(onFrames, s.voices);
        EXPECT_EQ(ons[0], (Sent{0, {0x99, 40, 127}}));
        EXPECT_EQ(ons[1], (Sent{6000, {0x99, 49, 127}}));
        EXPECT_EQ(ons[2], (Sent{6000, {0x99, 36, 64}}));
        EXPECT_EQ(ons[12], (Sent{66000, {0x99, 36, 127}}));
        for (std::size_t i = 0; i < ons.size(); ++i) {
            EXPECT_EQ(offs[i], (Sent{ons[i].frame + 480, {0x89, ons[i].bytes[1], 0}})) << i;
        }
    }
}

TEST(TimelineMidiOut, AStopLeavesNoNoteHangingAndAMutedEngineSendsNoNotes) {
    OutSpans s;
        NoteSpans(s);
    StartTimeline(s.timeline);
    s.Until(6100, 512);  // step 1's note sounds at 6000, its off would be at 6480
    StopTimeline(s.timeline);
    const uint64_t stoppedAt = s.next;
    s.Until(20000, 512);
    const std::vector<Sent> sent = s.Take();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[2], (Sent{6000, {0x99, 49, 127}}));
    EXPECT_EQ(sent[3], (Sent{stoppedAt, {0x89, 49, 0}}));

    // Notes out off: notes already sounding still end.
    StartTimeline(s.timeline);
    s.Until(s.next + 100, 100);
    SetTimelineNotesOut(s.timeline, false);
    s.Until(s.next + 20000, 512);
    const std::vector<Sent> after = s.Take();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[1].bytes, (Bytes{0x89, 40, 0}));
}

TEST(TimelineMidiOut, VelocityFollowsTheLineVolume) {
    struct Case {
        float gain;
        uint8_t velocity;
    };
    for (const Case c : {Case{1.0f, 127}, Case{0.5f, 64}, Case{0.25f, 32}, Case{0.001f, 1}, Case{0.0f, 1},
                         Case{2.0f, 127}, Case{-1.0f, 1}}) {
        EXPECT_EQ(NoteVelocity(c.gain), c.velocity) << c.gain;
    }
}

TEST(TimelineMidiOut, TheNoteMapTakesOnlyMidiNotesForTheTwelveInstruments) {
    struct Case {
        int instrument;
        int note;
        bool taken;
    };
    for (const Case c : {Case{0, 0, true}, Case{11, 127, true}, Case{5, 44, true}, Case{0, 128, false},
                         Case{0, -1, false}, Case{12, 40, false}, Case{-1, 40, false}}) {
        StepTimeline t;
        EXPECT_EQ(SetTimelineNote(t, c.instrument, c.note), c.taken) << c.instrument << " " << c.note;
        if (c.taken) EXPECT_EQ(t.midiOut.noteMap[static_cast<std::size_t>(c.instrument)], c.note);
        else EXPECT_EQ(t.midiOut.noteMap, kDefaultNoteMap);
    }
}

// --- the engine ---

std::vector<uint64_t> SoundingFrames(const std::vector<int16_t>& stereo, uint64_t first) {
    std::vector<uint64_t> frames;
    for (std::size_t i = 0; i < stereo.size(); i += 2) {
        if (stereo[i] != 0) frames.push_back(first + i / 2);
    }
    return frames;
}

TEST(TimelineMidiOutEngine, ThroughADeviceTheNotesLandOnTheFramesTheClicksSounded) {
    for (const uint32_t period : {128u, 441u, 1024u}) {
        SCOPED_TRACE(::testing::Message() << "period " << period);
        headless::ResetHeadlessAudio();
        headless::SetHeadlessAudioPeriod(period);
        headless::SetHeadlessAudioMidiOut(true);
        AudioEngine engine;
        ASSERT_EQ(engine.AddSample(testing::MakeMono(48000, {0.5f})), 0);
        ASSERT_TRUE(engine.OpenOutput());
        headless::PullHeadlessAudio(period);
        engine.EditTimeline([](StepTimeline& t) {
            for (std::size_t k = 0; k < kTimelineSteps; k += 2) {
                t.score.hits[k][0] = {0, 1.0f, 11};
                t.score.counts[k] = 1;
            }
            SetTimelineTempo(t, 133.0);
            SetTimelineClockOut(t, true);
            SetTimelineNotesOut(t, true);
            return StartTimeline(t);
        });
        std::vector<uint64_t> sounded;
        uint64_t at = period;
        while (at < 8 * 5414) {
            for (const uint64_t f : SoundingFrames(headless::PullHeadlessAudio(period), at)) sounded.push_back(f);
            at += period;
        }
        const std::vector<headless::SentMidiMessage> sent = headless::TakeHeadlessAudioMidiOut();
        std::vector<uint64_t> ons;
        uint64_t clocks = 0;
        for (const auto& m : sent) {
            if (m.bytes[0] == 0x99) ons.push_back(m.frame);
            clocks += m.bytes[0] == 0xF8;
        }
        ASSERT_EQ(sounded.size(), 4u);
        EXPECT_EQ(ons, sounded);
        EXPECT_EQ(sent.front().bytes, (std::vector<uint8_t>{0xF2, 0, 0}));
        EXPECT_EQ(sent.front().frame, period);
        uint64_t wantClocks = 0;
        while (ClockGridFrame(period, wantClocks, 133) < at) ++wantClocks;
        EXPECT_EQ(clocks, wantClocks);
        EXPECT_EQ(headless::HeadlessAudioMidiOutRefused(), 0u);
        engine.CloseOutput();
    }
    headless::ResetHeadlessAudio();
}

}  // namespace
}  // namespace quillmark

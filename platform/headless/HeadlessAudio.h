#pragma once
// Test-facing side of the headless audio output (platform/AudioOutput.h). A device here is a
// record with a chosen period; nothing plays by itself. A test pulls frames through the open
// device's fill function by hand, as a sound server's thread would, from any thread. Opens,
// starts and closes are counted, and opening or starting can be made to fail. Several
// devices may be open at once; "the running device" below is the most recently opened one
// still open, and the pulls that name a device reach that one instead.
// Sections: set-up · pulling · records.

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/AudioOutput.h"

namespace quillmark::platform::headless {

// --- set-up ---

// Closes nothing, forgets every record and hook: the next open succeeds with a 512-frame
// period. A test that leaves a device open must close it through its owner first.
void ResetHeadlessAudio();
// Period that devices opened from now on report and are pulled with.
void SetHeadlessAudioPeriod(uint32_t frames);
// Status that every following open (or start) answers; ok lets them succeed again.
void SetHeadlessAudioOpenResult(AudioOutputStatus status);
void SetHeadlessAudioStartResult(AudioOutputStatus status);
// Marks the running device as dropped by its server: pulls give nothing from now on and its
// health is serverGone; it still has to be closed.
void DropHeadlessAudioServer();
// Time of the first pull of devices started from now on; each later pull is stamped exactly
// that many frames further on at the device's rate. Without it, the time of the start.
void SetHeadlessAudioStartTime(std::chrono::steady_clock::time_point time);
// Runs once inside the next CloseAudioOutput, before the device stops calling its fill
// function: pulls made from the hook arrive while the close is under way.
void SetHeadlessAudioCloseHook(std::function<void()> hook);

// A MIDI message the running device's next pull hands its fill on `frame` of the period, as
// a JACK client's MIDI input would (the pull drops one beyond its period); in frame order.
void QueueHeadlessPeriodMidi(uint32_t frame, std::initializer_list<uint8_t> bytes);
void QueueHeadlessPeriodMidi(uint32_t frame, std::span<const uint8_t> bytes);

// Devices opened from now on share a transport as a JACK client does (false after a reset):
// they may be made timebase master, and take the positions queued below.
void SetHeadlessAudioSharesTransport(bool shares);
// The shared transport the running device's next pull hands its fill (once); pulls without
// one hand none.
void QueueHeadlessTransport(const TransportPosition& position);
// The tempo the running device's timebase master gives the server now; none while it is no
// master (or no device runs).
std::optional<double> HeadlessTimebaseTempo();
// Devices opened from now on carry MIDI out beside their audio, as a JACK client's port
// does: each pull hands the fill room for a period's messages and keeps what it wrote. Its
// name is the client's and "midi_out"; a device opened while another of its client name is
// open gets the name with "-01" (then "-02" …), as a JACK server names a second client.
void SetHeadlessAudioMidiOut(bool carries);
// The MIDI input port under which a device carrying MIDI out offers its own MIDI out, as our
// JACK client's is listed (the first of its name: "JACK: " and AudioOutputMidiOutName).
inline constexpr char kHeadlessOwnMidiOutPort[] = "JACK: Percussomatic:midi_out";
// The MIDI inputs of the server's other clients that a device carrying MIDI out offers as
// its destinations (none after a reset); and where the running device's MIDI out is
// connected now (empty: nowhere, or no device).
void SetHeadlessAudioMidiDestinations(std::vector<std::string> destinations);
std::string HeadlessAudioMidiConnection();
// Devices opened from now on can carry mono outputs beside their pair, as a JACK client's
// own ports do (false after a reset): each pull hands the fill a buffer for each, filled with
// NaN beforehand so a frame left unwritten shows, and keeps what it wrote.
void SetHeadlessAudioMonoOutputs(bool carries);
// The running device's mono outputs now, by name in their order; none without.
std::vector<std::string> HeadlessAudioMonoOutputNames();
// What the running device's fill wrote into each of its mono outputs since the last call
// (or since they were set), one run of frames per output.
std::vector<std::vector<float>> TakeHeadlessAudioMonoOut();

// --- pulling ---

// Calls the running device's fill function for `frames` frames and returns what it wrote
// (2 × frames values). Empty when no device is running. Waits for a close in progress.
std::vector<int16_t> PullHeadlessAudio(uint32_t frames);
// The same into the caller's room for 2 × frames values, allocating nothing itself unless
// the device carries mono outputs now; false (and nothing written) when no device is running.
bool PullHeadlessAudioInto(int16_t* out, uint32_t frames);
// The same from the device given; empty (false) when it is not open and running.
std::vector<int16_t> PullHeadlessAudio(AudioOutputHandle device, uint32_t frames);
bool PullHeadlessAudioInto(AudioOutputHandle device, int16_t* out, uint32_t frames);
// `count` periods of the running device, one fill call each, concatenated.
std::vector<int16_t> PullHeadlessAudioPeriods(uint32_t count);

// --- records ---

struct HeadlessAudioRecord {
    int opens = 0;       // successful opens
    int refusedOpens = 0;
    int starts = 0;      // successful starts
    int closes = 0;
    int openDevices = 0;      // open now
    int mostOpenDevices = 0;  // the most that were ever open at once
    int fillCalls = 0;
    AudioOutputRequest lastRequest{};
};
HeadlessAudioRecord HeadlessAudioRecordNow();
// A message the running device's fill sent out, on its output frame (counted from the first
// pull, as the engine counts its rendered frames).
struct SentMidiMessage {
    uint64_t frame = 0;
    std::vector<uint8_t> bytes;
    bool operator==(const SentMidiMessage&) const = default;
};
// What the running device's fill sent since the last call, in the order sent; and how many
// messages its full rooms refused.
std::vector<SentMidiMessage> TakeHeadlessAudioMidiOut();
uint32_t HeadlessAudioMidiOutRefused();
// The most recently opened device still open, nullptr when none is.
AudioOutputHandle OpenHeadlessAudioDevice();
bool HeadlessAudioRunning();

}  // namespace quillmark::platform::headless

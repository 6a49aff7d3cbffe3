/*
 * Sends timed MIDI messages to an output port from a thread of its own. Open starts the thread;
 * Run moves messages from the engine's queue to pending_ and passes those that are due to SendNow,
 * which also records the sounding notes. Close and Finish both turn the engine's timed output off,
 * signal the thread and end in Stop, which joins it, ends the sounding notes and closes the port.
 * mutex_ guards the state shared with the thread, while gone_ is atomic so that PortGone can read
 * it without the lock.
 */
#include "midi/MidiSender.h"

#include "midi/MidiPort.h"
#include "platform/Thread.h"
#include "sequencer/AppMessages.h"

namespace quillmark {

namespace {

constexpr uint8_t kDrumControl = 0xB9;  // control change on the notes' channel, 10
constexpr uint8_t kAllNotesOff = 123;

// dueAt counts nanoseconds on steady_clock, so the result can be compared with now().
std::chrono::steady_clock::time_point At(int64_t nanos) {
    return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(nanos));
}

}  // namespace

MidiSender::MidiSender(AudioEngine& engine, const std::atomic<platform::WindowHandle>* owner)
    : engine_(engine), owner_(owner) {}

MidiSender::~MidiSender() { Close(); }

bool MidiSender::Open(std::string_view name) {
    Close();
    const platform::MidiOutputHandle port = platform::OpenMidiOutputPort(name);
    if (port == nullptr) return false;
    // What the queue holds now was meant for no port.
    TimedMidiMessage stale;
    // Emptied before timed output is switched on, so what is queued from then on is meant for this
    // port.
    while (engine_.PopTimedMidiOut(stale)) {
    }
    port_ = port;
    name_ = std::string(name);
    gone_.store(false);
    quit_ = false;
    finishing_ = false;
    sounding_ = {};
    if (lost_) {
        // The device that went away may still hold notes of ours; this ends them first.
        const std::array<uint8_t, 3> allOff{kDrumControl, kAllNotesOff, 0};
        // A refused send leaves lost_ set, so the next Open tries again.
        if (SendNow(allOff, std::chrono::steady_clock::now())) lost_ = false;
    }
    engine_.SetMidiOutByTime(true);
    thread_ = std::thread([this] { Run(); });
    return true;
}

void MidiSender::Close() {
    if (port_ == nullptr) return;
    engine_.SetMidiOutByTime(false);
    {
        const std::lock_guard lock(mutex_);
        // The thread's wait tests quit_ under this mutex; changing it under the same lock keeps
        // the wake-up from falling between that test and the wait.
        quit_ = true;
    }
    wake_.notify_all();
    Stop();
}

void MidiSender::Finish(std::chrono::steady_clock::time_point deadline) {
    if (port_ == nullptr) return;
    engine_.SetMidiOutByTime(false);
    {
        const std::lock_guard lock(mutex_);
        // The wait's condition tests quit_ alone, so the thread sees this when its current wait
        // runs out, within about one poll.
        finishing_ = true;
        finishBy_ = deadline;
    }
    wake_.notify_all();
    Stop();
}

void MidiSender::Stop() {
    // Joined first, so no send from Run can start a note after EndSoundingNotes has gone through
    // them.
    if (thread_.joinable()) thread_.join();
    {
        const std::lock_guard lock(mutex_);
        EndSoundingNotes();
        pending_.clear();
        // Carried over to the next port, since Open resets gone_.
        if (gone_.load()) lost_ = true;
    }
    platform::CloseMidiOutputPort(port_);
    port_ = nullptr;
    name_.clear();
}

bool MidiSender::PortGone() {
    if (port_ == nullptr) return false;
    if (gone_.load()) return true;
    if (platform::MidiOutputGone(port_)) gone_.store(true);
    return gone_.load();
}

bool MidiSender::SendNow(std::span<const uint8_t> bytes, std::chrono::steady_clock::time_point due) {
    // One refusal is final for this port: later sends fail at once until Open resets gone_.
    if (gone_.load() || !platform::SendMidiOutput(port_, bytes, due)) {
        gone_.store(true);
        return false;
    }
    const uint8_t kind = bytes[0] & 0xF0;
    const uint8_t channel = bytes[0] & 0x0F;
    if ((kind == 0x90 || kind == 0x80) && bytes.size() == 3) {
        // A note-on with velocity 0 counts as a note-off. The bytes 0x99 36 100 mark note 36 on
        // channel index 9 as sounding, and 0x99 36 0 clears it.
        sounding_[channel][bytes[1] & 0x7F] = kind == 0x90 && bytes[2] > 0;
    } else if (kind == 0xB0 && bytes.size() == 3 && bytes[1] == kAllNotesOff) {
        sounding_[channel] = {};
    }
    return true;
}

void MidiSender::EndSoundingNotes() {
    for (uint8_t channel = 0; channel < 16; ++channel) {
        for (uint8_t note = 0; note < 128; ++note) {
            if (!sounding_[channel][note]) continue;
            const std::array<uint8_t, 3> off{static_cast<uint8_t>(0x80 | channel), note, 0};
            if (!SendNow(off, std::chrono::steady_clock::now())) return;
        }
    }
}

// Holds mutex_ except while waiting, so the GUI thread gets in to set quit_ or finishing_ during
// the waits.
void MidiSender::Run() {
    platform::BeginFineTimerResolution();
    platform::RaiseCurrentThreadPriority();
    std::unique_lock lock(mutex_);
    while (!quit_) {
        TimedMidiMessage message;
        while (engine_.PopTimedMidiOut(message)) pending_.push_back(message);
        auto now = std::chrono::steady_clock::now();
        const bool lastCall = finishing_ && now >= finishBy_;
        // Looks at the front alone, which keeps the queued order: a message due sooner waits
        // behind a later one. On the last call the due times no longer hold anything back.
        while (!pending_.empty() && !gone_.load() && (lastCall || At(pending_.front().dueAt) <= now)) {
            const TimedMidiMessage& due = pending_.front();
            if (!SendNow(std::span<const uint8_t>(due.bytes.data(), due.size), At(due.dueAt))) {
                pending_.clear();
                const platform::WindowHandle window = owner_ != nullptr ? owner_->load() : nullptr;
                // Posted once for a port, as gone_ then keeps this loop from being entered.
                if (window != nullptr) platform::PostAppMessage(window, WM_APP_MIDI, kMidiOutGone, 0);
                break;
            }
            pending_.pop_front();
            now = std::chrono::steady_clock::now();
        }
        // A port that went away takes nothing more; the queue is still emptied, so it never fills.
        if (gone_.load()) pending_.clear();
        if (finishing_ && (pending_.empty() || lastCall)) break;
        auto next = now + kMidiSenderPoll;
        // Wakes for the front message when it is due before the next poll: one due in 0.3 ms
        // shortens the 1 ms wait to that.
        if (!pending_.empty() && At(pending_.front().dueAt) < next) next = At(pending_.front().dueAt);
        if (finishing_ && finishBy_ < next) next = finishBy_;
        wake_.wait_until(lock, next, [this] { return quit_; });
    }
    lock.unlock();
    platform::EndFineTimerResolution();
}

}  // namespace quillmark

#pragma once
// The sending thread of MIDI out where the sound output carries none beside its audio (ALSA,
// winmm, no device at all): it takes the timeline's messages from the engine's wait-free
// queue, each stamped with the time its frame starts to sound, and sends each at that time,
// in the order queued, through a port of platform/MidiOutput.h. It knows which notes it left
// sounding: closing the port sends their note-offs first, and a port opened after one went
// away gets All Notes Off on the notes' channel before anything else. A send the port refuses
// (its device went away) stops the sending and posts kMidiOutGone to the machine's window.
// Open and Close belong to the GUI thread.

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "audio/AudioEngine.h"
#include "platform/MidiOutput.h"
#include "platform/Window.h"

namespace quillmark {

// How often the thread looks at the queue while nothing is due sooner; the queue's messages
// are stamped at least a period ahead, so they are seen before they are due.
inline constexpr std::chrono::microseconds kMidiSenderPoll{1000};

class MidiSender {
public:
    // Reports a lost port to *owner's window (null: to none).
    MidiSender(AudioEngine& engine, const std::atomic<platform::WindowHandle>* owner);
    MidiSender(const MidiSender&) = delete;
    MidiSender& operator=(const MidiSender&) = delete;
    ~MidiSender();  // Close

    // Closes the open port (its sounding notes ended), then opens the port of this name and
    // starts sending; false, and nothing open, when it cannot be opened.
    bool Open(std::string_view name);
    // Sends the note-offs of the notes still sounding (where the port still takes them),
    // stops the thread, drops what was not due yet and closes the port.
    void Close();
    // The machine's end: takes nothing more from the engine, sends what it queued already,
    // each at its time, and what is still waiting at `deadline` at once (a Stop is better
    // early than never), then closes as Close does. Returns by the deadline but for the
    // sends themselves, sooner once the queue is empty or the port is gone.
    void Finish(std::chrono::steady_clock::time_point deadline);
    bool IsOpen() const { return port_ != nullptr; }
    // The name of the open port; empty when none is.
    const std::string& PortName() const { return name_; }
    // Whether the open port refused a send or its system no longer lists it. Asking the
    // system may take a moment: the GUI thread's watch asks.
    bool PortGone();

private:
    void Stop();
    void Run();
    // With mutex_ held. False when the port refused it.
    bool SendNow(std::span<const uint8_t> bytes, std::chrono::steady_clock::time_point due);
    void EndSoundingNotes();

    AudioEngine& engine_;
    const std::atomic<platform::WindowHandle>* owner_;
    platform::MidiOutputHandle port_ = nullptr;
    std::string name_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool quit_ = false;
    // Finishing: the thread sends the queue out and ends, at the latest at finishBy_.
    bool finishing_ = false;
    std::chrono::steady_clock::time_point finishBy_{};
    std::atomic<bool> gone_{false};
    // A port went away with notes perhaps still sounding on its device.
    bool lost_ = false;
    std::deque<TimedMidiMessage> pending_;
    std::array<std::array<bool, 128>, 16> sounding_{};  // channel, note
};

}  // namespace quillmark

"""Measures how evenly the program plays to jack_midi_clock; prints figures, never fails.

  PERCUSSOMATIC_PROGRAM=... PERCUSSOMATIC_LAYOUT_DUMP=... PERCUSSOMATIC_JACK_MIDI_PROBE=... \\
      python3 measure_midi_clock.py [SECONDS]

jack_midi_clock at 133 BPM, started by jack_transport, drives the program (MIDI clock sync)
with block 1 on every step of line 5; the probe hears the clock bytes and records the sound
on JACK's frame clock. Once the first SETTLE seconds have passed: the gaps between onsets
against a sixteenth at 133 BPM, and each onset against the frame of the byte its step was due
at (the constant latency, and how far each onset strays from it). The program's own report
gives the measured tempo's steadiness on arrival stamps and on handling times.
"""

import statistics
import sys
import time

import harness
from measure_timing import BLOCK_1, QUIET_MS, percentile
from test_midi import BPM, CLOCK_PORT, OUR_PORT, CLOCKS_PER_STEP, MidiTests, Peer
from test_playing import PlayingTests, RATE

SETTLE = 4.0  # seconds: the tempo measurement's windows fill, the output clock's loop settles


def due_frames(events):
    """The frame of the byte each step was due at: the start, then every sixth clock."""
    due, ticks, running = [], 0, False
    for event in events:
        frame, byte = int(event[1]), event[2]
        if byte == "fa":
            running, ticks = True, 0
            due.append(frame)
        elif byte == "fc":
            running = False
        elif byte == "f8" and running:
            ticks += 1
            if ticks == CLOCKS_PER_STEP:
                ticks = 0
                due.append(frame)
    return due


def main():
    seconds = float(sys.argv[1]) if len(sys.argv) > 1 else 30.0
    midi, playing = MidiTests(), PlayingTests()
    with harness.Session("midi-clock-timing") as s:
        clock = Peer(s, ["jack_midi_clock", "-b", "%g" % BPM], "jack_midi_clock")
        midi.wait_for_port(s, CLOCK_PORT)
        midi.start(s, {"PERCUSSOMATIC_MIDI_INPUT": "midi_clock", "PERCUSSOMATIC_MIDI_SYNC": "midi",
                       "PERCUSSOMATIC_TIMING_REPORT": "1"})
        midi.connected(s, OUR_PORT, CLOCK_PORT)
        playing.drag_fader(s, "slider_006", 0, 200)
        playing.click(s, BLOCK_1)
        for step in range(16):
            playing.click(s, "bottone_%03d" % (81 + step))
        transport = Peer(s, ["jack_transport"], "jack_transport")
        log = "%s/clock.log" % s.workdir
        wav = "%s/heard.wav" % s.workdir
        probe = midi.probe(s, "--listen", CLOCK_PORT, log, "--record", "%g" % (seconds + 2), wav)
        probe.expect(lambda line: line.startswith("record-start"), 20.0, "the recording")
        time.sleep(0.3)  # a lead-in of quiet, so the first hit counts as an onset
        transport.say("play")
        probe.expect(lambda line: line.endswith(" fa"), 20.0, "the clock's start")
        clocks, wanted = 0, int(seconds * BPM / 60.0 * 24)
        while clocks < wanted:
            probe.expect(lambda line: line.endswith(" f8"), 10.0, "clock bytes")
            clocks += 1
        transport.say("stop")
        probe.expect(lambda line: line.endswith(" fc"), 10.0, "the clock's stop")
        time.sleep(0.2)  # the last step sounds a latency after its byte, maybe after the stop
        probe.end()
        transport.end()
        clock.end()
        s.key("Escape")
        s.wait_for_exit(20.0)
        report = [line for line in s.log_text("program").splitlines() if line.startswith("percussomatic timing:")]
        xruns = sum(1 for line in s.log_text("jackd").splitlines() if "xrun" in line.lower())

        events = [line.split() for line in probe.seen if line.startswith("heard ")]
        record_start = int(next(line.split()[1] for line in probe.seen if line.startswith("record-start")))
        rate, channels, samples = harness.read_float_wav(wav)
        onsets = [record_start + o for o in harness.find_onsets(harness.frame_levels(samples, channels), rate,
                                                               quiet_ms=QUIET_MS)]
        due = due_frames(events)
        dump = __import__("os").environ.get("MEASURE_DUMP")
        if dump:
            with open(dump, "w") as f:
                __import__("json").dump({"onsets": onsets, "due": due, "events": events}, f)
        settled = due[0] + SETTLE * RATE
        step = RATE * 60.0 / (BPM * 4)
        late = [o for o in onsets if o >= settled]
        errors = [abs((b - a) - step) * 1000.0 / RATE for a, b in zip(late, late[1:])]
        print("MIDI clock at %g BPM, %d onsets (%d due), after %.0f s: interval error median %.3f ms, p99 %.3f ms, "
              "max %.3f ms" % (BPM, len(onsets), len(due), SETTLE, statistics.median(errors),
                               percentile(errors, 0.99), max(errors)))
        if len(onsets) == len(due):
            offsets = [(o - d) * 1000.0 / RATE for o, d in zip(onsets, due) if o >= settled]
            middle = statistics.median(offsets)
            spread = [abs(x - middle) for x in offsets]
            print("    from the due byte to the onset: median %.2f ms; stray from it p99 %.3f ms, max %.3f ms"
                  % (middle, percentile(spread, 0.99), max(spread)))
        else:
            print("    onsets and due steps differ in number (%d, %d): no latency figure" % (len(onsets), len(due)))
        bytes_heard = [int(e[1]) for e in events if e[2] == "f8"]
        gaps = [(b - a) * 1000.0 / RATE for a, b in zip(bytes_heard, bytes_heard[1:])]
        ideal = 60000.0 / (BPM * 24)
        print("    clock bytes on JACK's frame clock: %d, interval error p99 %.3f ms, max %.3f ms"
              % (len(bytes_heard), percentile([abs(g - ideal) for g in gaps], 0.99), max(abs(g - ideal) for g in gaps)))
        for line in report:
            print("    " + line)
        print("    JACK xrun lines %d" % xruns)


if __name__ == "__main__":
    main()

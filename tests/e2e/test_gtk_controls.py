"""The toolkit's own controls on the real program: what the user does with the mouse in the
Effects window reaches the engine and the next card, while what the program sets reaches
nobody; the Effects window keeps its size and its lettering in its boxes; each instrument's
caption stands beside its own send slider; the tempo field shows its text selected; and the
MIDI CLOCK button pressed again starts the clock's measurement afresh."""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import test_cards  # noqa: E402
import test_midi  # noqa: E402
import test_midi_window  # noqa: E402
import test_windows  # noqa: E402

EFFECTS = "PERCUSSOMATIC - EFFECTS"
EFFECTS_CLIENT = (704, 696)  # 720 x 735 outside, less the caption and frame
ENABLE = test_windows.ENABLE
PRESETS = [(22 + 166 * n, 56, 152, 38) for n in range(4)]
RETURN_SLIDER = test_windows.PARAMETER_SLIDERS[0]
THUMB_INSET = test_windows.THUMB_INSET
LETTERING = (232, 221, 193)
FACE = (28, 27, 25)
INSTRUMENTS = ["Rolling Snare", "Cymbal 1", "Cymbal 2", "Snare", "Timbal 2", "Charleston",
               "Triangle", "Clave", "Block 2", "Timbal 1", "Block 1", "Bass Drum"]
SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
TEMPO_FIELD = (20, 70, 264, 32)
FIELD_FACE = (42, 40, 36)
FIELD_TEXT = (245, 235, 210)
SYNC_LINE = (18, 490, 420, 34)


def ink(picture, origin, rect, near=LETTERING, within=90):
    """The points of a client rectangle whose colour is near the lettering's."""
    ox, oy = origin
    x0, y0, w, h = rect
    found = []
    for y in range(y0, y0 + h):
        for x in range(x0, x0 + w):
            p = picture.pixel(ox + x, oy + y)
            if sum(abs(a - b) for a, b in zip(p, near)) <= within:
                found.append((x, y))
    return found


def off_the_line(p, a, b):
    """How far colour p stands from every blend of colours a and b."""
    ab = [j - i for i, j in zip(a, b)]
    ap = [j - i for i, j in zip(a, p)]
    t = max(0.0, min(1.0, sum(i * j for i, j in zip(ab, ap)) / float(sum(i * i for i in ab))))
    return max(abs(p[k] - (a[k] + t * ab[k])) for k in range(3))


def rendered_caption(text, size=14):
    """How much ink each column of the caption holds, as ImageMagick draws it in our face."""
    out = subprocess.run(["convert", "-background", "black", "-fill", "white", "-font", SANS, "-density", "72",
                          "-pointsize", str(size), "label:" + text, "-trim", "+repage", "-depth", "8", "ppm:-"],
                         check=True, capture_output=True, timeout=30).stdout
    path = os.path.join(os.environ.get("TMPDIR", "/tmp"), "caption-%d.ppm" % os.getpid())
    with open(path, "wb") as f:
        f.write(out)
    try:
        picture = harness.read_ppm(path)
    finally:
        os.unlink(path)
    return [sum(picture.pixel(x, y)[0] for y in range(picture.height)) / 255.0 for x in range(picture.width)]


def written_columns(picture, origin, rect):
    """How much ink each column of a caption in a screenshot holds, from its first inked column."""
    ox, oy = origin
    x0, y0, w, h = rect
    span = sum(a - b for a, b in zip(LETTERING, FACE))
    columns = [sum(max(0.0, min(1.0, sum(a - b for a, b in zip(picture.pixel(ox + x, oy + y), FACE)) / span))
                   for y in range(y0, y0 + h)) for x in range(x0, x0 + w)]
    inked = [i for i, v in enumerate(columns) if v > 0.3]
    return columns[inked[0]:inked[-1] + 1] if inked else []


def likeness(a, b):
    """Correlation of two column profiles, the best of small shifts, the longer one's length."""
    best = -1.0
    n = max(len(a), len(b))
    for shift in range(-2, 3):
        xs = [a[i] if 0 <= i < len(a) else 0.0 for i in range(n + 2)]
        ys = [b[i - shift] if 0 <= i - shift < len(b) else 0.0 for i in range(n + 2)]
        ma, mb = sum(xs) / len(xs), sum(ys) / len(ys)
        cov = sum((x - ma) * (y - mb) for x, y in zip(xs, ys))
        va = sum((x - ma) ** 2 for x in xs) ** 0.5
        vb = sum((y - mb) ** 2 for y in ys) ** 0.5
        best = max(best, cov / (va * vb) if va and vb else -1.0)
    return best


class GtkControlTests(unittest.TestCase):
    session = test_windows.WindowsTests.session
    start = test_windows.WindowsTests.start
    main_point = test_windows.WindowsTests.main_point
    press_top_bar = test_windows.WindowsTests.press_top_bar
    top_bar_effects_x = test_windows.WindowsTests.top_bar_effects_x
    windows_named = test_windows.WindowsTests.windows_named
    wait_window = test_windows.WindowsTests.wait_window
    wait_gone = test_windows.WindowsTests.wait_gone
    origin = test_windows.WindowsTests.origin
    click_in = test_windows.WindowsTests.click_in
    slider_position = test_windows.WindowsTests.slider_position

    def open_effects(self, s):
        self.press_top_bar(s, self.top_bar_effects_x(s))
        window = self.wait_window(s, EFFECTS)
        origin = self.origin(s, window)
        harness.wait_for(lambda: s.screenshot("effects-painted").pixel(origin[0] + 4, origin[1] + 4) == FACE,
                         10.0, "the Effects window painted", interval=0.05)
        return window, origin

    def client_size(self, s, window):
        values = dict(line.partition("=")[::2] for line in
                      s.xdotool("getwindowgeometry", "--shell", window).splitlines())
        return int(values["WIDTH"]), int(values["HEIGHT"])

    def press_preset(self, s, window, n):
        self.click_in(s, window, test_windows.centre(PRESETS[n]))
        origin = self.origin(s, window)
        corner = origin[0] + PRESETS[n][0] + 6, origin[1] + PRESETS[n][1] + 6
        harness.wait_for(lambda: s.screenshot("preset-%d" % n).pixel(*corner) == (214, 145, 45), 10.0,
                         "preset %d highlighted" % n, interval=0.05)

    def drag_to_end(self, s, window, rect):
        x, y = self.origin(s, window)
        mid = y + rect[1] + rect[3] // 2
        s.drag((x + rect[0] + THUMB_INSET, mid), (x + rect[0] + rect[2] + 20, mid))

    # --- the tests ---

    def test_the_effects_window_keeps_its_size_for_every_preset_and_its_lettering_in_its_boxes(self):
        with self.session() as s:
            self.start(s)
            window, origin = self.open_effects(s)
            sizes = {"opened": self.client_size(s, window)}
            for n in (1, 2, 3, 0):
                self.press_preset(s, window, n)
                sizes[n] = self.client_size(s, window)
            print("Effects window client sizes: %s" % sizes)
            self.assertEqual(set(sizes.values()), {EFFECTS_CLIENT}, sizes)

            def lettered(picture):
                # ENABLE EFFECT: lettering inside its box, none between the box and the window's edge.
                x, y, w, h = ENABLE
                self.assertTrue(ink(picture, origin, ENABLE), "no ENABLE EFFECT lettering in its box")
                spilt = ink(picture, origin, (x + w, y, EFFECTS_CLIENT[0] - x - w, h))
                self.assertEqual(spilt, [], "ENABLE EFFECT runs out of its box by %d px"
                                 % (max(p[0] for p in spilt) - x - w + 1 if spilt else 0))
                # The description stays within its two lines above the bottom edge.
                below = ink(picture, origin, (22, 654 + 34, 655, EFFECTS_CLIENT[1] - 654 - 34))
                self.assertEqual(below, [], "the description runs below its box")
            harness.wait_until_passes(lambda: s.screenshot("effects-lettering"), lettered, 10.0, interval=0.2)

    def test_each_instrument_caption_stands_beside_its_own_send_slider(self):
        with self.session() as s:
            self.start(s)
            window, origin = self.open_effects(s)
            expected = {name: rendered_caption(name) for name in INSTRUMENTS}
            # The window's face comes first: its sliders and captions may be drawn a moment later.
            harness.wait_until_passes(lambda: s.screenshot("effects-captions"),
                                      lambda picture: self.assert_captions(picture, origin, expected), 10.0,
                                      interval=0.2)

    def assert_captions(self, picture, origin, expected):
        """Each send slider found in the picture has its own instrument's caption beside it."""
        # The send sliders' troughs, found in the picture: rows of the slider columns that
        # are neither the face nor lettering, at the thumb's left end.
        for column, caption_left in ((0, 22), (1, 357)):
            slider_x = caption_left + 126
            rows = [y for y in range(138, 450)
                    if sum(abs(a - b) for a, b in zip(picture.pixel(origin[0] + slider_x + THUMB_INSET,
                                                                     origin[1] + y), FACE)) > 60]
            sliders = []
            for y in rows:
                if not sliders or y > sliders[-1][1] + 1:
                    sliders.append([y, y])
                else:
                    sliders[-1][1] = y
            self.assertEqual(len(sliders), 6, "column %d: slider rows %s" % (column, sliders))
            for row, (top, bottom) in enumerate(sliders):
                middle = (top + bottom) // 2
                # What is written left of that slider, level with it.
                area = (caption_left - 4, middle - 14, slider_x - caption_left, 28)
                points = ink(picture, origin, area, within=200)
                self.assertTrue(points, "column %d, row %d: no caption beside the slider" % (column, row))
                y0 = min(p[1] for p in points)
                seen = written_columns(picture, origin, area)
                scores = sorted(((likeness(seen, shape), name) for name, shape in expected.items()), reverse=True)
                instrument = 6 * column + row
                self.assertEqual(scores[0][1], INSTRUMENTS[instrument],
                                 "beside send slider %d stands %r (likeness %.2f; its own %.2f)"
                                 % (instrument, scores[0][1], scores[0][0],
                                    dict((n, v) for v, n in scores)[INSTRUMENTS[instrument]]))
                self.assertLess(abs(middle - ((y0 + max(p[1] for p in points)) // 2)), 8,
                                "caption %d is not level with its slider" % instrument)

    def test_effects_set_with_the_mouse_reach_the_engine_and_the_card_saved_afterwards(self):
        cards = test_cards.CardTests()
        with self.session() as s:
            cards.start(s)
            window, origin = self.open_effects(s)
            # STADIUM, then DRUM ROOM: the program sets every slider from the preset. The
            # pre-delay of 5 ms shows at position 2; were that setting taken for the user's,
            # the engine would be left at 4 ms.
            self.press_preset(s, window, 3)
            self.press_preset(s, window, 0)
            self.drag_to_end(s, window, test_windows.BASS_DRUM_SEND)
            self.drag_to_end(s, window, RETURN_SLIDER)
            self.click_in(s, window, test_windows.centre(ENABLE))
            harness.wait_for(lambda: self.slider_position(s.screenshot("return-moved"), origin, RETURN_SLIDER) > 95,
                             10.0, "the Return slider at its end", interval=0.1)

            s.xdotool("windowfocus", "--sync", s.window, check=False)
            cards.open_slot(s, 2)
            cards.press_rect(s, cards.menu(s)["save"])
            text = cards.wait_for_card(s, "card_02.zelcard", lambda t: t.endswith("\n"), "the saved card")
            fields = dict(line.partition("=")[::2] for line in text.splitlines() if "=" in line)
            sends = [float(v) for v in fields["EFFECT_SENDS"].split(",")]
            self.assertEqual(
                (fields["EFFECT_ENABLED"], fields["EFFECT_PRESET"], fields["EFFECT_RETURN"],
                 fields["EFFECT_ROOM_SIZE"], fields["EFFECT_DAMPING"], fields["EFFECT_WIDTH"],
                 fields["EFFECT_PREDELAY_MS"]),
                ("1", "0", "1.000000", "0.420000", "0.580000", "0.920000", "5.000000"), text)
            self.assertEqual(sends, [0.0] * 11 + [1.0], text)

    def test_the_tempo_field_shows_its_text_selected_when_the_dialog_opens(self):
        with self.session() as s:
            self.start(s)
            self.press_top_bar(s, 492)
            dialog = self.wait_window(s, "Set Tempo")
            origin = self.origin(s, dialog)
            x, y, w, h = TEMPO_FIELD

            def selection_shown():
                picture = s.screenshot("tempo-selected")
                if picture.pixel(origin[0] + x + w - 8, origin[1] + y + h // 2) != FIELD_FACE:
                    return None  # not painted yet
                # Selected text sits on a colour of its own; unselected, every point of the field
                # is its face, its lettering or a blend of the two.
                marked = [(px, py) for py in range(y + 4, y + h - 4) for px in range(x + 4, x + w // 2)
                          if off_the_line(picture.pixel(origin[0] + px, origin[1] + py), FIELD_FACE, FIELD_TEXT) > 60]
                return marked if len(marked) > 40 else None
            try:
                harness.wait_for(selection_shown, 10.0, "the selected text marked in the tempo field", interval=0.2)
            finally:
                s.key("Escape")

    midi = test_midi_window.MidiWindowTests
    open_midi_window = midi.open_midi_window
    midi_click_in = midi.click_in
    connected = test_midi.MidiTests.connected
    wait_for_port = test_midi.MidiTests.wait_for_port
    midi_start = test_midi.MidiTests.start
    middle = test_midi.MidiTests.middle

    def test_the_chosen_midi_clock_pressed_again_waits_for_the_clock_afresh(self):
        with self.session() as s:
            test_midi.Peer(s, ["jack_midi_clock", "-b", "%g" % test_midi.BPM], "jack_midi_clock")
            self.wait_for_port(s, test_midi.CLOCK_PORT)
            self.midi_start(s, {})
            origin = self.open_midi_window(s)
            self.midi_click_in(s, origin, test_midi_window.FIRST_ENTRY, double=True)
            self.connected(s, test_midi.OUR_PORT, test_midi.CLOCK_PORT)

            def line(label):
                picture = s.screenshot(label)
                x, y, w, h = SYNC_LINE
                return [picture.pixel(origin[0] + px, origin[1] + py) for py in range(y + 4, y + h - 4)
                        for px in range(x + 4, x + w - 4)]
            self.midi_click_in(s, origin, test_midi_window.MIDI_CLOCK)
            waiting = harness.wait_for(lambda: (lambda a: a if a == line("waiting-again") else None)(line("waiting")),
                                       10.0, "the sync line settled")
            transport = test_midi.Peer(s, ["jack_transport"], "jack_transport")
            transport.say("play")
            harness.wait_for(lambda: line("measuring") != waiting, 20.0, "the measured tempo on the sync line")
            transport.say("stop")
            transport.end()
            measured = harness.wait_for(lambda: (lambda a: a if a == line("measured-again") else None)(line("measured")),
                                        10.0, "the sync line settled after the stop", interval=0.5)
            self.assertNotEqual(measured, waiting)
            self.midi_click_in(s, origin, test_midi_window.MIDI_CLOCK)
            harness.wait_for(lambda: line("pressed-again") == waiting, 10.0,
                             "the sync line back at \"Waiting for clock...\" after MIDI CLOCK was pressed again",
                             interval=0.2)


if __name__ == "__main__":
    unittest.main()

#!/usr/bin/env python3
"""Writes the small seed files of fuzz/corpus/. Run from anywhere; rewrites the seeds it
owns and leaves reproducers (files named repro-*) alone."""

import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write(reader, name, data):
    folder = os.path.join(HERE, "corpus", reader)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


# ---- WAV -------------------------------------------------------------------------------
def chunk(ident, payload, pad=True):
    out = ident + struct.pack("<I", len(payload)) + payload
    return out + (b"\0" if pad and len(payload) % 2 else b"")


def fmt(tag, channels, rate, bits):
    return chunk(b"fmt ", struct.pack("<HHIIHH", tag, channels, rate, rate * channels * (bits // 8),
                                      channels * (bits // 8), bits))


def riff(*chunks):
    body = b"WAVE" + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def wav_seeds():
    ramp16 = b"".join(struct.pack("<h", v) for v in (-32768, -1000, 0, 1000, 32767, 5, -5, 12))
    write("wav", "pcm16_stereo.wav", riff(fmt(1, 2, 48000, 16), chunk(b"data", ramp16)))
    write("wav", "pcm16_mono_44k.wav", riff(fmt(1, 1, 44100, 16), chunk(b"data", ramp16)))
    pcm24 = b"".join(struct.pack("<i", v)[:3] for v in (-8388608, 8388607, 1, -1, 4096, 0))
    write("wav", "pcm24_stereo_96k.wav", riff(fmt(1, 2, 96000, 24), chunk(b"data", pcm24)))
    pcm32 = b"".join(struct.pack("<i", v) for v in (-2147483648, 2147483647, 7, -7))
    write("wav", "pcm32_mono.wav", riff(fmt(1, 1, 22050, 32), chunk(b"data", pcm32)))
    floats = b"".join(struct.pack("<f", v) for v in (1.5, -2.0, 0.25, float("nan"), float("inf"), 1e-40))
    write("wav", "float_stereo.wav", riff(fmt(3, 2, 48000, 32), chunk(b"data", floats)))
    write("wav", "pcm8_stereo.wav", riff(fmt(1, 2, 8000, 8), chunk(b"data", bytes(range(0, 250, 7)))))
    write("wav", "float64_mono.wav", riff(fmt(3, 1, 48000, 64), chunk(b"data", struct.pack("<4d", 0.5, -0.5, 1, 2))))
    write("wav", "data_before_fmt_with_list.wav",
          riff(chunk(b"LIST", b"INFOabc"), chunk(b"data", ramp16), fmt(1, 2, 32000, 16)))
    write("wav", "extensible.wav", riff(fmt(0xFFFE, 2, 48000, 16), chunk(b"data", ramp16)))
    truncated = riff(fmt(1, 2, 48000, 16), chunk(b"data", ramp16))
    write("wav", "truncated_data.wav", truncated[:-3])


# ---- PNG -------------------------------------------------------------------------------
def png_chunk(kind, payload):
    return struct.pack(">I", len(payload)) + kind + payload + struct.pack(">I", zlib.crc32(kind + payload))


def png(width, height, colour, depth, rows, extra=b"", interlace=0):
    ihdr = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, interlace)
    raw = b"".join(b"\0" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr) + extra +
            png_chunk(b"IDAT", zlib.compress(raw, 9)) + png_chunk(b"IEND", b""))


def png_seeds():
    w, h = 5, 3
    rgba = [b"".join(bytes((x * 50, y * 80, 200, x * 60)) for x in range(w)) for y in range(h)]
    write("png", "rgba8.png", png(w, h, 6, 8, rgba))
    write("png", "rgb8.png", png(w, h, 2, 8, [bytes((x * 40 + y) % 256 for x in range(3 * w)) for y in range(h)]))
    write("png", "grey1.png", png(9, 2, 0, 1, [b"\xa5\x80", b"\x3c\x00"]))
    write("png", "grey_alpha16.png", png(2, 2, 4, 16, [bytes(range(8)), bytes(range(8, 16))]))
    palette = png_chunk(b"PLTE", bytes(range(48))) + png_chunk(b"tRNS", bytes((0, 128, 255)))
    write("png", "palette4_trns.png", png(4, 2, 3, 4, [b"\x01\x23", b"\x45\x0f"], extra=palette))
    write("png", "rgba8_interlaced_text.png",
          png(w, h, 6, 8, [bytes(4 * w) for _ in range(h)], extra=png_chunk(b"tEXt", b"Comment\0hello"),
              interlace=1))
    # Files that ask for more than they hold: a 1.6 GB text chunk, 256 MiB of pixels.
    head = b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", struct.pack(">IIBBBBB", 16, 16, 8, 6, 0, 0, 0))
    write("png", "text_declaring_1600000000.png", head + struct.pack(">I", 1600000000) + b"tEXt" + b"x" * 64)
    big = b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", struct.pack(">IIBBBBB", 8192, 8192, 8, 6, 0, 0, 0))
    write("png", "header_8192x8192.png", big + png_chunk(b"IDAT", zlib.compress(b"\0" * 64)) + png_chunk(b"IEND", b""))


# ---- Icon ------------------------------------------------------------------------------
def ico(entries):
    """entries: (side, payload); a side of 256 is stored as 0."""
    head = struct.pack("<HHH", 0, 1, len(entries))
    offset = 6 + 16 * len(entries)
    directory, data = b"", b""
    for side, payload in entries:
        stored = 0 if side == 256 else side
        directory += struct.pack("<BBBBHHII", stored, stored, 0, 0, 1, 32, len(payload), offset + len(data))
        data += payload
    return head + directory + data


def icon_seeds():
    small = [png(s, s, 6, 8, [bytes((200, 10 * y, 50, 255)) * s for y in range(s)]) for s in (2, 4)]
    both = ico([(16, small[0]), (32, small[1])])
    write("icon", "two_entries_ask_16.bin", struct.pack("<ii", 16, 16) + both)
    write("icon", "two_entries_ask_20x40.bin", struct.pack("<ii", 20, 40) + both)
    write("icon", "one_256_entry_ask_huge.bin", struct.pack("<ii", 2 ** 31 - 1, -2 ** 31) + ico([(256, small[1])]))
    bad = bytearray(both)
    struct.pack_into("<I", bad, 6 + 12, 0xFFFFFFF0)  # first entry's offset far past the end
    write("icon", "offset_past_end_ask_16.bin", struct.pack("<ii", 16, 16) + bytes(bad))


# ---- Layout scale ----------------------------------------------------------------------
def layout_scale_seeds():
    for i, text in enumerate([b"0.950", b"  0.5\n", b"1e-3", b"nan", b"-inf", b"0x1p-1", b"1.000000001",
                              b"0.2499999", b"abc", b"", b"\t+0.75junk", b"1e400"]):
        write("layout_scale", "scale_%02d.txt" % i, text)


# ---- Card files --------------------------------------------------------------------------
GRID = [b"1000100010001000", b"0010001000100010", b"0000000000000000",
        b"1111111111111111", b"0101010101010101", b"1000000000000001"]
SETTINGS = [b"MASTER_VOLUME=0.800000", b"TEMPO_NORMALIZED=0.500000", b"SEQUENCE_LENGTH=12",
            b"LINE_VOLUMES=0.100000,0.200000,0.300000,0.400000,0.500000,0.600000",
            b"INSTRUMENTS=1,0,1,0,1,0,0,1,0,1,0,1"]
EFFECTS = [b"EFFECT_ENABLED=1", b"EFFECT_PRESET=2", b"EFFECT_RETURN=0.300000", b"EFFECT_ROOM_SIZE=0.900000",
           b"EFFECT_DAMPING=0.400000", b"EFFECT_WIDTH=1.000000", b"EFFECT_PREDELAY_MS=26.000000",
           b"EFFECT_SENDS=" + b",".join(b"0.%02d0000" % i for i in range(1, 13))]


def card(version, short_header=False, title=b"TITLE=Samba \xc3\xa0 deux"):
    header = (b"_PERCUSOMATIC_CARD_V%d" if short_header else b"_PERCUSSOMATIC_CARD_V%d") % version
    lines = [header]
    if version >= 2:
        lines.append(title)
    if version >= 3:
        lines += SETTINGS
    if version >= 4:
        lines += EFFECTS
    return b"\n".join(lines + GRID) + b"\n"


def card_seeds():
    for version in (1, 2, 3, 4):
        write("card_file", "v%d.zelcard" % version, card(version))
        write("card_file", "v%d_short_header.zelcard" % version, card(version, short_header=True))
    write("card_file", "v4_crlf.zelcard", card(4).replace(b"\n", b"\r\n"))
    write("card_file", "v2_without_title_line.zelcard", card(2, title=b"NOT A TITLE"))
    write("card_file", "v4_bad_utf8_title.zelcard", card(4, title=b"TITLE=\xff\xfe\xed\xa0\x80"))


def section(name, body):
    return b"@%s %d\n" % (name, len(body)) + body + b"\n"


def machine_state_seeds():
    exact = b"".join(b"%s=%s\n" % (k, v) for k, v in [
        (b"TEMPO_BPM", b"133.3"), (b"TEMPO_KNOB", b"0.4665"), (b"VOLUME_KNOB", b"0.8125"), (b"FADER6", b"217"),
        (b"SEND12", b"0.7"), (b"RETURN", b"0.12345679"), (b"ROOM_SIZE", b"0.7777778"), (b"DAMPING", b"0.42"),
        (b"WIDTH", b"1"), (b"PREDELAY_MS", b"26")])
    whole = (b"PERCUSSOMATIC_MACHINE_STATE 1\n" + section(b"live", card(4)) + section(b"exact", exact) +
             section(b"card1", card(4)) + section(b"card5", card(2)) + section(b"card10", card(1)) +
             section(b"selected", b"5"))
    write("machine_state", "whole", whole)
    write("machine_state", "newer_version_with_its_own_section",
          whole.replace(b"STATE 1\n", b"STATE 9\n" + section(b"lights", b"on")))
    write("machine_state", "cut_inside_a_card", whole[: whole.index(b"@card5") + 40])


def midi_word_seeds():
    words = lambda *ws: b"".join(struct.pack("<I", w) for w in ws)
    write("midi_word", "channel_messages", words(0x00407FB3, 0x7F3C90, 0x55AA05C1, 0x1234D9, 0x7F00E0))
    write("midi_word", "system_bytes", words(0xF8, 0xFA, 0xFB, 0xFC, 0xFE, 0xF0, 0xF7, 0x0171F1, 0x017F02F2, 0xF4))
    write("midi_word", "junk_in_data_bytes", words(0xFFFF80B0, 0x8080C0, 0x00407F3C))


if __name__ == "__main__":
    wav_seeds()
    png_seeds()
    icon_seeds()
    layout_scale_seeds()
    card_seeds()
    machine_state_seeds()
    midi_word_seeds()

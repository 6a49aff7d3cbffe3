#include "DemoCard.h"

namespace quillmark::render {

// A busy samba-flavoured bar at 130 BPM: crash on the one, backbeat snare with a ghost
// note, open eighths on the hi-hat, a clave line, blocks and timbal answering each other and
// a syncopated bass drum. Both instruments of line 4 sound on its holes; the reverb is the
// small room with a touch on snare, clave and blocks.
const std::string_view kDemoCardText =
    "_PERCUSSOMATIC_CARD_V4\n"
    "TITLE=DEMO GROOVE\n"
    "MASTER_VOLUME=0.750000\n"
    "TEMPO_NORMALIZED=0.450000\n"
    "SEQUENCE_LENGTH=16\n"
    "LINE_VOLUMES=0.550000,0.800000,0.600000,0.700000,0.650000,0.900000\n"
    "INSTRUMENTS=0,0,0,0,1,0,1,1,1,1,1,1\n"
    "EFFECT_ENABLED=1\n"
    "EFFECT_PRESET=0\n"
    "EFFECT_RETURN=0.200000\n"
    "EFFECT_ROOM_SIZE=0.420000\n"
    "EFFECT_DAMPING=0.580000\n"
    "EFFECT_WIDTH=0.920000\n"
    "EFFECT_PREDELAY_MS=5.000000\n"
    "EFFECT_SENDS=0.000000,0.050000,0.000000,0.250000,0.000000,0.080000,0.000000,0.150000,0.120000,0.120000,0.000000,0.040000\n"
    "1000000000000000\n"
    "0000100000101001\n"
    "1010101010101011\n"
    "1001001000101000\n"
    "0000001100010001\n"
    "1001000010100010\n";

}  // namespace quillmark::render

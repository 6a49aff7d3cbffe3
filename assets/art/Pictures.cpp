/*
 * Pairs file names and sizes with functions that draw and encode the pictures. Make and MakeState
 * turn a drawing routine into a function without arguments, which is the form the make pointer of
 * PictureFile needs. Building the table draws nothing; the work happens when an entry's make is
 * called.
 */
#include "assets/art/Pictures.h"

#include "assets/art/Cabinet.h"
#include "assets/art/Canvas.h"
#include "assets/art/CardArt.h"
#include "assets/art/Controls.h"
#include "assets/art/FrontPlate.h"
#include "assets/art/IconArt.h"
#include "assets/art/LowerPlate.h"
#include "assets/art/PngFile.h"

namespace quillmark::art {

namespace {

// Size and routine are template arguments because a plain function pointer cannot carry captured
// values.
template <int W, int H, void (*Draw)(Canvas&)>
std::vector<uint8_t> Make() {
    Canvas canvas(W, H);
    Draw(canvas);
    return EncodePng(canvas);
}

template <int W, int H, void (*Draw)(Canvas&, bool), bool Lit>
std::vector<uint8_t> MakeState() {
    Canvas canvas(W, H);
    Draw(canvas, Lit);
    return EncodePng(canvas);
}

}  // namespace

const std::vector<PictureFile>& PictureFiles() {
    // Built on the first call and then shared; C++ runs this initialisation once even if several
    // threads arrive together. An entry states its size twice, and the two must agree, since the
    // canvas is sized by the template arguments and not by the fields.
    static const std::vector<PictureFile> files = {
        {"mobile.PNG", 7995, 5183, Make<7995, 5183, DrawCabinet>},
        {"pannello_frontale.png", 5904, 3472, Make<5904, 3472, DrawFrontPlate>},
        {"pannello sotto.PNG", 7325, 827, Make<7325, 827, DrawLowerPlate>},
        {"pounch.PNG", 883, 2540, Make<883, 2540, DrawPunchCard>},
        {"c_scheda.PNG", 1246, 1580, Make<1246, 1580, DrawCardSlot>},
        {"AppIcon.ico", 0, 0, MakeAppIcon},
        {"rotary.PNG", 284, 284, Make<284, 284, DrawKnob>},
        {"PW_off.PNG", 158, 366, MakeState<158, 366, DrawPowerSwitch, false>},
        {"PW_on.PNG", 158, 366, MakeState<158, 366, DrawPowerSwitch, true>},
        {"bottone_off.PNG", 178, 184, MakeState<178, 184, DrawStepKey, false>},
        {"bottone_on.PNG", 178, 184, MakeState<178, 184, DrawStepKey, true>},
        {"BIN_off.PNG", 166, 166, MakeState<166, 166, DrawBeatLamp, false>},
        {"BIN_onPNG.PNG", 166, 166, MakeState<166, 166, DrawBeatLamp, true>},
        {"SW_off.PNG", 142, 142, MakeState<142, 142, DrawSwitch, false>},
        {"SW_on.PNG", 142, 142, MakeState<142, 142, DrawSwitch, true>},
        {"slider.PNG", 61, 159, Make<61, 159, DrawFaderCap>},
        {"hole.PNG", 56, 56, Make<56, 56, DrawHole>},
    };
    return files;
}

}  // namespace quillmark::art

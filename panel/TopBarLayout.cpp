/*
 * Computes fixed-height button boxes from the client width alone.
 */
#include "panel/TopBarLayout.h"

namespace quillmark {

namespace {

constexpr int32_t kTop = 12;
constexpr int32_t kBottom = 40;

}  // namespace

// At w = 864 the third box starts at 542, where the second ends.
TopBarRects TopBarLayout(int32_t w) {
    return {
        {64, kTop, 142, kBottom},
        {442, kTop, 542, kBottom},
        {w - 322, kTop, w - 244, kBottom},
        {w - 232, kTop, w - 154, kBottom},
        {w - 142, kTop, w - 64, kBottom},
    };
}

}  // namespace quillmark

/*
 * Asks for a punch card's title through the platform's text prompt, passing on the length limit.
 */
#include "ui/TitleDialog.h"

#include "cards/PunchCard.h"

namespace quillmark {

platform::TextPromptAnswer ShowTitleDialog(platform::WindowHandle owner, std::u16string_view text) {
    return platform::AskForText(owner, {kTitleDialogCaption, u"Punch Card title:", text, kCardTitleMaxUnits});
}

}  // namespace quillmark

#pragma once
// Test-facing side of the headless text prompt (platform/TextPrompt.h): each prompt is
// recorded and answered from the replies the test queued, oldest first; with none queued
// it is cancelled. While a reply is being given, ScriptedDuringPrompt runs first, so a test
// can try the owner while the dialog is open.

#include <functional>
#include <string>
#include <vector>

#include "platform/TextPrompt.h"

namespace quillmark::platform::headless {

struct AskedPrompt {
    WindowHandle owner = nullptr;
    std::u16string caption;
    std::u16string label;
    std::u16string text;
    std::size_t maxCharacters = 0;
};

// The answer of the next prompt, text as typed (the test keeps it within the field's limit).
void QueueTextPromptReply(TextPromptAnswer reply);
// Runs while the next prompts are open, before they answer.
void SetDuringTextPrompt(std::function<void()> action);
std::vector<AskedPrompt> AskedPrompts();
// Whether a prompt is open now.
bool TextPromptOpen();
void ResetTextPrompts();

}  // namespace quillmark::platform::headless

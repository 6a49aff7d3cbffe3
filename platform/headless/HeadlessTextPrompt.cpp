/*
 * Answers each text prompt from a queue of scripted replies and records what was asked. The
 * scripted action runs between recording and answering, while the prompt counts as open.
 */
#include "platform/headless/HeadlessTextPrompt.h"

#include <deque>
#include <utility>

namespace quillmark::platform {

namespace {

std::deque<TextPromptAnswer> replies;
std::vector<headless::AskedPrompt> asked;
std::function<void()> duringPrompt;
bool open = false;

}  // namespace

TextPromptAnswer AskForText(WindowHandle owner, const TextPrompt& prompt) {
    asked.push_back({owner, std::u16string(prompt.caption), std::u16string(prompt.label), std::u16string(prompt.text),
                     prompt.maxCharacters});
    open = true;
    // Runs before the queue is read, so the action itself can still queue the reply for this
    // prompt.
    if (duringPrompt) duringPrompt();
    open = false;
    if (replies.empty()) return {};
    TextPromptAnswer reply = std::move(replies.front());
    replies.pop_front();
    // A declined reply still uses up its queue entry, but its text is dropped.
    if (!reply.accepted) return {};
    return reply;
}

namespace headless {

void QueueTextPromptReply(TextPromptAnswer reply) { replies.push_back(std::move(reply)); }
void SetDuringTextPrompt(std::function<void()> action) { duringPrompt = std::move(action); }
std::vector<AskedPrompt> AskedPrompts() { return asked; }
bool TextPromptOpen() { return open; }
void ResetTextPrompts() {
    replies.clear();
    asked.clear();
    duringPrompt = nullptr;
    open = false;
}

}  // namespace headless
}  // namespace quillmark::platform

/*
 * Packs a message's arrival time into a pointer-sized integer and unpacks it again.
 */
#include "sequencer/AppMessages.h"

namespace quillmark {

uintptr_t EncodeMessageTime(MessageTime time) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
    // Zero decodes as no time, so a count of zero or less becomes 1.
    return ns > 0 ? static_cast<uintptr_t>(ns) : 1;
}

std::optional<MessageTime> DecodeMessageTime(uintptr_t parameter) {
    if (parameter == 0) return std::nullopt;
    return MessageTime(std::chrono::duration_cast<MessageTime::duration>(
        std::chrono::nanoseconds(static_cast<int64_t>(parameter))));
}

}  // namespace quillmark

#pragma once
// Card files: line-oriented text, LF line ends, one UTF-8 title line. Version 4 is written;
// versions 1 to 4 are read, each under its two header spellings. A slot changes only when
// its whole file was read.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "cards/CardBank.h"
#include "cards/PunchCard.h"

namespace quillmark {

// Card files are a few hundred bytes; anything past this is refused unread.
inline constexpr std::size_t kCardFileReadLimit = 1u << 20;

// folder/card_01.zelcard for slot 0 ... folder/card_10.zelcard for slot 9.
std::string CardFilePath(std::string_view folder, std::size_t slot);

// The text of a card as it is written for the slot (its DisplayTitle included): version 4,
// or version 2 (title and grid) for a card that carries no settings, so that a card read
// from an old file and only retitled keeps leaving the panel alone when it is loaded.
std::string CardFileText(const PunchCard& card, std::size_t slot);
// The card a file's bytes describe, or none when any rule of the format is broken.
std::optional<PunchCard> ParseCardFile(std::string_view bytes);

// Writes the selected card into folder (created when missing). Nothing is written for an
// empty or out of range slot; a failed write leaves the previous file as it was.
CardFileOutcome WriteCardFile(const CardBank& bank, std::string_view folder);
// Replaces the slot's card by the file's; on any failure the slot stays as it was.
bool ReadCardFile(CardBank& bank, std::size_t slot, const std::string& path);

}  // namespace quillmark

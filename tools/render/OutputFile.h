#pragma once
// The render's output file, written piece by piece through the files layer's replacing
// writer: under a temporary name in the same folder, renamed over the asked name only once
// all of it is written and flushed to disk, as the card files are; so a failed or
// interrupted render leaves nothing half written under that name, and whatever was there
// stays.

#include <string>
#include <string_view>

#include "WavFile.h"
#include "platform/Files.h"

namespace quillmark::render {

class OutputFile : public ByteSink {
public:
    bool Create(const std::string& path);
    bool Append(std::string_view bytes) override;
    bool OverwriteStart(std::string_view bytes) override;
    // Flushes, closes and renames the file over the asked name.
    bool Commit();

    // The system's own words for the first failure; empty while none.
    const std::string& Reason() const { return reason_; }

private:
    // Keeps the first failure's reason and drops the file, so nothing is left of it.
    bool Took(const platform::FileWriteResult& result);

    platform::ReplacingFilePtr file_;
    std::string reason_;
};

}  // namespace quillmark::render

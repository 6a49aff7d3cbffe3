#pragma once
// The render's output file, written piece by piece under a temporary name in the same
// folder and renamed over the asked name only once all of it is written and flushed to
// disk, as the card files are; so a failed or interrupted render leaves nothing half
// written under that name, and whatever was there stays.

#include <cstdint>
#include <string>
#include <string_view>

#include "WavFile.h"

namespace quillmark::render {

class OutputFile : public ByteSink {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // One not committed is removed.
    ~OutputFile() override;

    bool Create(const std::string& path);
    bool Append(std::string_view bytes) override;
    bool OverwriteStart(std::string_view bytes) override;
    // Flushes, closes and renames the file over the asked name.
    bool Commit();

    // The system's own words for the first failure; empty while none.
    const std::string& Reason() const { return reason_; }

private:
    bool Fail();
    void Discard();

    std::string path_;
    std::string temporaryPath_;
    int fd_ = -1;
    std::string reason_;
};

}  // namespace quillmark::render

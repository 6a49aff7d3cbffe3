#pragma once
// Makes the next replacing writes of a file fail while it lives, the way each system
// really fails them: on POSIX a file-size limit (EFBIG, like a full disk, and it works
// even for root); on Windows another program holding the file open without letting it
// be replaced, as an editor or a virus scanner does.

#include <string>

#ifdef _WIN32
#include "tests/support/HeldFile.h"
#else
#include "tests/files/FileSizeLimit.h"
#endif

namespace quillmark::testing {

#ifdef _WIN32
class WriteBlocker {
public:
    explicit WriteBlocker(const std::string& path) : held_(path) {}
    bool Holding() const { return held_.Holding(); }

private:
    HeldFile held_;
};
#else
class WriteBlocker {
public:
    explicit WriteBlocker(const std::string&) : limit_(4) {}
    bool Holding() const { return true; }

private:
    FileSizeLimit limit_;
};
#endif

}  // namespace quillmark::testing

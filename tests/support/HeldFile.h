#pragma once
// Keeps a file open the way another program (an editor, a virus scanner) might while it
// lives: for reading, letting others only read. Windows then refuses to replace or delete
// it; POSIX systems let both happen to an open file. (The system headers stay in the .cpp.)

#include <string>

namespace quillmark::testing {

class HeldFile {
public:
    explicit HeldFile(const std::string& path);  // UTF-8
    ~HeldFile();
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    // Whether the file could be opened at all.
    bool Holding() const;

private:
    void* handle_ = nullptr;  // a HANDLE, or the descriptor stored by value
};

}  // namespace quillmark::testing

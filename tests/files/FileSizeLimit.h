#pragma once
// Makes every write beyond a few bytes fail (EFBIG) while it lives: a real disk-full-like
// failure that works even for root, where read-only folders do not stop a write.

#include <signal.h>
#include <sys/resource.h>

#include <cstddef>

namespace quillmark::testing {

class FileSizeLimit {
public:
    explicit FileSizeLimit(std::size_t bytes) {
        previousHandler_ = ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limited = previous_;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        ::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    sighandler_t previousHandler_ = SIG_DFL;
};

}  // namespace quillmark::testing

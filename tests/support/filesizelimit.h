// A limit on the size of the files the process writes, for as long as the object lives:
// a write past it fails as on a full disk, whoever runs the test (permissions do not stop
// the superuser). The signal that would end the process meanwhile is ignored.
#pragma once

#include <csignal>
#include <sys/resource.h>

namespace qm::test {

class tfilesizelimit {
public:
    explicit tfilesizelimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~tfilesizelimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, handler_);
    }
    tfilesizelimit(const tfilesizelimit&) = delete;
    tfilesizelimit& operator=(const tfilesizelimit&) = delete;

private:
    rlimit old_{};
    void (*handler_)(int) = SIG_DFL;
};

} // namespace qm::test

#pragma once
// A disk that is full for every file that grows, without root: the process's file-size limit is
// lowered, so a write past it fails with EFBIG (SIGXFSZ is ignored meanwhile) while the files keep
// what they hold and can still be opened, read and written within their size. Child processes
// inherit the limit: lift it before running one that writes.

#include <csignal>
#include <sys/resource.h>

namespace ovd::test {

class TFileSizeLimit {
public:
    explicit TFileSizeLimit(long long bytes)
    {
        if (getrlimit(RLIMIT_FSIZE, &FPrevious) != 0)
            return;
        FPreviousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = FPrevious;
        lowered.rlim_cur = static_cast<rlim_t>(bytes);
        FSet = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~TFileSizeLimit()
    {
        Lift();
        if (FPreviousHandler != SIG_ERR)
            std::signal(SIGXFSZ, FPreviousHandler);
    }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

    bool Set() const { return FSet; }
    void Lift()
    {
        if (FSet)
            setrlimit(RLIMIT_FSIZE, &FPrevious);
        FSet = false;
    }

private:
    rlimit FPrevious{};
    void (*FPreviousHandler)(int) = SIG_ERR;
    bool FSet = false;
};

}  // namespace ovd::test

#include "vault/ProcessHardening.h"

#include <sys/prctl.h>
#include <sys/resource.h>

#include <cstdio>

namespace cofrix {

bool HardenProcess() {
    const rlimit none{0, 0};
    const bool noCore = setrlimit(RLIMIT_CORE, &none) == 0;
    // Not dumpable also means no core file whatever the limit, and no ptrace attach by
    // processes without CAP_SYS_PTRACE.
    const bool hidden = prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
    return noCore && hidden;
}

void HardenProcessOrWarn(const char* program) {
    if (!HardenProcess()) {
        std::fprintf(stderr,
                     "%s: warning: the system would not keep this process out of core dumps "
                     "and debuggers\n",
                     program);
    }
}

}  // namespace cofrix

#include <sys/prctl.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include "vault/ProcessHardening.h"

namespace cofrix {
namespace {

TEST(ProcessHardening, NoCoreFileAndNotDumpable) {
    ASSERT_TRUE(HardenProcess());
    rlimit core{};
    ASSERT_EQ(getrlimit(RLIMIT_CORE, &core), 0);
    EXPECT_EQ(core.rlim_cur, 0u);
    // The hard limit too, so nothing in the process can raise it again.
    EXPECT_EQ(core.rlim_max, 0u);
    EXPECT_EQ(prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0);
    // A second call, as a program started twice over would make, still succeeds.
    EXPECT_TRUE(HardenProcess());
}

}  // namespace
}  // namespace cofrix

// Every test of this program starts with its registry store and lock folder
// in a temporary folder, never the machine's own.
#include <gtest/gtest.h>

#include "support.h"

namespace {

class PrivateFolders : public ::testing::Environment {
public:
    void SetUp() override
    {
        dir_ = std::make_unique<testsupport::TempDir>();
        ::setenv("CORVANE_REGISTRY", (*dir_ / "registry").c_str(), 1);
        ::setenv("CORVANE_LOCK_DIR", (*dir_ / "locks").c_str(), 1);
        ::unsetenv("CORVANE_IPMI_ENDPOINT");
    }
    void TearDown() override { dir_.reset(); }

private:
    std::unique_ptr<testsupport::TempDir> dir_;
};

[[maybe_unused]] ::testing::Environment* const privateFolders =
    ::testing::AddGlobalTestEnvironment(new PrivateFolders);

}  // namespace

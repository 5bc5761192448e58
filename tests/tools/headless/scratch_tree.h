// A scratch directory for a test's programs, kept when the test fails.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

namespace vx::testing {

// A directory under /tmp, removed with everything in it at the end unless
// the test failed.
class ScratchTree {
public:
    ScratchTree() {
        char pattern[] = "/tmp/vrillox-online-XXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~ScratchTree() {
        std::error_code ignored;
        if (!::testing::Test::HasFailure()) std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace vx::testing

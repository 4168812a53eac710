#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace fs = std::filesystem;

// The test programs' main() gives each process a temporary folder of its own: CTest runs many at
// once, and a fixed name below it must not meet another process's.
TEST(TestMain, TheTemporaryFolderIsTheProcesssOwn)
{
    const fs::path folder = fs::temp_directory_path();
    EXPECT_EQ(folder.filename().string().rfind("lexafy-tests-", 0), 0u) << folder;
    ASSERT_TRUE(fs::is_directory(folder));
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(fs::path(::testing::TempDir()), folder / "");
}

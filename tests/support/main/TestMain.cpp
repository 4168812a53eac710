// The main() of every test program: GoogleTest's, inside a temporary folder of the process's own.
//
// CTest runs each test in a process of its own, many at once. The tests make their scratch files
// below std::filesystem::temp_directory_path() (and GoogleTest's TempDir()); pointing TMPDIR at a
// fresh folder per process keeps two processes from meeting at the same fixed name, and removing
// that folder at the end leaves nothing behind, even where a test forgot its own files.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);

    std::error_code error;
    const auto parent = std::filesystem::temp_directory_path(error);
    std::string pattern = ((error ? std::filesystem::path("/tmp") : parent) / "lexafy-tests-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 2;
    }
    const std::filesystem::path folder = pattern;
    ::setenv("TMPDIR", folder.c_str(), 1);
    ::setenv("TEST_TMPDIR", folder.c_str(), 1);

    const int result = RUN_ALL_TESTS();

    std::filesystem::remove_all(folder, error);
    return result;
}

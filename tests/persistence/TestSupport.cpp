/*
 * Provides per-test temporary folders and whole-file binary read and write helpers for the
 * persistence tests.
 */
#include "tests/persistence/TestSupport.h"

#include <atomic>
#include <fstream>
#include <sstream>
#include <unistd.h>

TempDir::TempDir()
{
    // The process id and a shared counter make each folder name distinct within a run and across
    // test processes running at once.
    static std::atomic<int> counter { 0 };
    m_path = std::filesystem::temp_directory_path()
        / ("lexafy-persistence-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // Clears anything left at that path before creating the folder empty.
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
}

TempDir::~TempDir()
{
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing if removal fails.
    std::filesystem::remove_all(m_path, ignored);
}

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

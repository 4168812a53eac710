/*
 * Exercises platform::archive pack and unpack inside a per-test TempFolder. Folders are packed and
 * then read back through libzip, and zip files built entry by entry with libzip are fed to unpack
 * to see what it refuses. Every refusal check asks for the same outcome: a false status, no target
 * folder, and an empty box folder if one exists. ArchiveTest fixes the paths in.zip and
 * box/target, so each test writes the archive, unpacks it, then inspects the box. Some tests also
 * edit the archive's bytes after writing, to forge sizes or damage data.
 */
#include "platform/archive/Archive.h"
#include "tests/platform/base/TempFolder.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sys/stat.h>

namespace fs = std::filesystem;
using platform::archive::Limits;
using platform::archive::UnpackOptions;

namespace {

// Returns the whole file as raw bytes; a file that cannot be opened gives an empty string, because
// the stream iterator starts at its end.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Creates the parent folders first so tests can name nested paths such as src/sub/deep directly;
// an existing file is truncated.
void writeFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// One entry for writeZip; the name goes into the archive byte for byte.
struct ZipEntry {
    std::string name;
    std::string bytes;
    mode_t unixMode { 0 }; // 0: no Unix attributes
    // False stores the bytes uncompressed, which lets the damage test find the payload text inside
    // the archive file.
    bool deflate { false };
};

// Writes entries exactly as given, names and attributes unchecked, as a hostile archive would.
void writeZip(const fs::path& path, const std::vector<ZipEntry>& entries)
{
    int error = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_TRUE(za);
    for (const auto& entry : entries) {
        // zip_source_buffer is told to free the buffer (last argument 1), so it needs a malloc'd
        // copy; an empty entry passes a null buffer of length 0 that libzip does not own.
        char* copy = nullptr;
        if (!entry.bytes.empty()) {
            copy = static_cast<char*>(malloc(entry.bytes.size()));
            memcpy(copy, entry.bytes.data(), entry.bytes.size());
        }
        zip_source_t* source = zip_source_buffer(za, copy, entry.bytes.size(), copy ? 1 : 0);
        // ZIP_FL_ENC_RAW keeps the name bytes exactly as given, so control characters and
        // backslashes reach unpack unchanged.
        zip_int64_t index = zip_file_add(za, entry.name.c_str(), source, ZIP_FL_ENC_RAW);
        ASSERT_GE(index, 0) << entry.name;
        zip_set_file_compression(za, index, entry.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
        // The Unix mode lives in the upper 16 bits of the external attributes, so S_IFLNK | 0777
        // marks the entry as a symbolic link.
        if (entry.unixMode)
            zip_file_set_external_attributes(za, index, 0, ZIP_OPSYS_UNIX, zip_uint32_t(entry.unixMode) << 16);
    }
    // libzip writes the file only on close; an ASSERT failure here returns from writeZip alone,
    // and the test body goes on.
    ASSERT_EQ(zip_close(za), 0);
}

// Everything under a folder, as relative names.
std::set<std::string> listAll(const fs::path& folder)
{
    // Directories are listed as well as files, and generic_string uses forward slashes on every
    // platform.
    std::set<std::string> names;
    for (auto& item : fs::recursive_directory_iterator(folder))
        names.insert(item.path().lexically_relative(folder).generic_string());
    return names;
}

class ArchiveTest : public ::testing::Test {
protected:
    TempFolder temp;
    fs::path zipPath() const { return temp / "in.zip"; }
    // The target sits one level below box, so anything unpack writes beside or above the target
    // shows up in box.
    fs::path target() const { return temp / "box" / "target"; }
};

} // namespace

TEST_F(ArchiveTest, PacksTheFolderContentsStoredAndUnpacksThemBack)
{
    writeFile(temp / "src/data", R"({"words":[]})");
    writeFile(temp / "src/57", std::string(70000, 'x'));
    writeFile(temp / "src/au_a", "");
    writeFile(temp / "src/sub/deep", "deep");
    std::vector<double> packed;
    // Collects each progress value; the checks below require the last to be 1.0 and the sequence
    // never to decrease.
    ASSERT_TRUE(platform::archive::pack(temp / "src", zipPath(), [&](double f) { packed.push_back(f); }));
    ASSERT_FALSE(packed.empty());
    EXPECT_DOUBLE_EQ(packed.back(), 1.0);
    EXPECT_TRUE(std::is_sorted(packed.begin(), packed.end()));

    int error = 0;
    zip_t* za = zip_open(zipPath().c_str(), ZIP_RDONLY, &error);
    ASSERT_TRUE(za);
    std::set<std::string> names;
    // Every entry, folders included, must be stored rather than deflated.
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(za, i, 0, &st);
        names.insert(st.name);
        EXPECT_EQ(st.comp_method, ZIP_CM_STORE) << st.name;
    }
    zip_close(za);
    // The subfolder gets its own entry with a trailing slash, while the packed root itself has no
    // entry.
    EXPECT_EQ(names, (std::set<std::string> { "data", "57", "au_a", "sub/", "sub/deep" }));

    std::vector<double> unpacked;
    ASSERT_TRUE(platform::archive::unpack(zipPath(), target(), { .progress = [&](double f) { unpacked.push_back(f); } }));
    EXPECT_EQ(readFile(target() / "57"), std::string(70000, 'x'));
    EXPECT_EQ(readFile(target() / "sub/deep"), "deep");
    EXPECT_EQ(readFile(target() / "au_a"), "");
    // Listing box rather than target also shows that nothing was written next to the target.
    EXPECT_EQ(listAll(temp / "box"), (std::set<std::string> { "target", "target/data", "target/57", "target/au_a", "target/sub", "target/sub/deep" }));
    ASSERT_FALSE(unpacked.empty());
    EXPECT_DOUBLE_EQ(unpacked.back(), 1.0);
}

TEST_F(ArchiveTest, AnEmptyFolderPacksIntoAnEmptyArchive)
{
    fs::create_directories(temp / "empty");
    // A folder with no contents still yields an archive that unpacks into an existing, empty
    // target.
    ASSERT_TRUE(platform::archive::pack(temp / "empty", zipPath()));
    ASSERT_TRUE(platform::archive::unpack(zipPath(), target()));
    EXPECT_TRUE(fs::is_empty(target()));
}

TEST_F(ArchiveTest, PackingRefusesSymbolicLinks)
{
    writeFile(temp / "src/data", "x");
    // A link anywhere in the source makes pack fail, and the check below requires that no partial
    // archive is left behind.
    fs::create_symlink("/etc/passwd", temp / "src/link");
    EXPECT_FALSE(platform::archive::pack(temp / "src", zipPath()));
    EXPECT_FALSE(fs::exists(zipPath()));
}

TEST_F(ArchiveTest, RefusesUnsafeArchivesWithoutWritingAnything)
{
    struct Case {
        const char* label;
        std::vector<ZipEntry> entries;
    };
    // Each case puts a valid "data" entry before the bad one, so a refusal must also keep the
    // earlier, valid entry off the disk.
    const std::vector<Case> cases = {
        { "absolute name", { { "data", "ok" }, { "/tmp/lexafy-evil", "x" } } },
        { "parent component", { { "data", "ok" }, { "../evil", "x" } } },
        { "parent after a folder", { { "data", "ok" }, { "a/../../evil", "x" } } },
        { "backslash", { { "data", "ok" }, { "..\\evil", "x" } } },
        { "control character", { { "data", "ok" }, { "ev\x01il", "x" } } },
        { "empty component", { { "data", "ok" }, { "a//b", "x" } } },
        { "symbolic link", { { "data", "ok" }, { "link", "/etc/passwd", S_IFLNK | 0777 } } },
        { "named pipe", { { "data", "ok" }, { "pipe", "", S_IFIFO | 0644 } } },
        { "two entries of one name", { { "data", "ok" }, { "./data", "other" } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case rewrites in.zip from scratch, since writeZip opens with ZIP_TRUNCATE.
        writeZip(zipPath(), c.entries);
        const auto status = platform::archive::unpack(zipPath(), target());
        EXPECT_FALSE(status);
        // The error text must name the archive file.
        EXPECT_NE(status.error.find("in.zip"), std::string::npos) << status.error;
        EXPECT_FALSE(fs::exists(target()));
        EXPECT_FALSE(fs::exists(temp / "evil"));
        EXPECT_FALSE(fs::exists(temp / "box/evil"));
        EXPECT_FALSE(fs::exists("/tmp/lexafy-evil"));
        // Unpack may create box on the way to the target, but it must leave it empty.
        if (fs::exists(temp / "box")) {
            EXPECT_TRUE(listAll(temp / "box").empty());
        }
    }
}

TEST_F(ArchiveTest, RefusesArchivesOverTheLimits)
{
    struct Case {
        const char* label;
        Limits limits;
        std::vector<ZipEntry> entries;
    };
    // Each case goes just past one limit: three entries against two, 101 bytes against 100, and
    // two 100-byte entries (200) against a total of 150.
    const std::vector<Case> cases = {
        { "too many entries", { .maxEntries = 2 }, { { "a", "1" }, { "b", "2" }, { "c", "3" } } },
        { "entry too large", { .maxEntryBytes = 100 }, { { "a", std::string(101, 'a') } } },
        { "all entries too large", { .maxTotalBytes = 150 }, { { "a", std::string(100, 'a') }, { "b", std::string(100, 'b') } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        writeZip(zipPath(), c.entries);
        EXPECT_FALSE(platform::archive::unpack(zipPath(), target(), { .limits = c.limits }));
        EXPECT_FALSE(fs::exists(target()));
        if (fs::exists(temp / "box")) {
            EXPECT_TRUE(listAll(temp / "box").empty());
        }
    }
}

namespace {

// Rewrites the uncompressed size of every entry, in the local and the central headers.
void forgeUncompressedSizes(const fs::path& path, uint32_t size)
{
    // Patches the four-byte little-endian size field in every local header (offset 22) and every
    // central directory header (offset 24). The i + 30 bound keeps each write inside the file.
    std::string bytes = readFile(path);
    auto put = [&](size_t at) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char((size >> (8 * i)) & 0xff);
    };
    // Scans every byte position for the two header signatures, so any payload bytes that happened
    // to match a signature would be patched too.
    for (size_t i = 0; i + 30 < bytes.size(); ++i) {
        if (bytes.compare(i, 4, "PK\x03\x04") == 0)
            put(i + 22);
        else if (bytes.compare(i, 4, "PK\x01\x02") == 0)
            put(i + 24);
    }
    writeFile(path, bytes);
}

} // namespace

TEST_F(ArchiveTest, AnEntryThatUnderstatesItsSizeStopsAtTheLimit)
{
    // A mebibyte of zeros deflates to a few bytes. The forged headers then claim 10 bytes, so a
    // check on the declared size alone passes, and only counting the inflated bytes against the
    // 4096 limit can stop it.
    writeZip(zipPath(), { { "bomb", std::string(1 << 20, '\0'), 0, true } });
    forgeUncompressedSizes(zipPath(), 10);
    const auto status = platform::archive::unpack(zipPath(), target(), { .limits = { .maxEntryBytes = 4096 } });
    EXPECT_FALSE(status);
    EXPECT_FALSE(fs::exists(target()));
}

TEST_F(ArchiveTest, RefusesADamagedEntryOrFile)
{
    writeZip(zipPath(), { { "data", "first" }, { "57", "picture bytes here" } });
    std::string bytes = readFile(zipPath());
    const size_t at = bytes.find("picture bytes");
    ASSERT_NE(at, std::string::npos);
    // Changing one byte of the stored, uncompressed payload leaves the archive structure intact
    // but makes the entry's data disagree with its checksum.
    bytes[at] = 'P';
    writeFile(zipPath(), bytes);
    const auto status = platform::archive::unpack(zipPath(), target());
    EXPECT_FALSE(status);
    EXPECT_FALSE(fs::exists(target()));

    // Reuses in.zip for a file with no zip structure at all, then tries a path that does not
    // exist.
    writeFile(zipPath(), "not an archive at all");
    EXPECT_FALSE(platform::archive::unpack(zipPath(), target()));
    EXPECT_FALSE(platform::archive::unpack(temp / "missing.zip", target()));
    EXPECT_FALSE(fs::exists(target()));
}

TEST_F(ArchiveTest, UnpacksOnlyIntoAMissingOrEmptyFolder)
{
    writeZip(zipPath(), { { "data", "x" } });
    // A target holding a file must be refused, and the old file must stay untouched.
    writeFile(target() / "old", "old");
    EXPECT_FALSE(platform::archive::unpack(zipPath(), target()));
    EXPECT_EQ(readFile(target() / "old"), "old");
    fs::remove(target() / "old");
    EXPECT_TRUE(platform::archive::unpack(zipPath(), target()));
    EXPECT_EQ(readFile(target() / "data"), "x");
}

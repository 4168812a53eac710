/*
 * Packs a folder into a zip archive that stores every file uncompressed, and unpacks an archive
 * into a new folder only after checking all its entries. Unpacking runs in three stages. First,
 * checkEntries vets names, entry types, encryption, the entry count and the declared sizes,
 * writing nothing. Then writeEntry streams each entry into a hidden staging folder beside the
 * target, checking the real bytes against the limits and the declared size and CRC. Finally, one
 * rename moves the staging folder onto the target. Every failure after staging removes the staging
 * folder. The small RAII handles release the archive, the open entry and the file descriptor on
 * every early return.
 */
#include "platform/archive/Archive.h"

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace platform::archive {

namespace {

std::string zipMessage(zip_t* za)
{
    // A null handle or a null message both give the fixed fallback text.
    const char* text = za ? zip_strerror(za) : nullptr;
    return text ? text : "unknown archive error";
}

std::string openErrorMessage(int code)
{
    // zip_open reports a bare int code with no archive to ask, so a temporary zip_error_t is set
    // up around the lookup and finalized afterwards.
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// Closes the archive without writing anything on every path that does not close it on purpose.
struct ArchiveHandle {
    zip_t* za { nullptr };
    ~ArchiveHandle()
    {
        // zip_discard drops any pending changes. pack sets za to null after a successful
        // zip_close, so the destructor never touches a closed archive.
        if (za)
            zip_discard(za);
    }
};

struct FileHandle {
    // writeEntry sets file to null after its own zip_fclose, so the destructor closes only entries
    // left open by an early return.
    zip_file_t* file { nullptr };
    ~FileHandle()
    {
        if (file)
            zip_fclose(file);
    }
};

struct Descriptor {
    // -1 means no descriptor. writeEntry sets it back to -1 after closing the file itself, so the
    // destructor does not close it a second time.
    int fd { -1 };
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// The bytes of an archive without entries: libzip removes such an archive instead of writing it.
constexpr std::array<uint8_t, 22> kEmptyArchive = { 0x50, 0x4b, 0x05, 0x06 };

void progressCallback(zip_t*, double fraction, void* state)
{
    // state points at pack's local Progress copy. An empty function is skipped, and libzip's
    // fraction is clamped into 0..1.
    if (auto* progress = static_cast<const Progress*>(state); progress && *progress)
        (*progress)(std::clamp(fraction, 0.0, 1.0));
}

// Why an entry name may not be written, or an empty text for a name that stays inside the target.
std::string nameProblem(const std::string& name)
{
    if (name.empty())
        return "an entry without a name";
    if (name.front() == '/')
        return "an absolute entry name";
    if (name.find('\\') != std::string::npos)
        return "a backslash in an entry name";
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f)
            return "a control character in an entry name";
    }
    size_t start = 0;
    // Walks the name one '/'-separated component at a time. "a/../b" stops at "..", and "a//b" has
    // an empty component. A trailing slash, as in "dir/", ends the loop with start equal to the
    // size, so directory names pass.
    while (start < name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        const std::string_view part(name.data() + start, end - start);
        if (part == "..")
            return "a \"..\" component in an entry name";
        if (part.empty())
            return "an empty component in an entry name";
        start = end + 1;
    }
    const fs::path normal = fs::path(name).lexically_normal();
    if (normal.is_absolute() || normal.empty() || *normal.begin() == "..")
        return "an entry name outside the folder";
    return {};
}

struct Entry {
    zip_uint64_t index { 0 };
    std::string name;
    bool isDirectory { false };
    std::optional<uint64_t> size;
    // size and crc are set only when libzip's stat marks them valid, and writeEntry compares only
    // the ones that are set.
    std::optional<uint32_t> crc;
};

FileStatus refuse(const fs::path& archive, const std::string& reason)
{
    return FileStatus::failure("The archive " + archive.filename().string() + " cannot be unpacked: " + reason);
}

// Lists the entries after checking every one of them; nothing is written here.
FileStatus checkEntries(zip_t* za, const fs::path& archive, const Limits& limits, std::vector<Entry>& entries)
{
    const zip_int64_t count = zip_get_num_entries(za, 0);
    if (count < 0)
        return refuse(archive, zipMessage(za));
    // The count is checked before any entry is read, so a huge directory fails without per-entry
    // work.
    if (uint64_t(count) > limits.maxEntries)
        return refuse(archive, "it holds more than " + std::to_string(limits.maxEntries) + " entries");
    // Holds normalized names without a trailing slash, so "a/" and "a" collide, and so do "x/./y"
    // and "x/y".
    std::set<std::string> seen;
    uint64_t declaredTotal = 0;
    for (zip_uint64_t i = 0; i < zip_uint64_t(count); ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, i, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            return refuse(archive, zipMessage(za));
        Entry entry;
        entry.index = i;
        entry.name = st.name;
        // Both the bytes as stored and the name as decoded (old archives use code page 437) must be safe.
        const char* raw = zip_get_name(za, i, ZIP_FL_ENC_RAW);
        // A null raw name is checked as an empty text, which nameProblem refuses.
        for (const std::string& name : { std::string(raw ? raw : ""), entry.name }) {
            if (std::string problem = nameProblem(name); !problem.empty())
                return refuse(archive, problem + " (" + entry.name + ")");
        }
        // The name cannot be empty here because nameProblem refuses empty names, so back() is
        // defined.
        entry.isDirectory = entry.name.back() == '/';
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(za, i, 0, &opsys, &attributes) == 0 && opsys == ZIP_OPSYS_UNIX) {
            // Unix external attributes keep the mode in the high 16 bits, and S_IFMT picks out the
            // file type. Type 0, where no mode is stored, is accepted as a plain entry.
            const mode_t type = (attributes >> 16) & S_IFMT;
            if (type != 0 && type != S_IFREG && type != S_IFDIR)
                return refuse(archive, "a symbolic link or special entry (" + entry.name + ")");
            if (type == S_IFDIR)
                entry.isDirectory = true;
        }
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            return refuse(archive, "an encrypted entry (" + entry.name + ")");
        // Example with maxTotalBytes 100: entries of 60 and 50 each pass on their own, but the
        // second raises the total to 110 and is refused. An entry with no valid size skips these
        // checks and is bounded only while writing.
        if (st.valid & ZIP_STAT_SIZE) {
            entry.size = st.size;
            if (st.size > limits.maxEntryBytes)
                return refuse(archive, "an entry larger than the limit (" + entry.name + ")");
            declaredTotal += st.size;
            if (declaredTotal > limits.maxTotalBytes)
                return refuse(archive, "its entries are larger than the limit");
        }
        if (st.valid & ZIP_STAT_CRC)
            entry.crc = st.crc;
        std::string key = fs::path(entry.name).lexically_normal().generic_string();
        while (!key.empty() && key.back() == '/')
            key.pop_back();
        // An entry that reduces to the target itself: a directory is skipped, but a file named "."
        // is refused.
        if (key.empty() || key == ".") {
            if (entry.isDirectory)
                continue; // "./" names the target itself
            return refuse(archive, "an entry name outside the folder (" + entry.name + ")");
        }
        if (!seen.insert(key).second)
            return refuse(archive, "two entries with the name " + key);
        // Entries keep their normalized name, which writeEntry joins to the staging folder.
        entry.name = key;
        entries.push_back(std::move(entry));
    }
    return FileStatus::success();
}

struct Counters {
    // written counts the real bytes of all entries so far, and declared is the sum of the declared
    // sizes. Both feed the total limit and the progress fraction.
    uint64_t written { 0 };
    uint64_t declared { 0 };
};

FileStatus writeEntry(zip_t* za, const fs::path& archive, const Entry& entry, const fs::path& folder,
    const UnpackOptions& options, Counters& counters)
{
    const fs::path path = folder / entry.name;
    std::error_code ec;
    if (entry.isDirectory) {
        // Also succeeds when the directory already exists, for example when it was created earlier
        // as a file's parent.
        fs::create_directories(path, ec);
        return ec ? FileStatus::failure("Cannot create " + path.string() + ": " + ec.message()) : FileStatus::success();
    }
    fs::create_directories(path.parent_path(), ec);
    if (ec)
        return FileStatus::failure("Cannot create " + path.parent_path().string() + ": " + ec.message());
    Descriptor out;
    // O_EXCL refuses an existing path and O_NOFOLLOW refuses a link as the last component, so an
    // entry never writes over an earlier one or through a link. The 0644 mode is further masked by
    // the umask.
    out.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (out.fd < 0)
        return FileStatus::failure("Cannot create " + path.string() + ": " + std::strerror(errno));
    FileHandle in;
    in.file = zip_fopen_index(za, entry.index, 0);
    if (!in.file)
        return refuse(archive, zipMessage(za) + " (" + entry.name + ")");
    std::vector<char> buffer(64 * 1024);
    uint64_t entryBytes = 0;
    // This call yields zlib's starting CRC value.
    uLong crc = crc32(0L, Z_NULL, 0);
    for (;;) {
        const zip_int64_t n = zip_fread(in.file, buffer.data(), buffer.size());
        if (n < 0) {
            const char* text = zip_file_strerror(in.file);
            return refuse(archive, std::string(text ? text : "read error") + " (" + entry.name + ")");
        }
        if (n == 0)
            break;
        // The limits are checked on the bytes actually read, since sizes come from the archive
        // itself. With maxEntryBytes 100, an entry that declares 10 bytes but yields a 65536-byte
        // chunk is refused on that first chunk.
        entryBytes += uint64_t(n);
        counters.written += uint64_t(n);
        if (entryBytes > options.limits.maxEntryBytes)
            return refuse(archive, "an entry larger than the limit (" + entry.name + ")");
        if (counters.written > options.limits.maxTotalBytes)
            return refuse(archive, "its entries are larger than the limit");
        crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.data()), uInt(n));
        // write may write fewer bytes than asked, so the loop resumes at `done`. EINTR retries the
        // same slice.
        for (zip_int64_t done = 0; done < n;) {
            const ssize_t w = ::write(out.fd, buffer.data() + done, size_t(n - done));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                return FileStatus::failure("Cannot write " + path.string() + ": " + std::strerror(errno));
            }
            done += w;
        }
        // The fraction is capped at 1 because real bytes can exceed declared ones. When nothing is
        // declared, no progress is reported here.
        if (options.progress && counters.declared > 0)
            options.progress(std::min(1.0, double(counters.written) / double(counters.declared)));
    }
    // Checked only once the whole entry has been read. A bad file stays in staging and is removed
    // with it.
    if ((entry.size && *entry.size != entryBytes) || (entry.crc && *entry.crc != uint32_t(crc)))
        return refuse(archive, "CRC error or wrong size (" + entry.name + ")");
    if (zip_fclose(in.file) != 0) {
        in.file = nullptr;
        return refuse(archive, "read error (" + entry.name + ")");
    }
    in.file = nullptr;
    // close can report a failed write, so it is checked here rather than left to the destructor.
    if (::close(out.fd) != 0) {
        out.fd = -1;
        return FileStatus::failure("Cannot write " + path.string() + ": " + std::strerror(errno));
    }
    out.fd = -1;
    return FileStatus::success();
}

std::optional<fs::path> makeStaging(const fs::path& target)
{
    // Example: the target /data/book gives /data/.book.unpacking-XXXXXX, which mkdtemp fills in
    // and creates. Being in the target's own folder keeps the final rename inside one directory,
    // and errno is left for the caller's message.
    std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".unpacking-XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        return std::nullopt;
    return fs::path(pattern);
}

} // namespace

FileStatus pack(const fs::path& folder, const fs::path& archive, const Progress& progress)
{
    std::error_code ec;
    // symlink_status is used, so a link to a folder does not count as a folder.
    if (!fs::is_directory(fs::symlink_status(folder, ec)))
        return FileStatus::failure("Cannot pack " + folder.string() + ": no folder");
    std::vector<fs::directory_entry> items;
    // Iteration stops at the first error. Links are not followed, so they are listed and then
    // refused below as not regular files.
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        items.push_back(*it);
    if (ec)
        return FileStatus::failure("Cannot read " + folder.string() + ": " + ec.message());
    // Sorting by path gives a stable entry order and puts each directory ahead of its contents.
    std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.path() < b.path(); });
    // Any old archive is removed first, and an error from this removal is not checked.
    fs::remove(archive, ec);
    if (items.empty()) {
        // A folder with no items at all is written as the fixed empty-archive bytes.
        FileStatus status = files::writeBytes(archive, kEmptyArchive.data(), kEmptyArchive.size());
        if (status && progress)
            progress(1.0);
        return status;
    }
    int error = 0;
    ArchiveHandle handle;
    handle.za = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!handle.za)
        return FileStatus::failure("Cannot create " + archive.string() + ": " + openErrorMessage(error));
    for (const auto& item : items) {
        const auto status = item.symlink_status(ec);
        // Names are relative to the folder and use '/' as the separator on every platform.
        const std::string name = item.path().lexically_relative(folder).generic_string();
        if (fs::is_directory(status)) {
            if (zip_dir_add(handle.za, name.c_str(), ZIP_FL_ENC_UTF_8) < 0)
                return FileStatus::failure("Cannot pack " + name + ": " + zipMessage(handle.za));
            continue;
        }
        if (!fs::is_regular_file(status))
            return FileStatus::failure("Cannot pack " + item.path().string() + ": not a regular file");
        // Start 0 and length -1 take the whole file.
        zip_source_t* source = zip_source_file(handle.za, item.path().c_str(), 0, -1);
        if (!source)
            return FileStatus::failure("Cannot pack " + item.path().string() + ": " + zipMessage(handle.za));
        const zip_int64_t index = zip_file_add(handle.za, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            // When zip_file_add fails, the source still belongs to the caller and must be freed
            // here; on success the archive owns it.
            zip_source_free(source);
            return FileStatus::failure("Cannot pack " + name + ": " + zipMessage(handle.za));
        }
        // ZIP_CM_STORE writes the file uncompressed.
        if (zip_set_file_compression(handle.za, zip_uint64_t(index), ZIP_CM_STORE, 0) != 0)
            return FileStatus::failure("Cannot pack " + name + ": " + zipMessage(handle.za));
    }
    // libzip keeps the address of this local copy as callback state, so it must live until
    // zip_close returns.
    Progress observer = progress;
    if (observer)
        zip_register_progress_callback_with_state(handle.za, 0.001, progressCallback, nullptr, &observer);
    // On failure za is still open, so the destructor discards it, and the partly written archive
    // file is removed.
    if (zip_close(handle.za) != 0) {
        std::string message = "Cannot write " + archive.string() + ": " + zipMessage(handle.za);
        fs::remove(archive, ec);
        return FileStatus::failure(message);
    }
    handle.za = nullptr;
    return FileStatus::success();
}

FileStatus unpack(const fs::path& archive, const fs::path& target, const UnpackOptions& options)
{
    std::error_code ec;
    const auto targetStatus = fs::symlink_status(target, ec);
    if (fs::exists(targetStatus)) {
        // The target must be absent or an empty folder. A link, even one to an empty folder, is
        // refused.
        if (!fs::is_directory(targetStatus) || !fs::is_empty(target, ec))
            return FileStatus::failure("Cannot unpack into " + target.string() + ": it is not an empty folder");
    }
    int error = 0;
    ArchiveHandle handle;
    // ZIP_CHECKCONS asks libzip for extra consistency checks of the archive when it is opened.
    handle.za = zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!handle.za)
        return FileStatus::failure("The archive " + archive.filename().string() + " cannot be read: " + openErrorMessage(error));
    std::vector<Entry> entries;
    if (FileStatus status = checkEntries(handle.za, archive, options.limits, entries); !status)
        return status;
    Counters counters;
    // Entries without a declared size add nothing, so the fraction can exceed 1 and is capped
    // while writing.
    for (const auto& entry : entries)
        counters.declared += entry.size.value_or(0);

    // The parent is created so the staging folder can sit beside the target. An error here shows
    // up through mkdtemp instead.
    fs::create_directories(target.parent_path(), ec);
    const auto staging = makeStaging(target);
    if (!staging)
        return FileStatus::failure("Cannot create a folder beside " + target.string() + ": " + std::strerror(errno));
    // Every failure from here on removes the staging folder with everything already written into
    // it.
    auto fail = [&](FileStatus status) {
        std::error_code ignored;
        fs::remove_all(*staging, ignored);
        return status;
    };
    for (const auto& entry : entries) {
        if (FileStatus status = writeEntry(handle.za, archive, entry, *staging, options, counters); !status)
            return fail(status);
    }
    // The empty target folder is removed so that the rename can put the staging folder in its
    // place.
    if (fs::exists(fs::symlink_status(target, ec)))
        fs::remove(target, ec);
    fs::rename(*staging, target, ec);
    if (ec)
        return fail(FileStatus::failure("Cannot move the unpacked files to " + target.string() + ": " + ec.message()));
    // A final 1.0 is reported even when no sizes were declared.
    if (options.progress)
        options.progress(1.0);
    return FileStatus::success();
}

} // namespace platform::archive

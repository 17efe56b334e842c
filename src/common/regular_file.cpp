// Non-blocking access to ordinary files: whatever the user or a stray process put in a file's place.
#include "common/regular_file.h"

#include "common/errors.h"
#include "common/file_replace.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace perimo {

std::optional<FileStamp> fileStamp(const std::filesystem::path &path)
{
    struct stat s
    {
    };
    if (::stat(path.c_str(), &s) != 0)
        return std::nullopt;
    return FileStamp { static_cast<std::uint64_t>(s.st_dev), static_cast<std::uint64_t>(s.st_ino),
        static_cast<std::int64_t>(s.st_size),
        static_cast<std::int64_t>(s.st_mtim.tv_sec) * 1000000000 + s.st_mtim.tv_nsec };
}

RegularFile::RegularFile(const std::filesystem::path &path)
{
    // O_NONBLOCK keeps a FIFO or device put in the file's place from holding the program; it has
    // no effect on the reads of an ordinary file.
    do
        m_fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0)
        throw IoError(PERIMO_TRANSLATE_NOOP("perimo::core", "開けません"), path.string());
    struct stat st
    {
    };
    if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(m_fd);
        m_fd = -1;
        throw IoError(PERIMO_TRANSLATE_NOOP("perimo::core", "通常のファイルではありません"), path.string());
    }
    m_size = static_cast<std::int64_t>(st.st_size);
}

RegularFile::~RegularFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

int RegularFile::release()
{
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

std::size_t RegularFile::readAt(std::int64_t offset, void *destination, std::size_t count) const
{
    auto *out = static_cast<unsigned char *>(destination);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got
            = ::pread(m_fd, out + done, count - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw IoError(PERIMO_TRANSLATE_NOOP("perimo::core", "ファイルを読めません"));
        }
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

std::vector<unsigned char> RegularFile::read(std::int64_t offset, std::size_t count) const
{
    std::vector<unsigned char> bytes(count);
    bytes.resize(readAt(offset, bytes.data(), count));
    return bytes;
}

namespace {

std::string readWhole(const RegularFile &file, const std::filesystem::path &path, std::size_t maxBytes)
{
    if (static_cast<std::uint64_t>(file.size()) > maxBytes)
        throw IoError(PERIMO_TRANSLATE_NOOP("perimo::core", "ファイルが大きすぎます"), path.string());
    // One byte more than the size seen at open shows the end at once; a file that grew since is
    // read on to its end, as far as the limit.
    std::string bytes(static_cast<std::size_t>(file.size()) + 1, '\0');
    std::size_t used = 0;
    for (;;) {
        const std::size_t got
            = file.readAt(static_cast<std::int64_t>(used), bytes.data() + used, bytes.size() - used);
        used += got;
        if (used > maxBytes)
            throw IoError(PERIMO_TRANSLATE_NOOP("perimo::core", "ファイルが大きすぎます"), path.string());
        if (got == 0 || used < bytes.size())
            break;
        bytes.resize(bytes.size() > maxBytes / 2 ? maxBytes + 1 : bytes.size() * 2);
    }
    bytes.resize(used);
    return bytes;
}

// A shared lock taken at once or not at all: a writer's exclusive one keeps it out.
bool lockShared(int fd)
{
    int result = 0;
    do
        result = ::flock(fd, LOCK_SH | LOCK_NB);
    while (result != 0 && errno == EINTR);
    return result == 0;
}

} // namespace

std::string readRegularFile(const std::filesystem::path &path, std::size_t maxBytes)
{
    const RegularFile file(path);
    return readWhole(file, path, maxBytes);
}

std::string readSettledFile(const std::filesystem::path &path, std::size_t maxBytes)
{
    const RegularFile file(path);
    if (!lockShared(file.descriptor()))
        throw FileBusy(PERIMO_TRANSLATE_NOOP("perimo::core", "書き込みの最中です"), path.string());
    return readWhole(file, path, maxBytes); // the lock goes with the descriptor
}

bool writeLocked(const std::filesystem::path &path)
{
    try {
        const RegularFile file(path);
        return !lockShared(file.descriptor());
    } catch (const IoError &) {
        return false;
    }
}

void lockForWriting(int fd, const std::filesystem::path &path)
{
    // Only a regular file is read back by a later export; a device such as /dev/null is shared by the
    // whole machine, and a lock on it would make one program's write wait on another's.
    struct stat info
    {
    };
    if (::fstat(fd, &info) == 0 && !S_ISREG(info.st_mode))
        return;
    int result = 0;
    do
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result != 0)
        throw FileBusy(PERIMO_TRANSLATE_NOOP("perimo::core", "ほかで使われています"), path.string());
}

void refuseBlockingFile(const std::filesystem::path &path)
{
    std::error_code ec;
    const auto type = std::filesystem::status(path, ec).type();
    if (type == std::filesystem::file_type::fifo || type == std::filesystem::file_type::socket)
        throw IoError(
            PERIMO_TRANSLATE_NOOP("perimo::core", "書き込めるファイルではありません"), path.string());
}

std::vector<unsigned char> readPrefix(const std::filesystem::path &path, std::size_t count)
{
    std::vector<unsigned char> bytes;
    {
        const RegularFile file(path);
        bytes = file.read(0, count);
    }
    bytes.resize(count, 0);
    return bytes;
}

bool replaceFile(const std::filesystem::path &target, std::string_view content, unsigned mode)
{
    try {
        FileReplacement replacement(target, static_cast<mode_t>(mode));
        replacement.write(content);
        replacement.commit();
        return true;
    } catch (const IoError &) {
        return false;
    }
}

} // namespace perimo

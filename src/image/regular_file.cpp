// Non-blocking access to ordinary files for the header probe and the picture loader.
#include "image/regular_file.h"

#include "common/errors.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace perimo {

RegularFile::RegularFile(const std::filesystem::path &path)
{
    // O_NONBLOCK keeps a FIFO or device put in the file's place from holding the program; it has
    // no effect on the reads of an ordinary file.
    do
        m_fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0)
        throw IoError("cannot open " + path.string());
    struct stat st
    {
    };
    if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(m_fd);
        m_fd = -1;
        throw IoError("not an ordinary file: " + path.string());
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

std::vector<unsigned char> RegularFile::read(std::int64_t offset, std::size_t count) const
{
    std::vector<unsigned char> bytes(count);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(
            m_fd, bytes.data() + done, count - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw IoError("cannot read the file");
        }
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
    return bytes;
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

} // namespace perimo

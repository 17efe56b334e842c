// Whole-file replacement through a renamed temporary, and the write checks on the program's files.
#include "common/file_replace.h"

#include "common/errors.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace perimo {

namespace {

constexpr std::size_t kRandomPart = 6; // mkstemp's XXXXXX
// Between the target's name and the random part, so that a name of the user's own such as
// ".out.csv.backup" is never taken for a temporary and removed.
constexpr std::string_view kMark = "perimo-";
// The longest name a folder entry may have on Linux's file systems (NAME_MAX).
constexpr std::size_t kLongestName = 255;

// The temporaries this process is writing now. Process-wide by nature: a signal ends the whole
// process, whichever thread made them. Each is made, renamed and removed under the mutex, so that
// once abandonTemporaries holds it no temporary can appear or vanish behind it.
struct LiveTemporaries
{
    std::mutex mutex;
    std::set<std::string> names;
};

LiveTemporaries &liveTemporaries()
{
    static LiveTemporaries live;
    return live;
}

} // namespace

std::string temporaryPrefix(const std::filesystem::path &target)
{
    // Appended piece by piece: GCC 12 at -O3 warns wrongly about the same text built with "+".
    // A target whose name is near the longest a folder takes lends its temporary only as much of
    // that name as leaves room for the dots and the random part.
    std::string name = target.filename().string();
    name.resize(std::min(name.size(), kLongestName - kRandomPart - kMark.size() - 2));
    std::string prefix(1, '.');
    prefix += name;
    prefix += '.';
    prefix += kMark;
    return prefix;
}

FileReplacement::FileReplacement(const std::filesystem::path &target, mode_t mode)
    : m_target(target)
    , m_mode(mode)
{
    std::string name = temporaryPrefix(target);
    name.append(kRandomPart, 'X');
    m_temporary = (target.parent_path() / name).string();
    LiveTemporaries &live = liveTemporaries();
    const std::lock_guard<std::mutex> lock(live.mutex);
    m_fd = ::mkstemp(m_temporary.data());
    // A folder that is not there is the reason to tell, not the temporary.
    if (m_fd < 0 && errno == ENOENT)
        throw IoError(
            PERIMO_TRANSLATE_NOOP("perimo::core", "フォルダーがありません"), target.parent_path().string());
    if (m_fd < 0)
        throw IoError(
            PERIMO_TRANSLATE_NOOP("perimo::core", "そばに一時ファイルを作れません"), target.string());
    live.names.insert(m_temporary);
}

FileReplacement::~FileReplacement()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        LiveTemporaries &live = liveTemporaries();
        const std::lock_guard<std::mutex> lock(live.mutex);
        ::unlink(m_temporary.c_str());
        live.names.erase(m_temporary);
    }
}

bool FileReplacement::takeOwner(uid_t owner, gid_t group)
{
    struct stat st
    {
    };
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
        return false;
    return (st.st_uid == owner && st.st_gid == group) || ::fchown(m_fd, owner, group) == 0;
}

void FileReplacement::write(std::string_view bytes)
{
    if (m_fd < 0)
        throw IoError(PERIMO_TRANSLATE_NOOP("perimo::core", "置き換えはもう閉じています"));
    while (!bytes.empty()) {
        const ssize_t written = ::write(m_fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throw IoError(PERIMO_TRANSLATE_NOOP("perimo::core", "書き込めません"), m_target.string());
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void FileReplacement::commit()
{
    if (m_fd < 0)
        throw IoError(PERIMO_TRANSLATE_NOOP("perimo::core", "置き換えはもう閉じています"));
    const int fd = m_fd;
    m_fd = -1;
    bool ok = ::fchmod(fd, m_mode) == 0 && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    LiveTemporaries &live = liveTemporaries();
    std::unique_lock<std::mutex> lock(live.mutex);
    ok = ok && ::rename(m_temporary.c_str(), m_target.c_str()) == 0;
    if (!ok)
        ::unlink(m_temporary.c_str());
    live.names.erase(m_temporary);
    lock.unlock();
    if (!ok)
        throw IoError(PERIMO_TRANSLATE_NOOP("perimo::core", "書き込めません"), m_target.string());
}

void abandonTemporaries()
{
    LiveTemporaries &live = liveTemporaries();
    // Held for good: the process ends next, and no job may make or rename a temporary meanwhile.
    live.mutex.lock();
    for (const std::string &name : live.names)
        ::unlink(name.c_str());
}

void removeStaleTemporaries(const std::filesystem::path &folder, const std::filesystem::path &name)
{
    removeStaleTemporaries(std::vector<std::filesystem::path> { folder / name.filename() });
}

void removeStaleTemporaries(const std::vector<std::filesystem::path> &targets)
{
    namespace fs = std::filesystem;
    std::map<fs::path, std::set<std::string>> prefixes; // by folder
    const auto add = [&](const fs::path &target) {
        prefixes[target.parent_path().empty() ? fs::path(".") : target.parent_path()].insert(
            temporaryPrefix(target));
    };
    for (const fs::path &target : targets) {
        add(target);
        // An output that is a link is replaced beside the file it names, as writeBytesFile does.
        std::error_code linkError;
        if (fs::is_symlink(target, linkError)) {
            const fs::path named = fs::weakly_canonical(target, linkError);
            if (!linkError)
                add(named);
        }
    }
    const auto now = fs::file_time_type::clock::now();
    for (const auto &[folder, names] : prefixes) {
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string file = it->path().filename().string();
            if (file.size() <= kRandomPart || !names.count(file.substr(0, file.size() - kRandomPart))
                || !std::all_of(file.end() - kRandomPart, file.end(),
                    [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }))
                continue;
            struct stat st
            {
            };
            if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
                continue;
            std::error_code timeError;
            const auto changed = fs::last_write_time(it->path(), timeError);
            if (!timeError && now - changed > std::chrono::minutes(1))
                ::unlink(it->path().c_str());
        }
    }
}

mode_t newFileMode()
{
    // umask() reads the mask only by setting it, which for a moment gives other threads creating files
    // (the command line's jobs) no mask at all; Linux shows the mask as it is now in /proc/self/status.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(0666 & ~std::stoul(line.substr(6), nullptr, 8));
    // Without /proc: read once, before any file is written.
    static const mode_t mask = [] {
        const mode_t m = ::umask(0);
        ::umask(m);
        return m;
    }();
    return 0666 & ~mask;
}

void refuseForeignWrite(const std::filesystem::path &path)
{
    struct stat link
    {
    };
    if (::lstat(path.c_str(), &link) != 0)
        return; // nothing there: the file is made afresh
    struct stat st
    {
    };
    if (S_ISLNK(link.st_mode)) {
        if (::stat(path.c_str(), &st) != 0)
            throw IoError(
                PERIMO_TRANSLATE_NOOP("perimo::core", "ファイルを指さないリンクです"), path.string());
        if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            throw IoError(
                PERIMO_TRANSLATE_NOOP("perimo::core", "このユーザーのものでないファイルへのリンクです"),
                path.string());
    } else {
        st = link;
    }
    if (S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0)
        throw IoError(PERIMO_TRANSLATE_NOOP("perimo::core", "書き込み禁止のファイルです"), path.string());
}

} // namespace perimo

#include "FileReplacer.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <wx/log.h>

namespace {

// As many links as the system itself follows in one path.
const int maxLinks = 40;
const mode_t newFilePermissions = 0666;
// The temporary file of an existing file is open to nobody else until it has that file's owner
// and bits: whoever opened it before would keep the descriptor, and so the file, after the rename.
const mode_t privatePermissions = 0600;

std::string randomSuffix()
{
    static std::mt19937 generator{std::random_device{}()};
    const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::uniform_int_distribution<size_t> pick(0, sizeof letters - 2);
    std::string suffix(6, ' ');
    for (char& letter : suffix)
        letter = letters[pick(generator)];
    return suffix;
}

std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The path that a chain of links ends at (the path itself when it is no link), or an empty
// text with errno set.
std::string finalTarget(std::string path)
{
    for (int links = 0; links <= maxLinks; ++links) {
        struct stat status;
        if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            return path;
        std::string target(status.st_size > 0 ? status.st_size + 1 : PATH_MAX, '\0');
        const ssize_t length = readlink(path.c_str(), target.data(), target.size());
        if (length < 0)
            return std::string();
        target.resize(length);
        path = target.front() == '/' ? target : folderOf(path) + target;
    }
    errno = ELOOP;
    return std::string();
}

// Empty when the name has no form in the file system's encoding.
std::string fileSystemName(const wxString& name)
{
    const wxCharBuffer converted = name.fn_str();
    return converted.data() ? std::string(converted.data()) : std::string();
}

bool writeAll(int descriptor, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = write(descriptor, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written == 0)
            errno = EIO;
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

// Writes the content over the file's old content. The room for it is reserved first, so that a
// full disk leaves the old content whole; a device or a pipe has no length to reserve or cut.
// Returns 0 or the system's error code.
int writeOver(int descriptor, const std::string& content)
{
    struct stat status;
    if (fstat(descriptor, &status) != 0)
        return errno;
    if (!S_ISREG(status.st_mode))
        return writeAll(descriptor, content.data(), content.size()) ? 0 : errno;
    // posix_fallocate refuses an empty length.
    if (const int error = content.empty() ? 0 : posix_fallocate(descriptor, 0, content.size())) {
        // Some file systems lengthen the file by what they could reserve before failing.
        (void)!ftruncate(descriptor, status.st_size);
        return error;
    }
    if (!writeAll(descriptor, content.data(), content.size()))
        return errno;
    return ftruncate(descriptor, content.size()) == 0 ? 0 : errno;
}

// Replaces the content in the file itself, as a plain write does. Returns 0 or the system's
// error code.
int writeInPlace(const std::string& path, const std::string& content)
{
    const int descriptor = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (descriptor < 0)
        return errno;
    const int writeError = writeOver(descriptor, content);
    const int closeError = close(descriptor) == 0 ? 0 : errno;
    return writeError ? writeError : closeError;
}

struct Existing
{
    bool exists;
    struct stat status;
};

// Opens the file for writing without changing it, to learn whether the user may write it, as the
// plain write's open would; a missing file may be made. Returns 0 or the system's error code.
int mayWrite(const std::string& path, Existing& existing)
{
    const int descriptor = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return errno == ENOENT ? 0 : errno;
    existing.exists = true;
    const int error = fstat(descriptor, &existing.status) == 0 ? 0 : errno;
    close(descriptor);
    return error;
}

// A new file in its place would not be what the other names of the file show, nor what a device
// or a pipe is.
bool mustWriteInPlace(const Existing& existing)
{
    return existing.exists && (!S_ISREG(existing.status.st_mode) || existing.status.st_nlink > 1);
}

// The content through a temporary file that takes over the old file's owner, group and
// permission bits. Written in place instead when the folder takes no new file but the file itself
// may be written, or when the new file may not have the old owner and group. Returns 0 or the
// system's error code.
int replace(const std::string& path, const Existing& existing, const std::string& content)
{
    FileReplacer replacement(path, existing.exists ? privatePermissions : newFilePermissions);
    const int error = replacement.GetLastError();
    if (!replacement.IsOpened())
        return existing.exists && (error == EACCES || error == EPERM) ? writeInPlace(path, content)
                                                                      : error;
    const struct stat& old = existing.status;
    if (existing.exists && !replacement.SetOwner(old.st_uid, old.st_gid))
        return writeInPlace(path, content);
    const bool done = (!existing.exists || replacement.SetPermissions(old.st_mode & 07777)) &&
                      replacement.Write(content.data(), content.size()) && replacement.Sync() &&
                      replacement.Close() && replacement.Commit();
    return done ? 0 : replacement.GetLastError();
}

} // namespace

bool FileReplacer::ReplaceContent(const wxString& name, const std::string& content)
{
    const std::string path = finalTarget(fileSystemName(name));
    Existing existing{false, {}};
    if (const int error = path.empty() ? errno : mayWrite(path, existing)) {
        wxLogSysError(error, "can't open file '%s' for writing", name);
        return false;
    }
    const int error =
        mustWriteInPlace(existing) ? writeInPlace(path, content) : replace(path, existing, content);
    if (error)
        wxLogSysError(error, "can't write file '%s'", name);
    return error == 0;
}

FileReplacer::FileReplacer(const wxString& path, mode_t permissions)
    : FileReplacer(fileSystemName(path), permissions)
{
}

FileReplacer::FileReplacer(std::string path, mode_t permissions) : m_path(std::move(path))
{
    // What a name without a form in the file system's encoding converts to.
    if (m_path.empty()) {
        m_error = EILSEQ;
        return;
    }
    do {
        m_temporaryPath = m_path + "." + randomSuffix() + ".tmp";
        m_descriptor =
            open(m_temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, permissions);
    } while (m_descriptor < 0 && errno == EEXIST);
    if (m_descriptor < 0) {
        m_error = errno;
        m_temporaryPath.clear();
    }
}

FileReplacer::~FileReplacer()
{
    if (m_descriptor >= 0)
        close(m_descriptor);
    if (!m_committed && !m_temporaryPath.empty())
        unlink(m_temporaryPath.c_str());
}

bool FileReplacer::SetPermissions(mode_t permissions)
{
    return fchmod(m_descriptor, permissions) == 0 || Failed();
}

bool FileReplacer::SetOwner(uid_t owner, gid_t group)
{
    return fchown(m_descriptor, owner, group) == 0 || Failed();
}

bool FileReplacer::Write(const void* data, size_t size)
{
    return writeAll(m_descriptor, static_cast<const char*>(data), size) || Failed();
}

bool FileReplacer::Sync()
{
    return fsync(m_descriptor) == 0 || Failed();
}

bool FileReplacer::Close()
{
    const int descriptor = m_descriptor;
    m_descriptor = -1;
    return close(descriptor) == 0 || Failed();
}

bool FileReplacer::Commit()
{
    if (rename(m_temporaryPath.c_str(), m_path.c_str()) != 0)
        return Failed();
    m_committed = true;
    return true;
}

bool FileReplacer::CommitNew()
{
    const char* temporaryPath = m_temporaryPath.c_str();
    if (renameat2(AT_FDCWD, temporaryPath, AT_FDCWD, m_path.c_str(), RENAME_NOREPLACE) == 0) {
        m_committed = true;
        return true;
    }
    // A file system that cannot rename without replacing can still link without replacing; the
    // temporary name then goes with the object.
    const bool unsupported = errno == EINVAL || errno == ENOSYS;
    return (unsupported && link(temporaryPath, m_path.c_str()) == 0) || Failed();
}

bool FileReplacer::Failed()
{
    m_error = errno;
    return false;
}

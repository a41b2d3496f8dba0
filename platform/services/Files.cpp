#include "platform/services/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace {

std::string ReadWorkingFolder() {
    std::error_code error;
    std::filesystem::path folder = std::filesystem::current_path(error);
    return error ? std::string() : folder.string();
}

const std::string& StartFolderStore() {
    static const std::string folder = ReadWorkingFolder();
    return folder;
}

// Read while the program starts, before anything could change the working folder.
[[maybe_unused]] const std::string& gStartFolderAtLaunch = StartFolderStore();

NewFileStatus StatusOf(int error) {
    switch (error) {
        case EEXIST: return NewFileStatus::kNameTaken;
        case ENOENT:
        case ENOTDIR: return NewFileStatus::kFolderMissing;
        case EACCES:
        case EPERM:
        case EROFS: return NewFileStatus::kFolderNotWritable;
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return NewFileStatus::kDiskFull;
        default: return NewFileStatus::kWriteFailed;
    }
}

// Writes all of bytes, going on after partial writes and interruptions; 0 or the errno.
int WriteAll(int fd, std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += static_cast<size_t>(n);
    }
    return 0;
}

// Writes, flushes and closes fd; 0 or the first errno.
int WriteFlushAndClose(int fd, std::span<const uint8_t> bytes) {
    int error = WriteAll(fd, bytes);
    // Some file systems report a full disk only when the data reaches it.
    if (error == 0 && fsync(fd) != 0) error = errno;
    if (close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
    return error;
}

// Gives the file at from the name to, which must be free: 0 or the errno (EEXIST when
// something has that name). File systems that cannot rename without replacing get a
// second link made exclusively, then the first name removed.
int RenameWithoutReplacing(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    if (link(from.c_str(), to.c_str()) != 0) return errno;
    unlink(from.c_str());
    return 0;
}

}  // namespace

const std::string& StartFolder() { return StartFolderStore(); }

NewFileResult WriteNewFile(const std::string& path, std::initializer_list<std::span<const uint8_t>> pieces) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int error = errno;
        return {StatusOf(error), error};
    }
    int error = 0;
    for (std::span<const uint8_t> piece : pieces) {
        error = WriteAll(fd, piece);
        if (error != 0) break;
    }
    // Some file systems report a full disk only when the data reaches it.
    if (error == 0 && fsync(fd) != 0) error = errno;
    if (close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
    if (error != 0) {
        unlink(path.c_str());
        return {StatusOf(error), error};
    }
    return {NewFileStatus::kWritten, 0};
}

NewFileResult WriteNewFileViaTemporary(const std::string& path, std::span<const uint8_t> bytes) {
    // A name taken already is said before anything is written (a link that leads
    // nowhere takes its name too).
    struct stat existing {};
    if (lstat(path.c_str(), &existing) == 0) return {NewFileStatus::kNameTaken, EEXIST};
    const std::filesystem::path target(path);
    std::string temporary = (target.parent_path() / (std::string(kTemporaryFilePrefix) + "XXXXXX")).string();
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        return {StatusOf(error), error};
    }
    // Made readable to others as any new file, within the umask.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0644 & ~mask);
    int error = WriteFlushAndClose(fd, bytes);
    if (error == 0) error = RenameWithoutReplacing(temporary, path);
    if (error != 0) {
        unlink(temporary.c_str());
        return {StatusOf(error), error};
    }
    return {NewFileStatus::kWritten, 0};
}

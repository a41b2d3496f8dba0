/*
 * Creates one log file exclusively and writes it a line at a time, flushing after each line. It
 * also builds the application's state folder under the XDG state base, creating missing parent
 * folders one prefix at a time.
 */
#include "platform/services/TextLogFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/services/UserFolders.h"

TextLogFile::~TextLogFile() { Close(); }

int TextLogFile::Create(const std::string& filePath) {
    // Close first, so a second Create drops the earlier file.
    Close();
    const int fd = ::open(filePath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return errno;
    file = ::fdopen(fd, "w");
    if (file == nullptr) {
        // errno is saved before close can overwrite it.
        const int error = errno;
        ::close(fd);
        return error;
    }
    path = filePath;
    return 0;
}

bool TextLogFile::WriteLine(const std::string& line) {
    if (file == nullptr) return false;
    const bool written = std::fputs(line.c_str(), file) >= 0 && std::fputc('\n', file) != EOF;
    // The flush is attempted even when the write failed; true needs both to succeed.
    return std::fflush(file) == 0 && written;
}

void TextLogFile::Close() {
    if (file == nullptr) return;
    std::fclose(file);
    file = nullptr;
}

namespace {

// Makes every missing folder of path; true when path is a folder at the end.
bool MakeFolders(const std::string& path) {
    // The search starts at 1 so a leading slash never yields an empty prefix: "/a/b" makes "/a",
    // then "/a/b".
    for (size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        // EEXIST is also returned for an existing non-folder, so the final stat confirms a folder.
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) break;
    }
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string ApplicationStateFolder(const std::string& application) {
    const std::string base = XdgBaseFolder("XDG_STATE_HOME", ".local/state");
    if (base.empty()) return {};
    const std::string folder = base + "/" + application;
    return MakeFolders(folder) ? folder : std::string{};
}

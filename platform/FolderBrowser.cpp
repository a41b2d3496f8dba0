// Folders on the local file system for the folder chooser.
#include "platform/FolderBrowser.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// HOME counts only when it is an absolute path; an unset or relative HOME gives "/", so every path
// built on it stays absolute.
std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    return home != nullptr && home[0] == '/' ? std::string(home) : std::string("/");
}

// stat follows symbolic links, so a link to a folder counts as a folder; any stat failure counts
// as not a folder.
bool IsFolder(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Lexically normal, absolute, without a trailing "/".
std::string Normalize(const fs::path& path) {
    // lexically_normal folds "." and ".." without touching the disk, and the loop strips trailing
    // slashes but keeps "/" itself: "/a/b/../c/" becomes "/a/c".
    std::string text = path.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text.empty() ? std::string("/") : text;
}

// text without the blanks (spaces and tabs) around it.
std::string Trimmed(std::string_view text) {
    // Empty or all-blank text gives "". For example, " \tdocs " gives "docs".
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return std::string();
    return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

bool HoldsSlashOrControl(std::string_view name) {
    return std::any_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        // The byte is compared unsigned, so UTF-8 bytes (0x80 and up) pass; only "/", the C0
        // controls and DEL are refused.
        return byte == '/' || byte < 0x20 || byte == 0x7F;
    });
}

// Makes and removes a file in folder; the error number when that fails, else 0.
int TryWritingIn(const std::string& folder) {
    // mkstemp replaces the six X's and creates the file exclusively. No slash is added after "/",
    // so the root never gives "//".
    std::string name = folder + (folder == "/" ? "" : "/") + ".write-test-XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return errno;
    ::close(fd);
    ::unlink(name.c_str());
    return 0;
}

// Why a folder takes no files, in words for the observer. Pseudo file systems such as
// /proc answer a new file with "no such file", which would only puzzle.
std::string WhyNotWritable(int error) {
    if (error == ENOENT || error == EOPNOTSUPP) return "this file system takes no new files";
    return std::strerror(error);
}

}  // namespace

FolderBrowser::FolderBrowser(std::string_view start) {
    // An empty start means the home folder; a relative start is taken under home, not under the
    // working directory.
    fs::path p = start.empty() ? fs::path(HomeFolder()) : fs::path(std::string(start));
    if (p.is_relative()) p = fs::path(HomeFolder()) / p;
    const std::string candidate = Normalize(p);
    // The first that is a folder wins: the candidate, then home, then "/".
    folder_ = IsFolder(candidate) ? candidate : (IsFolder(HomeFolder()) ? Normalize(HomeFolder()) : "/");
    Refresh();
}

void FolderBrowser::Refresh() {
    subFolders_.clear();
    std::error_code error;
    // Unreadable entries are skipped. The first error ends the listing and keeps whatever was
    // already found, so an unreadable folder lists empty.
    for (fs::directory_iterator it(folder_, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        // Names beginning with "." are hidden.
        if (name.empty() || name[0] == '.') continue;
        std::error_code statError;
        // The error is ignored, so entries whose type cannot be read, such as broken links, are
        // left out.
        if (it->is_directory(statError)) subFolders_.push_back(name);
    }
    std::sort(subFolders_.begin(), subFolders_.end());
}

std::string FolderBrowser::PathOf(const std::string& subFolder) const {
    return Normalize(fs::path(folder_) / subFolder);
}

bool FolderBrowser::GoUp() {
    if (folder_ == "/") return false;
    // The parent of "/a" is "/", which Normalize keeps.
    folder_ = Normalize(fs::path(folder_).parent_path());
    Refresh();
    return true;
}

bool FolderBrowser::Enter(const std::string& subFolder) {
    // Only names from the last Refresh can be entered. Such names hold no "/" and none begins with
    // ".".
    if (std::find(subFolders_.begin(), subFolders_.end(), subFolder) == subFolders_.end()) return false;
    const std::string path = PathOf(subFolder);
    // Checked again because the folder may have gone since the listing.
    if (!IsFolder(path)) return false;
    folder_ = path;
    Refresh();
    return true;
}

std::string FolderBrowser::Resolve(std::string_view typed) const {
    std::string text = Trimmed(typed);
    if (text.empty()) return folder_;
    // "~" and "~/x" expand to home: "~/docs" becomes home plus "/docs". "~name" is not expanded
    // and is taken relative to the current folder.
    if (text == "~" || text.rfind("~/", 0) == 0) text = HomeFolder() + text.substr(1);
    fs::path p(text);
    // A relative path joins the current folder: "../x" from "/a/b" gives "/a/x".
    if (p.is_relative()) p = fs::path(folder_) / p;
    return Normalize(p);
}

bool FolderBrowser::GoTo(std::string_view typed, std::string* message) {
    const std::string path = Resolve(typed);
    const Verdict verdict = Check(path, message);
    // A folder that cannot be written is still entered; Check has already filled in the message in
    // every case.
    if (verdict == Verdict::kMissing || verdict == Verdict::kNotAFolder) return false;
    folder_ = path;
    Refresh();
    return true;
}

FolderBrowser::NewFolder FolderBrowser::MakeFolder(std::string_view typedName, std::string* message) {
    const std::string name = Trimmed(typedName);
    std::string text;
    // The name checks run in order, and the first one that fails decides the result.
    NewFolder result = NewFolder::kMade;
    if (name.empty()) {
        result = NewFolder::kNoName;
        text = "Type a name for the new folder.";
    } else if (HoldsSlashOrControl(name)) {
        result = NewFolder::kBadName;
        text = "A folder's name cannot hold \"/\" or control characters.";
    } else if (name[0] == '.') {
        result = NewFolder::kBadName;
        text = "A folder's name cannot begin with \".\".";
    } else if (const std::string path = PathOf(name); ::mkdir(path.c_str(), 0755) != 0) {
        // errno is saved before building the message, since string work may change it.
        const int error = errno;
        if (error == EEXIST) {
            result = NewFolder::kExists;
            text = "There is already something called " + name + " in " + folder_ + ".";
        } else {
            result = error == EACCES || error == EPERM || error == EROFS ? NewFolder::kNotPermitted : NewFolder::kFailed;
            text = "No folder can be made in " + folder_ + ": " + WhyNotWritable(error) + ".";
        }
    } else {
        // On success the browser moves into the new folder and the message stays empty.
        folder_ = path;
        Refresh();
    }
    if (message != nullptr) *message = text;
    return result;
}

FolderBrowser::Verdict FolderBrowser::Check(const std::string& path, std::string* message) {
    std::string text;
    Verdict verdict = Verdict::kChoosable;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        verdict = Verdict::kMissing;
        text = "There is no folder " + path + ".";
    } else if (!S_ISDIR(st.st_mode)) {
        verdict = Verdict::kNotAFolder;
        text = path + " is a file, not a folder.";
    } else if (::access(path.c_str(), W_OK | X_OK) != 0) {
        verdict = Verdict::kNotWritable;
        text = "Files cannot be written in " + path + ": " + WhyNotWritable(errno) + ".";
    } else if (const int error = TryWritingIn(path); error != 0) {
        verdict = Verdict::kNotWritable;
        text = "Files cannot be written in " + path + ": " + WhyNotWritable(error) + ".";
    }
    // The message is set even when the verdict is kChoosable; it is then empty.
    if (message != nullptr) *message = text;
    return verdict;
}

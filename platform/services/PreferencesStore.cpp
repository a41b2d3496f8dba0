#include "platform/services/PreferencesStore.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/services/UserFolders.h"

namespace {

// The folder under the configuration home that holds the application's own files.
constexpr const char* kApplicationFolder = "scopecam";

std::string_view Trim(std::string_view s) {
    const char* blanks = " \t\r\v\f";
    size_t first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    size_t last = s.find_last_not_of(blanks);
    return s.substr(first, last - first + 1);
}

// A whole decimal integer with an optional sign, within 32 bits; anything else
// (blank, fraction, exponent, trailing text, too many digits) is no value.
std::optional<int32_t> ParseInt32(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    int32_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// Keys must read back as they were written: one line, no '=', no leading '#', no
// blanks at either end.
bool IsWritableKey(const std::string& key) {
    return !key.empty() && key.front() != '#' && key.find_first_of("=\n\r") == std::string::npos &&
           Trim(key).size() == key.size();
}

// One "key = value" line; comments, blank lines and lines without '=' or without a
// key say nothing.
void ParseLine(std::string_view line, std::map<std::string, std::string>& values) {
    line = Trim(line);
    if (line.empty() || line.front() == '#') return;
    size_t equals = line.find('=');
    if (equals == std::string_view::npos) return;
    std::string_view key = Trim(line.substr(0, equals));
    if (key.empty()) return;
    values[std::string(key)] = std::string(Trim(line.substr(equals + 1)));
}

// Only lines ended by a newline count: every save ends its last line, so text after
// the last newline is a line cut short.
std::map<std::string, std::string> ParseText(std::string_view text) {
    std::map<std::string, std::string> values;
    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n', start)) {
        ParseLine(text.substr(start, end - start), values);
        start = end + 1;
    }
    return values;
}

std::string FormatText(const std::map<std::string, std::string>& values) {
    std::string text = "# Preferences, one \"key = value\" a line.\n";
    for (const auto& [key, value] : values) text += key + " = " + value + "\n";
    return text;
}

struct FileCloser {
    void operator()(int* fd) const {
        if (*fd >= 0) close(*fd);
        delete fd;
    }
};
using FileHandle = std::unique_ptr<int, FileCloser>;

FileHandle OpenFile(const char* path, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = open(path, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return FileHandle(new int(fd));
}

// What a path holds, without opening it: opening a FIFO would wait for a writer (or
// a reader) for ever, and a device is no file of ours either. Symbolic links are
// followed when follow is set; kUnknown is a path that cannot be looked at (the open
// or rename that follows says why) or a link that leads nowhere.
enum class PathKind { kMissing, kRegularFile, kFolder, kOther, kUnknown };

PathKind KindOf(const std::string& path, bool follow) {
    struct stat info;
    if ((follow ? stat(path.c_str(), &info) : lstat(path.c_str(), &info)) != 0)
        return errno == ENOENT || errno == ENOTDIR ? PathKind::kMissing : PathKind::kUnknown;
    if (S_ISREG(info.st_mode)) return PathKind::kRegularFile;
    if (S_ISDIR(info.st_mode)) return PathKind::kFolder;
    if (S_ISLNK(info.st_mode)) return PathKind::kUnknown;
    return PathKind::kOther;
}

// Why a path that is there is not a preferences file, for the report.
const char* NotAFileReason(PathKind kind) {
    return kind == PathKind::kFolder ? "it is a folder" : "it is not a regular file";
}

// How reading the file went: read, absent (the normal first run), or not readable
// with error (an errno value) or reason (a path that is no regular file).
struct ReadResult {
    enum { kRead, kAbsent, kFailed } outcome = kRead;
    int error = 0;
    const char* reason = nullptr;
};

// Reads the whole file. Only a regular file is opened, and without waiting: should a
// FIFO take the file's place between the look and the open, the open returns at once
// and the descriptor's own look refuses it.
ReadResult ReadWholeFile(const std::string& path, std::string& text) {
    const PathKind kind = KindOf(path, true);
    if (kind == PathKind::kMissing) return {ReadResult::kAbsent, 0, nullptr};
    if (kind == PathKind::kFolder || kind == PathKind::kOther) return {ReadResult::kFailed, 0, NotAFileReason(kind)};
    FileHandle fd = OpenFile(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (*fd < 0) return {ReadResult::kFailed, errno, nullptr};
    struct stat info;
    if (fstat(*fd, &info) != 0) return {ReadResult::kFailed, errno, nullptr};
    if (!S_ISREG(info.st_mode))
        return {ReadResult::kFailed, 0, NotAFileReason(S_ISDIR(info.st_mode) ? PathKind::kFolder : PathKind::kOther)};
    std::vector<char> buffer(PreferencesStore::kMaxFileBytes + 1);
    size_t filled = 0;
    while (filled < buffer.size()) {
        ssize_t n = read(*fd, buffer.data() + filled, buffer.size() - filled);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return {ReadResult::kFailed, errno, nullptr};
        if (n == 0) break;
        filled += static_cast<size_t>(n);
    }
    if (filled > PreferencesStore::kMaxFileBytes) return {ReadResult::kFailed, EFBIG, nullptr};
    text.assign(buffer.data(), filled);
    return {};
}

// Returns 0 or the errno value of the write that failed.
int WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;
        text.remove_prefix(static_cast<size_t>(n));
    }
    return 0;
}

bool IsFolder(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Creates folder and the folders above it that are missing (private to the user).
bool MakeFolders(const std::string& folder) {
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        std::string part = folder.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            int error = errno;
            if (!IsFolder(part)) {
                errno = error;
                return false;
            }
        }
        if (slash == std::string::npos) break;
    }
    if (!IsFolder(folder)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a save replaces: the target of a symbolic link, so that the link stays.
std::string ResolveSaveTarget(const std::string& path) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::unique_ptr<char, decltype(&std::free)> target(realpath(path.c_str(), nullptr), &std::free);
    return target ? std::string(target.get()) : path;
}

// A save writes a temporary file beside its target named "." + the target's name +
// "." + six letters or digits, then renames it over the target.
std::string TemporaryNamePrefix(const std::string& target) { return "." + NameOf(target) + "."; }
constexpr size_t kTemporaryNameRandomLength = 6;

bool IsTemporaryNameOf(std::string_view name, const std::string& prefix) {
    if (name.size() != prefix.size() + kTemporaryNameRandomLength || !name.starts_with(prefix)) return false;
    name.remove_prefix(prefix.size());
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

// Removes the temporary files that saves killed before their rename left beside
// target. Only regular files of that exact name pattern go.
void RemoveStrayTemporaryFiles(const std::string& target) {
    const std::string folder = FolderOf(target);
    const std::string prefix = TemporaryNamePrefix(target);
    struct FolderCloser {
        void operator()(DIR* d) const { closedir(d); }
    };
    std::unique_ptr<DIR, FolderCloser> dir(opendir(folder.c_str()));
    if (!dir) return;
    while (const dirent* entry = readdir(dir.get())) {
        if (!IsTemporaryNameOf(entry->d_name, prefix)) continue;
        struct stat info;
        if (fstatat(dirfd(dir.get()), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode))
            unlinkat(dirfd(dir.get()), entry->d_name, 0);
    }
}

// Writes text to a new temporary file beside target, makes it durable and renames it
// over target. Returns 0 or the errno value of the step that failed; on failure the
// temporary file is gone and target is untouched.
int ReplaceFileAtomically(const std::string& target, const std::string& text) {
    const std::string folder = FolderOf(target);
    if (!MakeFolders(folder)) return errno;
    std::string temp = folder + "/" + TemporaryNamePrefix(target) + std::string(kTemporaryNameRandomLength, 'X');
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return errno;
    int error = WriteAll(fd, text);
    if (error == 0 && fsync(fd) != 0) error = errno;
    if (close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && rename(name.data(), target.c_str()) != 0) error = errno;
    if (error != 0) {
        unlink(name.data());
        return error;
    }
    // Makes the rename itself durable; not every file system can, and the new file
    // is in place either way.
    FileHandle dir = OpenFile(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (*dir >= 0) fsync(*dir);
    return 0;
}

std::unique_ptr<PreferencesStore>& ApplicationStore() {
    static std::unique_ptr<PreferencesStore> store;
    return store;
}

}  // namespace

PreferencesStore::PreferencesStore(std::string filePath) : path_(std::move(filePath)) {}

std::optional<int32_t> PreferencesStore::GetInteger(const std::string& key) {
    LoadOnce();
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return ParseInt32(it->second);
}

bool PreferencesStore::SetInteger(const std::string& key, int32_t value) {
    if (!IsWritableKey(key)) return false;
    LoadOnce();
    values_[key] = std::to_string(value);
    return true;
}

namespace {

std::string QuoteText(const std::string& text) {
    std::string quoted = "\"";
    for (unsigned char c : text) {
        if (c == '\\' || c == '"') {
            quoted += '\\';
            quoted += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            static constexpr char kHex[] = "0123456789abcdef";
            quoted += "\\x";
            quoted += kHex[c >> 4];
            quoted += kHex[c & 15];
        } else {
            quoted += static_cast<char>(c);
        }
    }
    return quoted + "\"";
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> UnquoteText(std::string_view quoted) {
    if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return std::nullopt;
    quoted = quoted.substr(1, quoted.size() - 2);
    std::string text;
    for (size_t i = 0; i < quoted.size(); ++i) {
        const char c = quoted[i];
        if (c == '"') return std::nullopt;
        if (c != '\\') {
            text += c;
            continue;
        }
        if (++i >= quoted.size()) return std::nullopt;
        if (quoted[i] == '\\' || quoted[i] == '"') {
            text += quoted[i];
        } else if (quoted[i] == 'x' && i + 2 < quoted.size() && HexDigit(quoted[i + 1]) >= 0 &&
                   HexDigit(quoted[i + 2]) >= 0) {
            text += static_cast<char>(HexDigit(quoted[i + 1]) * 16 + HexDigit(quoted[i + 2]));
            i += 2;
        } else {
            return std::nullopt;
        }
    }
    return text;
}

}  // namespace

std::vector<std::string> PreferencesStore::KeysStartingWith(const std::string& prefix) {
    LoadOnce();
    std::vector<std::string> keys;
    for (auto it = values_.lower_bound(prefix); it != values_.end() && it->first.rfind(prefix, 0) == 0; ++it)
        keys.push_back(it->first);
    return keys;
}

std::optional<std::string> PreferencesStore::GetString(const std::string& key) {
    LoadOnce();
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return UnquoteText(it->second);
}

bool PreferencesStore::SetString(const std::string& key, const std::string& value) {
    if (!IsWritableKey(key)) return false;
    LoadOnce();
    values_[key] = QuoteText(value);
    return true;
}

PreferencesSave PreferencesStore::Synchronize() {
    LoadOnce();
    if (path_.empty()) {
        ReportOnce(saveFailureReported_, "cannot be saved: no home folder is known", 0);
        return PreferencesSave::kKeptInMemoryOnly;
    }
    const std::string target = ResolveSaveTarget(path_);
    const std::string failure = "cannot be saved to " + path_;
    const std::string consequence = "; they hold until the program ends";
    // A folder, a FIFO or a device in the file's place stays as it is: the rename
    // would put the file in place of it.
    const PathKind kind = KindOf(target, false);
    if (kind == PathKind::kFolder || kind == PathKind::kOther) {
        ReportOnce(saveFailureReported_, failure + ": " + NotAFileReason(kind) + consequence, 0);
        return PreferencesSave::kKeptInMemoryOnly;
    }
    const int error = ReplaceFileAtomically(target, FormatText(values_));
    if (error != 0) {
        ReportOnce(saveFailureReported_, failure + consequence, error);
        return PreferencesSave::kKeptInMemoryOnly;
    }
    return PreferencesSave::kSaved;
}

void PreferencesStore::Reload() {
    loaded_ = false;
    values_.clear();
}

void PreferencesStore::LoadOnce() {
    if (loaded_) return;
    loaded_ = true;
    values_.clear();
    if (path_.empty()) return;
    RemoveStrayTemporaryFiles(ResolveSaveTarget(path_));
    std::string text;
    const ReadResult read = ReadWholeFile(path_, text);
    // No file yet is the normal first run (a file in place of a folder on the way is
    // reported when a save fails); anything else is worth a word.
    if (read.outcome == ReadResult::kFailed) {
        const std::string where = "cannot be read from " + path_;
        if (read.reason != nullptr)
            ReportOnce(readFailureReported_, where + ": " + read.reason + "; starting with the defaults", 0);
        else
            ReportOnce(readFailureReported_, where + "; starting with the defaults", read.error);
    }
    if (read.outcome == ReadResult::kRead) values_ = ParseText(text);
}

void PreferencesStore::ReportOnce(bool& reported, const std::string& what, int error) {
    if (reported) return;
    reported = true;
    if (error != 0)
        std::fprintf(stderr, "Preferences %s (%s).\n", what.c_str(), std::strerror(error));
    else
        std::fprintf(stderr, "Preferences %s.\n", what.c_str());
}

std::string PreferencesFilePath(const std::string& application) {
    const std::string base = XdgBaseFolder("XDG_CONFIG_HOME", ".config");
    if (base.empty()) return {};
    return base + "/" + application + "/preferences";
}

PreferencesStore& ApplicationPreferences() {
    auto& store = ApplicationStore();
    if (!store) store = std::make_unique<PreferencesStore>(PreferencesFilePath(kApplicationFolder));
    return *store;
}

void ResetApplicationPreferences() { ApplicationStore().reset(); }

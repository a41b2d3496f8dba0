// A temporary folder for a test, removed with everything in it at the end.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Makes a uniquely named folder under the system temporary folder with mkdtemp, keeps its
// canonical path, and on destruction restores owner permissions and removes it with everything
// inside. When mkdtemp fails the path stays empty, the destructor does nothing, and paths built
// from it start at "/". Names and PictNames list the folder sorted, and the free functions read
// and write whole files for tests.
class TempFolder {
public:
    explicit TempFolder(const std::string& prefix = "scopecam-files") {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        // canonical resolves any symbolic links in the temporary path, so path() gives the
        // folder's real location.
        if (mkdtemp(pattern.data()) != nullptr) path_ = std::filesystem::canonical(pattern).string();
    }
    ~TempFolder() {
        if (path_.empty()) return;
        std::error_code ignored;
        // Restoring owner permissions first lets removal proceed after a test has made the folder
        // unreadable or unwritable; errors are ignored.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

    // The names in the folder, sorted.
    std::vector<std::string> Names() const { return NamesIn(path_); }
    // The PICT files among them: a picture's FITS file lies beside its PICT unless the
    // File menu chose one format.
    std::vector<std::string> PictNames() const {
        std::vector<std::string> names;
        for (const std::string& name : Names())
            if (name.size() > 5 && name.compare(name.size() - 5, 5, ".pict") == 0) names.push_back(name);
        return names;
    }
    static std::vector<std::string> NamesIn(const std::string& folder) {
        std::vector<std::string> names;
        std::error_code error;
        // With an error code a missing folder yields an empty list instead of throwing.
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string path_;
};

inline std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing file gives an empty vector.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFileText(const std::string& path, const std::string& text) {
    // Truncates any existing file; the temporary stream is flushed and closed at the end of the
    // statement.
    std::ofstream(path, std::ios::binary) << text;
}

/*
 * Turns a recorded picture into a new file. The name is mended and cut to fit a file
 * specification, the extension is added, and the file is written as a zero header followed by the
 * picture's bytes. The file system's outcome is then mapped to a picture status.
 * AutoPictToNextFreeName repeats this under fresh names while a name is taken. The string helpers
 * keep length-prefixed names within their byte counts.
 */
#include "app/FileProcs.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <span>

#include "platform/FolderChooser.h"
#include "platform/services/Files.h"

namespace {

// A UTF-8 continuation byte has the bit pattern 10xxxxxx.
bool IsContinuationByte(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

PictFileStatus PictFileStatusOf(NewFileStatus status) {
    switch (status) {
        case NewFileStatus::kWritten: return PictFileStatus::kSaved;
        case NewFileStatus::kNameTaken: return PictFileStatus::kNameTaken;
        case NewFileStatus::kFolderMissing: return PictFileStatus::kFolderMissing;
        case NewFileStatus::kFolderNotWritable: return PictFileStatus::kFolderNotWritable;
        case NewFileStatus::kDiskFull: return PictFileStatus::kDiskFull;
        // kWriteFailed, and any value not listed here, ends at the kWriteFailed return below.
        case NewFileStatus::kWriteFailed: break;
    }
    return PictFileStatus::kWriteFailed;
}

PictFileResult NamePictureFile(ConstStr255Param name, const FSSpec& location, const char* extension) {
    PictFileResult result;
    FSSpec file = location;
    SetFSSpecName(&file, name);
    // Mending keeps the length, so the name is empty here only when it was given empty or cutting
    // left nothing.
    if (file.name[0] == 0) {
        result.status = PictFileStatus::kNoName;
        return result;
    }
    result.fileName = PascalToString(file.name) + extension;
    return result;
}

PictFileResult AutoPictToFile(PicHandle picture, ConstStr255Param name, const FSSpec& location) {
    PictFileResult result = NamePictureFile(name, location, kPictureFileExtension);
    if (result.status == PictFileStatus::kNoName) return result;
    if (picture == nullptr || picture->data.empty()) {
        result.status = PictFileStatus::kNoPicture;
        return result;
    }
    if (picture->lostCopies) {
        result.status = PictFileStatus::kTooWide;
        return result;
    }
    static constexpr std::array<uint8_t, kPictureFileHeaderBytes> kZeroHeader{};
    const std::string path = (std::filesystem::path(location.folder) / result.fileName).string();
    // Two spans are written in this order: the 512 zero bytes, then the recorded picture.
    const NewFileResult written = WriteNewFile(path, {std::span<const uint8_t>(kZeroHeader), picture->data});
    result.status = PictFileStatusOf(written.status);
    result.systemError = written.systemError;
    return result;
}

PictFileResult AutoPictToNextFreeName(PicHandle picture, const FSSpec& location,
                                      const std::function<void(StringPtr name)>& nextName, int maxTries) {
    PictFileResult result;
    result.status = PictFileStatus::kNameTaken;
    // Each pass builds one new name. The loop stops at the first outcome that is not kNameTaken,
    // so a full disk ends it at once. With maxTries 0 the result is kNameTaken with an empty file
    // name.
    for (int i = 0; i < maxTries && result.status == PictFileStatus::kNameTaken; ++i) {
        Str255 name = {0};
        nextName(name);
        result = AutoPictToFile(picture, name, location);
    }
    return result;
}

const char* DescribePictFileStatus(PictFileStatus status) {
    switch (status) {
        case PictFileStatus::kSaved: return "saved";
        case PictFileStatus::kNameTaken: return "the name is taken";
        case PictFileStatus::kFolderMissing: return "the folder is gone";
        case PictFileStatus::kFolderNotWritable: return "the folder is read-only";
        case PictFileStatus::kDiskFull: return "the disk is full";
        case PictFileStatus::kWriteFailed: return "writing failed";
        case PictFileStatus::kNoPicture: return "there is no picture";
        case PictFileStatus::kNoName: return "the name is empty";
        case PictFileStatus::kTooWide: return "the frame is wider than 4095 pixels";
    }
    return "writing failed";
}

OSErr GetAppFSSpec(FSSpec* spec) {
    if (spec == nullptr) return paramErr;
    spec->folder = StartFolder();
    CtoPascal("scopecam", spec->name);
    // The name is filled even when the folder is unknown and the result is fnfErr.
    return spec->folder.empty() ? fnfErr : noErr;
}

bool ChooseFolder(FSSpec& spec, bool& chosenBefore) {
    // An empty start opens the chooser at the home folder.
    std::string folder = chosenBefore ? spec.folder : std::string();
    if (!RunFolderChooser(folder)) return false;
    spec.folder = folder;
    chosenBefore = true;
    Str255 ownName = {0};
    // Until a caller replaces it, the spec's name is the folder's last path component, mended and
    // cut like a file name.
    CtoPascal(std::filesystem::path(folder).filename().c_str(), ownName);
    SetFSSpecName(&spec, ownName);
    return true;
}

void PascalAppend(StringPtr dst, ConstStr255Param src) {
    // Only what fits in 255 bytes is copied. For example, a dst of 250 bytes and a src of 10 takes
    // 5 bytes and ends at 255.
    const int n = std::min<int>(src[0], 255 - dst[0]);
    std::memmove(dst + 1 + dst[0], src + 1, static_cast<size_t>(n));
    dst[0] = static_cast<unsigned char>(dst[0] + n);
}

void PascalCopy(ConstStr255Param src, StringPtr dst, int capacity) {
    // Capacity is clamped to 0 to 255, and the cut is by bytes alone. With capacity 63, a src of
    // 100 bytes keeps its first 63.
    const int n = std::min<int>(src[0], std::clamp(capacity, 0, 255));
    std::memmove(dst + 1, src + 1, static_cast<size_t>(n));
    dst[0] = static_cast<unsigned char>(n);
}

void CtoPascal(const char* c, StringPtr p) { CopyCStringToPascal(c != nullptr ? c : "", p); }

void CutPascal(StringPtr s, int maxLength) {
    int n = std::min<int>(s[0], std::max(maxLength, 0));
    // s[n + 1] is the first byte cut off; while it continues a character, that
    // character's first bytes go too.
    while (n > 0 && n < s[0] && IsContinuationByte(s[n + 1])) --n;
    s[0] = static_cast<unsigned char>(n);
}

void MendFileName(StringPtr name) {
    for (int i = 1; i <= name[0]; ++i) {
        if (name[i] == '/' || name[i] < 0x20 || name[i] == 0x7F) name[i] = '_';
    }
    // Only the first byte is checked, so ".." becomes "_.".
    if (name[0] > 0 && name[1] == '.') name[1] = '_';
}

void SetFSSpecName(FSSpec* spec, ConstStr255Param name) {
    Str255 mended = {0};
    PascalCopy(name, mended);
    MendFileName(mended);
    CutPascal(mended, kMaxFileNameLength);
    PascalCopy(mended, spec->name, kMaxFileNameLength);
}

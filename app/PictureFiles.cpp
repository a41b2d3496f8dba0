/*
 * Writes a picture into a folder as PICT, FITS or both, under names a caller supplies one at a
 * time. AutoFitsToFile names a FITS file, builds its bytes in memory and writes them through a
 * temporary file. SavePictureToNextFreeName asks nextName for a fresh name on each try, writes the
 * formats the PictureFormat calls for, and moves to the next name only while the status says the
 * name is taken. The result holds the outcome of the last write and the names of the files left on
 * disk, both cleared when nothing was saved.
 */
#include "app/PictureFiles.h"

#include <filesystem>
#include <string>
#include <vector>

#include "platform/services/Files.h"

namespace {

// Joins the file name to the location's folder as a filesystem path.
std::string PathIn(const FSSpec& location, const std::string& fileName) {
    return (std::filesystem::path(location.folder) / fileName).string();
}

}  // namespace

PictFileResult AutoFitsToFile(const FitsImage& image, const FitsHeader& header, ConstStr255Param name,
                              const FSSpec& location) {
    PictFileResult result = NamePictureFile(name, location, kFitsFileExtension);
    // Without a usable name nothing is built or written.
    if (result.status == PictFileStatus::kNoName) return result;
    const std::vector<uint8_t> bytes = MakeFitsFile(image, header, nullptr);
    // Empty bytes mean no FITS could be made: kNoPicture is returned and no file is touched.
    if (bytes.empty()) {
        result.status = PictFileStatus::kNoPicture;
        return result;
    }
    const NewFileResult written = WriteNewFileViaTemporary(PathIn(location, result.fileName), bytes);
    result.status = PictFileStatusOf(written.status);
    result.systemError = written.systemError;
    return result;
}

PictureFilesResult SavePictureToNextFreeName(const PictureForFiles& picture, PictureFormat format,
                                             const FSSpec& location,
                                             const std::function<void(StringPtr name)>& nextName, int maxTries) {
    PictureFilesResult result;
    result.outcome.status = PictFileStatus::kNameTaken;
    // Starting from kNameTaken makes the loop run at least once; with maxTries 0 the result stays
    // kNameTaken with no names.
    for (int i = 0; i < maxTries && result.outcome.status == PictFileStatus::kNameTaken; ++i) {
        result.pictFileName.clear();
        result.fitsFileName.clear();
        Str255 name = {0};
        nextName(name);
        if (WritesPict(format)) {
            result.outcome = AutoPictToFile(picture.picture, name, location);
            // A PICT that fails skips the FITS of that name; only kNameTaken leads to another try.
            if (!result.outcome.Saved()) continue;
            result.pictFileName = result.outcome.fileName;
        }
        if (WritesFits(format)) {
            // Asking for FITS with no image gives kNoPicture.
            if (picture.image == nullptr) {
                result.outcome = PictFileResult{PictFileStatus::kNoPicture, {}, 0};
            } else {
                result.outcome = AutoFitsToFile(*picture.image, picture.header, name, location);
            }
            if (result.outcome.Saved()) {
                result.fitsFileName = result.outcome.fileName;
            } else if (!result.pictFileName.empty()) {
                // The pair is whole or not there: the PICT of this name goes too.
                std::error_code ignored;
                std::filesystem::remove(PathIn(location, result.pictFileName), ignored);
                result.pictFileName.clear();
            }
        }
    }
    // Only a saved outcome keeps its names; when a PICT was written, the outcome reports the
    // PICT's name.
    if (!result.outcome.Saved()) {
        result.pictFileName.clear();
        result.fitsFileName.clear();
    } else if (!result.pictFileName.empty()) {
        result.outcome.fileName = result.pictFileName;
    }
    return result;
}

// The formats a picture is saved in: PICT files (the recorded picture, see
// AutoPictToFile), FITS files (the frame's samples with a header that astronomy
// software reads), or both under the same name. A name is used only when it is free for
// every format chosen, so that NAME.pict and NAME.fits of one save always belong
// together.
#pragma once

#include <cstdint>
#include <functional>

#include "app/FileProcs.h"
#include "platform/services/FitsWriter.h"

// Stored by number in the preferences.
enum class PictureFormat : int32_t { kPict = 0, kFits = 1, kBoth = 2 };
constexpr PictureFormat kFirstPictureFormat = PictureFormat::kPict;
constexpr PictureFormat kLastPictureFormat = PictureFormat::kBoth;
constexpr PictureFormat kDefaultPictureFormat = PictureFormat::kBoth;

inline bool WritesPict(PictureFormat f) { return f != PictureFormat::kFits; }
inline bool WritesFits(PictureFormat f) { return f != PictureFormat::kPict; }

constexpr const char* kFitsFileExtension = ".fits";

// What one save holds in each format: the recorded picture for the PICT file, the
// samples and header for the FITS file (OBJECT is the caller's).
struct PictureForFiles {
    PicHandle picture = nullptr;
    const FitsImage* image = nullptr;
    FitsHeader header;
};

// Writes the FITS file name + ".fits" in location's folder: made whole under a
// temporary name in the folder, then given its name, which must be free (an existing
// file is never touched). The name is mended as for picture files. On any failure
// nothing is left behind.
PictFileResult AutoFitsToFile(const FitsImage& image, const FitsHeader& header, ConstStr255Param name,
                              const FSSpec& location);

struct PictureFilesResult {
    // The outcome: saved only when every chosen format was written (its file the PICT
    // when one was written); otherwise the first failure (its file named), and no file
    // of this save is left.
    PictFileResult outcome;
    // The files written, in the order PICT, FITS (names in the folder).
    std::string pictFileName;
    std::string fitsFileName;
};

// Saves the picture in format under the names nextName builds (each call builds the
// next one) until one name is free for every format, or maxTries names were taken.
// A frame too wide for a picture file is refused before anything is written when the
// PICT is one of the formats.
PictureFilesResult SavePictureToNextFreeName(const PictureForFiles& picture, PictureFormat format,
                                             const FSSpec& location,
                                             const std::function<void(StringPtr name)>& nextName,
                                             int maxTries = 10000);

// FITS pictures, the file format astronomy software reads: one image of 8- or 16-bit
// samples with the header keywords that say when, how long and with what it was taken.
// The file is made in memory by CFITSIO; writing it to the disk is the caller's (see
// WriteNewFileViaTemporary), so that a failed save never leaves half a file.
//
// Rows are stored from the top of the picture down, and the header says so
// (ROWORDER = 'TOP-DOWN'): the first row stored is the top row the camera delivered, and
// a raw colour mosaic is described (BAYERPAT, XBAYROFF, YBAYROFF) as it lies in the
// file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct FitsImage {
    int width = 0;
    int height = 0;
    // 1: grey samples or a raw colour mosaic; 3: the planes red, green and blue.
    int planes = 1;
    // 8 (BITPIX 8) or 16 (BITPIX 16 with BZERO 32768: unsigned samples).
    int bitsPerSample = 8;
    // width x height x planes samples: plane after plane, each row after row from the
    // top, each row from the left.
    std::vector<uint16_t> samples;
};

struct FitsHeader {
    // DATE-OBS: the UTC start of the exposure, microseconds since 1970 (written to the
    // millisecond).
    int64_t startUtcMicros = 0;
    double exposureSeconds = 0.0;        // EXPTIME
    std::string imageType = "Light";     // IMAGETYP
    std::string instrument;              // INSTRUME: the camera
    std::string telescope;               // TELESCOP
    std::string observer;                // OBSERVER
    std::string object;                  // OBJECT
    std::string creator;                 // SWCREATE: program and version
    std::optional<double> pixelWidthMicrons;   // XPIXSZ
    std::optional<double> pixelHeightMicrons;  // YPIXSZ
    std::optional<double> gain;                // GAIN, in the camera's own units
    // BAYERPAT of a raw colour mosaic, the 2 x 2 cell at the first stored sample
    // ("RGGB", ...); empty for other pictures. XBAYROFF and YBAYROFF give the cell's
    // offset, 0 or 1.
    std::string bayerPattern;
    int bayerOffsetX = 0;
    int bayerOffsetY = 0;
    // FRAMENO: the picture's number in its batch, from 1; 0 for a picture outside one.
    int numberInBatch = 0;
};

// The keyword names, for readers and tests.
inline constexpr const char* kFitsBatchNumberKeyword = "FRAMENO";
// The longest text a keyword value holds on its one line (quotes doubled counted).
constexpr int kLongestFitsText = 68;

// The bytes of the whole FITS file; empty with a reason in error when CFITSIO refused
// (an image of no size or with too few samples included).
std::vector<uint8_t> MakeFitsFile(const FitsImage& image, const FitsHeader& header, std::string* error);

// text as a legal keyword value: printable ASCII only (control characters become
// blanks, each UTF-8 character outside ASCII one '?'), trailing blanks dropped, and
// cut so that with its quotes doubled it fits kLongestFitsText.
std::string FitsText(const std::string& text);

// "YYYY-MM-DDThh:mm:ss.sss" of a UTC time in microseconds since 1970.
std::string FitsDateTime(int64_t utcMicros);

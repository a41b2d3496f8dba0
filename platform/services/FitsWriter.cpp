/*
 * Builds a whole FITS file in memory. MakeFitsFile checks the image and has CFITSIO create a
 * growing memory file. It then writes the image header, the keywords through WriteHeader and the
 * samples, and copies out only the bytes up to the end of the data's last block. FitsText turns
 * any string into a value one header line can hold, and FitsDateTime formats the start time;
 * WriteHeader uses both. One CFITSIO status runs through every call, so after the first failure
 * CFITSIO's later calls do nothing and the error is reported once, at the end.
 */
#include "platform/services/FitsWriter.h"

#include <fitsio.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace {

// The memory CFITSIO grows the file in: one FITS block at a time.
constexpr size_t kFitsBlockBytes = 2880;
constexpr int kExposureDecimals = 3;
constexpr int kPixelSizeDecimals = 3;
constexpr int kGainDecimals = 3;

// A byte of the form 10xxxxxx continues a UTF-8 character: 0xA9 & 0xC0 gives 0x80, a continuation,
// while 0xC3 & 0xC0 gives 0xC0, a lead byte.
bool IsUtf8Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of s in a keyword's value, where each quote counts twice.
int QuotedLength(const std::string& s) {
    int n = 0;
    // Quotes are doubled inside a FITS string value, so "it's" measures 5, not 4.
    for (char c : s) n += c == '\'' ? 2 : 1;
    return n;
}

// Keywords go in one after another; the first failure is kept and the rest do nothing,
// as CFITSIO's routines do with a status already set.
class HeaderWriter {
public:
    HeaderWriter(fitsfile* file, int* status) : file_(file), status_(status) {}

    void Text(const char* key, const std::string& value, const char* comment) {
        const std::string legal = FitsText(value);
        // A value that is empty after cleaning writes no keyword at all, so an unset telescope or
        // observer leaves that line out of the header.
        if (legal.empty()) return;
        fits_write_key_str(file_, key, legal.c_str(), comment, status_);
    }
    void Number(const char* key, double value, int decimals, const char* comment) {
        // The number is written in fixed notation with the given decimals: 2.5 seconds with 3
        // decimals becomes 2.500.
        fits_write_key_fixdbl(file_, key, value, decimals, comment, status_);
    }
    void Whole(const char* key, long value, const char* comment) {
        fits_write_key_lng(file_, key, value, comment, status_);
    }

private:
    fitsfile* file_;
    int* status_;
};

void WriteHeader(fitsfile* file, const FitsHeader& header, int* status) {
    HeaderWriter w(file, status);
    w.Text("ROWORDER", "TOP-DOWN", "rows are stored from the top of the picture");
    w.Text("DATE-OBS", FitsDateTime(header.startUtcMicros), "UTC start of the exposure");
    w.Number("EXPTIME", header.exposureSeconds, kExposureDecimals, "[s] exposure time");
    w.Text("IMAGETYP", header.imageType, "type of the picture");
    w.Text("INSTRUME", header.instrument, "camera");
    w.Text("TELESCOP", header.telescope, "telescope");
    w.Text("OBSERVER", header.observer, "observer");
    w.Text("OBJECT", header.object, "the picture's name");
    if (header.pixelWidthMicrons)
        w.Number("XPIXSZ", *header.pixelWidthMicrons, kPixelSizeDecimals, "[um] pixel width");
    if (header.pixelHeightMicrons)
        w.Number("YPIXSZ", *header.pixelHeightMicrons, kPixelSizeDecimals, "[um] pixel height");
    if (header.gain) w.Number("GAIN", *header.gain, kGainDecimals, "the camera's gain setting");
    // The offsets go in only with a pattern, so a grey or three-plane picture carries none of the
    // three keywords.
    if (!header.bayerPattern.empty()) {
        w.Text("BAYERPAT", header.bayerPattern, "colour filter cell at the first stored sample");
        w.Whole("XBAYROFF", header.bayerOffsetX, "X offset of the colour filter cell");
        w.Whole("YBAYROFF", header.bayerOffsetY, "Y offset of the colour filter cell");
    }
    // 0 marks a picture outside a batch, so FRAMENO is left out rather than written as 0.
    if (header.numberInBatch > 0)
        w.Whole(kFitsBatchNumberKeyword, header.numberInBatch, "number of the picture in its batch");
    w.Text("SWCREATE", header.creator, "program that wrote the file");
    // CFITSIO's DATE keyword records when the file was written; it is separate from DATE-OBS, the
    // start of the exposure.
    fits_write_date(file, status);
}

std::string ErrorText(int status) {
    char text[FLEN_STATUS] = {0};
    fits_get_errstatus(status, text);
    return "CFITSIO error " + std::to_string(status) + ": " + text;
}

}  // namespace

std::string FitsText(const std::string& text) {
    std::string legal;
    unsigned char previous = 0;
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // Control bytes, tab and newline included, become blanks because a header line holds
        // printable ASCII only.
        if (c < 0x20 || c == 0x7F) {
            legal += ' ';
        } else if (c < 0x80) {
            legal += ch;
        } else if (!IsUtf8Continuation(c) || previous < 0x80) {
            // One '?' for each character outside ASCII: its lead byte (or a stray
            // continuation byte) gives it, the bytes that continue it nothing.
            legal += '?';
        }
        // previous tells a character's own continuation bytes from stray ones: "é" (0xC3 0xA9)
        // yields one '?', while 0xA9 right after 'a' yields a '?' of its own.
        previous = c;
    }
    while (!legal.empty() && legal.back() == ' ') legal.pop_back();
    while (QuotedLength(legal) > kLongestFitsText) legal.pop_back();
    while (!legal.empty() && legal.back() == ' ') legal.pop_back();
    // Blanks are trimmed before the cut so they take no room, and again after it because the cut
    // may end on a blank; the cut removes bytes from the end, so 40 quotes (counted 80) lose 6 to
    // reach 68.
    return legal;
}

std::string FitsDateTime(int64_t utcMicros) {
    int64_t seconds = utcMicros / 1000000;
    int64_t micros = utcMicros % 1000000;
    // Division truncates toward zero, so a time before 1970 leaves a negative remainder; borrowing
    // one second keeps micros in 0..999999, so -1500000 becomes second -2 plus 500000, i.e.
    // 23:59:58.500 on 1969-12-31.
    if (micros < 0) {
        micros += 1000000;
        seconds -= 1;
    }
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm utc{};
    // The reentrant POSIX form fills utc itself, so calls from several threads share no result
    // buffer.
    gmtime_r(&t, &utc);
    char text[40];
    // Milliseconds are truncated, not rounded: 999999 microseconds print as .999.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(micros / 1000));
    return text;
}

std::vector<uint8_t> MakeFitsFile(const FitsImage& image, const FitsHeader& header, std::string* error) {
    // The product is formed in size_t so that a large picture does not overflow int; the checks
    // below decide whether it is used.
    const size_t count = static_cast<size_t>(image.width) * image.height * image.planes;
    // Only 1 or 3 planes and 8 or 16 bits are accepted; samples beyond count are ignored.
    if (image.width <= 0 || image.height <= 0 || (image.planes != 1 && image.planes != 3) ||
        (image.bitsPerSample != 8 && image.bitsPerSample != 16) || image.samples.size() < count) {
        if (error != nullptr) *error = "no picture to write";
        return {};
    }
    void* memory = nullptr;
    size_t size = 0;
    int status = 0;
    fitsfile* file = nullptr;
    // CFITSIO grows the buffer with realloc in steps of one block and keeps memory and size
    // current; both belong to this function, which frees the buffer on every path.
    fits_create_memfile(&file, &memory, &size, kFitsBlockBytes, realloc, &status);
    long axes[3] = {image.width, image.height, image.planes};
    // A grey picture gives only the first two axes; USHORT_IMG is stored as BITPIX 16 with BZERO
    // 32768.
    fits_create_img(file, image.bitsPerSample == 8 ? BYTE_IMG : USHORT_IMG, image.planes == 1 ? 2 : 3, axes,
                    &status);
    WriteHeader(file, header, &status);
    // Samples are always handed over as TUSHORT and CFITSIO converts them to the file's type,
    // which is why 8-bit pictures also arrive as uint16_t.
    fits_write_img(file, TUSHORT, 1, static_cast<LONGLONG>(count), const_cast<uint16_t*>(image.samples.data()),
                   &status);
    // The file ends with its data's last block; the memory may have grown beyond.
    LONGLONG headerStart = 0, dataStart = 0, dataEnd = 0;
    fits_get_hduaddrll(file, &headerStart, &dataStart, &dataEnd, &status);
    int closeStatus = 0;
    // The file is closed even after a failure, with a status of its own, so the first error is not
    // replaced.
    if (file != nullptr) fits_close_file(file, &closeStatus);
    // dataEnd is rounded up to whole blocks: a data end at byte 5000 gives 5760.
    const size_t fileBytes = (static_cast<size_t>(dataEnd) + kFitsBlockBytes - 1) / kFitsBlockBytes * kFitsBlockBytes;
    // A closing error counts only when nothing failed before it.
    if (status == 0) status = closeStatus;
    std::vector<uint8_t> bytes;
    if (status == 0) {
        // The min keeps the copy inside the buffer should the rounded end exceed what CFITSIO
        // allocated.
        bytes.assign(static_cast<uint8_t*>(memory), static_cast<uint8_t*>(memory) + std::min(size, fileBytes));
    } else if (error != nullptr) {
        *error = ErrorText(status);
    }
    std::free(memory);
    return bytes;
}

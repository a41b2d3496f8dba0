#include "platform/services/FitsReader.h"

#include <fitsio.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// FITS files are read in whole records of 2880 bytes.
constexpr size_t kRecordBytes = 2880;

// The file opened in memory, closed on every way out. CFITSIO reads a file in memory
// a whole record at a time, also past the end of bytes whose last record is short
// (a blob without its padding, or cut short in transit); such bytes are read from a
// copy padded with zeros to a whole record, and the caller checks against the true
// size that every sample was there.
class MemoryFits {
public:
    MemoryFits(const uint8_t* bytes, size_t size) : memory(const_cast<uint8_t*>(bytes)), memorySize(size) {
        if (size % kRecordBytes != 0) {
            padded.assign(bytes, bytes + size);
            padded.resize((size / kRecordBytes + 1) * kRecordBytes, 0);
            memory = padded.data();
            memorySize = padded.size();
        }
        // Read only: CFITSIO neither writes into the bytes nor grows them.
        fits_open_memfile(&file, "frame.fits", READONLY, reinterpret_cast<void**>(&memory), &memorySize, 0, nullptr,
                          &status);
    }
    ~MemoryFits() {
        if (file != nullptr) {
            int closeStatus = 0;
            fits_close_file(file, &closeStatus);
        }
    }
    MemoryFits(const MemoryFits&) = delete;
    MemoryFits& operator=(const MemoryFits&) = delete;

    fitsfile* file = nullptr;
    int status = 0;

private:
    std::vector<uint8_t> padded;
    uint8_t* memory;
    size_t memorySize;
};

std::string Reason(int status) {
    char text[FLEN_STATUS] = {0};
    fits_get_errstatus(status, text);
    return text;
}

// A keyword's text, or "" when the header has none.
std::string TextKeyword(fitsfile* file, const char* key) {
    char value[FLEN_VALUE] = {0};
    int status = 0;
    if (fits_read_key_str(file, key, value, nullptr, &status) != 0) return "";
    std::string text = value;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

int WholeKeyword(fitsfile* file, const char* key) {
    long value = 0;
    int status = 0;
    if (fits_read_key_lng(file, key, &value, nullptr, &status) != 0) return 0;
    return static_cast<int>(value);
}

}  // namespace

FitsReadResult ReadFitsPicture(const uint8_t* bytes, size_t size, FitsPictureData& picture) {
    if (bytes == nullptr || size == 0) return {FitsReadStatus::kNotFits, "no bytes"};
    MemoryFits fits(bytes, size);
    if (fits.status != 0) return {FitsReadStatus::kNotFits, Reason(fits.status)};
    int status = 0;
    int hduType = 0;
    // The first image, which may follow an empty primary header.
    if (fits_movabs_hdu(fits.file, 1, &hduType, &status) != 0) return {FitsReadStatus::kNotFits, Reason(status)};
    int axes = 0;
    long dims[3] = {0, 0, 0};
    int bitpix = 0;
    fits_get_img_param(fits.file, 3, &bitpix, &axes, dims, &status);
    if (status == 0 && axes == 0 && fits_movrel_hdu(fits.file, 1, &hduType, &status) == 0)
        fits_get_img_param(fits.file, 3, &bitpix, &axes, dims, &status);
    if (status != 0) return {FitsReadStatus::kNoImage, Reason(status)};
    if (axes < 2 || dims[0] <= 0 || dims[1] <= 0) return {FitsReadStatus::kNoImage, "no picture in the file"};
    // Past the true end the padding reads as zeros: a frame cut short in transit
    // would pass for a dark one.
    LONGLONG headerStart = 0, dataStart = 0, dataEnd = 0;
    fits_get_hduaddrll(fits.file, &headerStart, &dataStart, &dataEnd, &status);
    const LONGLONG needed = dataStart + static_cast<LONGLONG>(dims[0]) * dims[1] * (std::abs(bitpix) / 8);
    if (status != 0 || needed > static_cast<LONGLONG>(size)) return {FitsReadStatus::kCutShort, "the file is cut short"};
    picture.width = static_cast<int>(dims[0]);
    picture.height = static_cast<int>(dims[1]);
    picture.bitsPerSample = bitpix == BYTE_IMG || bitpix == SBYTE_IMG ? 8 : 16;
    const long count = dims[0] * dims[1];
    picture.samples.assign(static_cast<size_t>(count), 0);
    long first[3] = {1, 1, 1};
    int anyNull = 0;
    // CFITSIO applies BZERO and BSCALE and clips what does not fit 16 bits.
    if (fits_read_pix(fits.file, TUSHORT, first, count, nullptr, picture.samples.data(), &anyNull, &status) != 0 &&
        status != NUM_OVERFLOW)
        return {FitsReadStatus::kUnsupported, Reason(status)};
    picture.bayerPattern = TextKeyword(fits.file, "BAYERPAT");
    picture.bayerOffsetX = WholeKeyword(fits.file, "XBAYROFF");
    picture.bayerOffsetY = WholeKeyword(fits.file, "YBAYROFF");
    return {};
}

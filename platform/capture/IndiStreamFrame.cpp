/*
 * Tells 8-bit from two-byte samples by the byte count alone and unpacks them into the frame's
 * samples.
 */
#include "platform/capture/IndiStreamFrame.h"

#include <algorithm>

bool DecodeIndiStreamFrame(const std::vector<uint8_t>& bytes, int width, int height, int deepBits, DeepFrame& frame,
                           std::string& why) {
    if (width <= 0 || height <= 0) {
        why = "no stream frame size";
        return false;
    }
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    // E.g. 640x480 takes exactly 307200 or 614400 bytes. On any failure, frame is left untouched.
    if (bytes.size() != count && bytes.size() != 2 * count) {
        why = std::to_string(bytes.size()) + " bytes for a " + std::to_string(width) + "x" + std::to_string(height) +
              " frame";
        return false;
    }
    frame.width = width;
    frame.height = height;
    frame.samples.resize(count);
    if (bytes.size() == count) {
        frame.bitsPerSample = 8;
        std::copy(bytes.begin(), bytes.end(), frame.samples.begin());
        return true;
    }
    // The depth comes only from deepBits, forced into 9..16; each sample is assembled with its low
    // byte first.
    frame.bitsPerSample = std::clamp(deepBits, 9, 16);
    for (size_t i = 0; i < count; ++i)
        frame.samples[i] = static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return true;
}

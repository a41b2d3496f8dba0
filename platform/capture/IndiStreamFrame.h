// A frame of an INDI camera's video stream as it comes over the wire: the driver's
// raw stream encoder sends the bare samples of the stream's frame (format ".stream"),
// row after row from the top, one byte a sample for an 8-bit stream or two (low byte
// first) for a deeper one, with no header: the size comes from the stream frame
// property, so the byte count is what tells the depth.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/capture/CaptureSource.h"

// The BLOB format of a raw stream frame.
inline constexpr const char* kIndiStreamFormat = ".stream";

// Reads bytes as a width x height stream frame into frame (bitsPerSample 8 for one
// byte a sample, else deepBits, at most 16). False with the reason when the bytes do
// not make such a frame (a size the program does not know, a compressed stream).
bool DecodeIndiStreamFrame(const std::vector<uint8_t>& bytes, int width, int height, int deepBits, DeepFrame& frame,
                           std::string& why);

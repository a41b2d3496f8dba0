/*
 * Copies rows with SSE2 streaming stores into the 16-byte-aligned middle of the destination, with
 * ordinary copies for the unaligned head and the short tail; without SSE2 it is one memcpy. After
 * a run of streamed copies, FinishStreamedRows must come before anything reads the destination.
 */
#include "platform/StreamedRows.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void CopyRowStreamed(uint8_t* out, const uint8_t* in, size_t bytes) {
#if defined(__SSE2__)
    // Up to the first 16-byte boundary of out, and the tail past the last whole
    // block, with ordinary stores; four blocks at a time between them.
    const size_t head = std::min(bytes, (16 - (reinterpret_cast<uintptr_t>(out) & 15)) & 15);
    // If out ends in 0x4, head is 12; if out is already aligned, head is 0. Head never exceeds
    // bytes, so a short copy finishes here.
    std::memcpy(out, in, head);
    size_t i = head;
    for (; i + 64 <= bytes; i += 64) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 32));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 48));
        // Streaming stores need out + i on a 16-byte boundary, which head guarantees. The loads
        // stay unaligned because in may be aligned differently.
        _mm_stream_si128(reinterpret_cast<__m128i*>(out + i), a);
        _mm_stream_si128(reinterpret_cast<__m128i*>(out + i + 16), b);
        _mm_stream_si128(reinterpret_cast<__m128i*>(out + i + 32), c);
        _mm_stream_si128(reinterpret_cast<__m128i*>(out + i + 48), d);
    }
    for (; i + 16 <= bytes; i += 16) {
        _mm_stream_si128(reinterpret_cast<__m128i*>(out + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)));
    }
    std::memcpy(out + i, in + i, bytes - i);
#else
    std::memcpy(out, in, bytes);
#endif
}

void FinishStreamedRows() {
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

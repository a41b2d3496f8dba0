// UTF-8, the encoding of all text the program holds: typed text, window titles, file
// names. Walking text character by character, and where characters begin.
#pragma once

#include <cstddef>
#include <string_view>

// A byte that continues a character (10xxxxxx).
inline bool IsUtf8Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the character a byte begins: 1 for ASCII, 2 to 4 for the lead byte of
// a longer character, 0 for a byte that begins none (a continuation, or one that UTF-8
// never uses).
inline int Utf8SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// The character at text[i], with i moved past it. A byte that does not begin a whole
// character stands for itself (U+0080 .. U+00FF), so that any bytes can be shown.
inline char32_t DecodeUtf8(std::string_view text, size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const int n = Utf8SequenceLength(lead);
    if (n == 1 || n == 0 || i + static_cast<size_t>(n) > text.size()) {
        ++i;
        return lead;
    }
    char32_t code = lead & (0x7F >> n);
    for (int k = 1; k < n; ++k) {
        const auto c = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
        if (!IsUtf8Continuation(c)) {
            ++i;
            return lead;
        }
        code = (code << 6) | (c & 0x3F);
    }
    i += static_cast<size_t>(n);
    return code;
}

// The start of the character after the one at i (text.size() at the end).
inline size_t NextCharacterStart(std::string_view text, size_t i) {
    if (i >= text.size()) return text.size();
    size_t next = i;
    DecodeUtf8(text, next);
    return next;
}

// The start of the character before i (0 at the start).
inline size_t PreviousCharacterStart(std::string_view text, size_t i) {
    if (i == 0) return 0;
    size_t start = i - 1;
    // At most three continuation bytes back to the lead byte.
    for (int k = 0; k < 3 && start > 0 && IsUtf8Continuation(static_cast<unsigned char>(text[start])); ++k) --start;
    // Only when those bytes are one character with its lead; else the last byte alone.
    return NextCharacterStart(text, start) == i ? start : i - 1;
}

// The longest prefix of text of at most maxBytes that ends on a character boundary.
inline size_t Utf8PrefixLength(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text.size();
    size_t n = maxBytes;
    while (n > 0 && IsUtf8Continuation(static_cast<unsigned char>(text[n]))) --n;
    return n;
}

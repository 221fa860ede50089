#pragma once
// UTF-8 decoding and encoding, tolerant: invalid input becomes U+FFFD or ends the text, never an
// error. Wide text is UTF-16 code units taken one by one (surrogates pass through as they stand).

#include <stdint.h>

namespace CVR {

class Utf8
{
public:
    // Decodes one code point at the cursor and advances it; 0 at the terminating zero.
    static uint32_t decodeNext(const char** cursor);
    // Decodes to 16-bit units (code points above 0xFFFF become 0xFFFD); terminates the output and
    // returns the units written. byteLength -1 reads up to the terminating zero.
    static int decodeToWide(char16_t* destination, const char* text, int byteLength = -1);
    // Writes the code point at buffer[position] and advances position (1 to 6 bytes).
    static void encodeCodePoint(char* buffer, int* position, uint32_t codePoint);
    // Encodes wide text (count -1: up to its zero) and terminates; returns the bytes written.
    static int encodeWide(char* destination, const char16_t* wide, int count = -1);
    // Bytes encodeWide writes, without the terminator.
    static int encodedSize(const char16_t* wide, int count = -1);
    static int characterCount(const char* text, int byteLength = -1);
};

} // namespace CVR

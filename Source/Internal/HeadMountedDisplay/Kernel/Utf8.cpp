/*
 * Converts between UTF-8 and 16-bit text and counts characters. decodeNext and encodeCodePoint
 * handle one character each, including the old five- and six-byte forms, and the text functions
 * loop over them. Malformed input decodes to 0xFFFD instead of failing, and 0 signals the end of
 * the text. Wide text is taken unit by unit, so the two halves of a surrogate pair are encoded
 * separately, three bytes each.
 */
#include "HeadMountedDisplay/Kernel/Utf8.h"

namespace CVR {

uint32_t Utf8::decodeNext(const char** cursor)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(*cursor);
    const uint32_t lead = *p;
    if (lead < 0x80)
    {
        // The cursor does not move past the terminating zero, so further calls keep returning 0.
        if (lead)
            ++p;
        *cursor = reinterpret_cast<const char*>(p);
        return lead;
    }
    int continuations = 0;
    uint32_t value = 0;
    // The lowest value that needs this sequence length; anything below it was encoded with too
    // many bytes.
    uint32_t smallest = 0;
    if ((lead & 0xE0) == 0xC0)
    {
        continuations = 1;
        value = lead & 0x1F;
        smallest = 0x80;
    }
    else if ((lead & 0xF0) == 0xE0)
    {
        continuations = 2;
        value = lead & 0x0F;
        smallest = 0x800;
    }
    else if ((lead & 0xF8) == 0xF0)
    {
        continuations = 3;
        value = lead & 0x07;
        smallest = 0x10000;
    }
    else if ((lead & 0xFC) == 0xF8)
    {
        continuations = 4;
        value = lead & 0x03;
        smallest = 0x200000;
    }
    else if ((lead & 0xFE) == 0xFC)
    {
        continuations = 5;
        value = lead & 0x01;
        smallest = 0x4000000;
    }
    else
    {
        *cursor = reinterpret_cast<const char*>(p + 1);
        // A stray continuation byte, 0xFE or 0xFF: one byte is skipped, so decoding moves on.
        return 0xFFFD;
    }
    ++p;
    for (int i = 0; i < continuations; ++i)
    {
        const uint32_t byte = *p;
        if ((byte & 0xC0) != 0x80)
        {
            // The cursor stays on the byte that broke the sequence.
            *cursor = reinterpret_cast<const char*>(p);
            // The breaking byte is decoded by the next call: E2 41 gives 0xFFFD, then 'A'. A zero
            // byte inside a sequence reports the end at once.
            return byte == 0 ? 0 : 0xFFFD;
        }
        // Each continuation byte adds six bits: C3 A9 starts with 3 and becomes (3 << 6) | 0x29 =
        // 0xE9.
        value = (value << 6) | (byte & 0x3F);
        ++p;
    }
    *cursor = reinterpret_cast<const char*>(p);
    // The overlong pair C0 80 thus gives 0xFFFD, not the 0 that callers take as the end.
    return value < smallest ? 0xFFFD : value;
}

int Utf8::decodeToWide(char16_t* destination, const char* text, int byteLength)
{
    // Each decoded character uses up at least one byte and writes one unit, so a destination of
    // the byte length plus one for the terminator is enough.
    int written = 0;
    const char* cursor = text;
    if (byteLength < 0)
    {
        for (;;)
        {
            const uint32_t codePoint = decodeNext(&cursor);
            if (codePoint == 0)
                break;
            // No surrogate pairs are produced: 0x1F600 becomes 0xFFFD, and so does 0xFFFF itself.
            destination[written++] = static_cast<char16_t>(codePoint >= 0xFFFF ? 0xFFFD : codePoint);
        }
    }
    else
    {
        while (cursor - text < byteLength)
        {
            const char* before = cursor;
            const uint32_t codePoint = decodeNext(&cursor);
            if (codePoint == 0 || cursor == before)
                break; // a zero byte, also inside a sequence, ends the text
            destination[written++] = static_cast<char16_t>(codePoint >= 0xFFFF ? 0xFFFD : codePoint);
        }
    }
    destination[written] = 0;
    return written;
}

void Utf8::encodeCodePoint(char* buffer, int* position, uint32_t codePoint)
{
    // Writes at *position and then advances it, adding no terminator; the caller provides up to 6
    // free bytes. A value above 0x7FFFFFFF matches no branch, so nothing is written and the
    // position stays.
    char* out = buffer + *position;
    int length = 0;
    if (codePoint < 0x80)
    {
        out[length++] = static_cast<char>(codePoint);
    }
    else if (codePoint < 0x800)
    {
        out[length++] = static_cast<char>(0xC0 | (codePoint >> 6));
        out[length++] = static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    else if (codePoint <= 0xFFFF)
    {
        // 0x20AC is split into 4, 6 and 6 bits and gives E2 82 AC.
        out[length++] = static_cast<char>(0xE0 | (codePoint >> 12));
        out[length++] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out[length++] = static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    else if (codePoint <= 0x1FFFFF)
    {
        out[length++] = static_cast<char>(0xF0 | (codePoint >> 18));
        out[length++] = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out[length++] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out[length++] = static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    else if (codePoint <= 0x3FFFFFF)
    {
        out[length++] = static_cast<char>(0xF8 | (codePoint >> 24));
        out[length++] = static_cast<char>(0x80 | ((codePoint >> 18) & 0x3F));
        out[length++] = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out[length++] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out[length++] = static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    else if (codePoint <= 0x7FFFFFFF)
    {
        out[length++] = static_cast<char>(0xFC | (codePoint >> 30));
        out[length++] = static_cast<char>(0x80 | ((codePoint >> 24) & 0x3F));
        out[length++] = static_cast<char>(0x80 | ((codePoint >> 18) & 0x3F));
        out[length++] = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out[length++] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out[length++] = static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    *position += length;
}

int Utf8::encodeWide(char* destination, const char16_t* wide, int count)
{
    int position = 0;
    // A negative count runs up to the terminating zero; otherwise exactly count units are encoded,
    // zeros among them.
    for (int i = 0; count < 0 ? wide[i] != 0 : i < count; ++i)
        encodeCodePoint(destination, &position, wide[i]);
    destination[position] = 0;
    return position;
}

int Utf8::encodedSize(const char16_t* wide, int count)
{
    int size = 0;
    // Mirrors the branches of encodeCodePoint for 16-bit values, where three bytes is the most;
    // the terminator is not counted. Changing one without the other would make String allocate the
    // wrong size.
    for (int i = 0; count < 0 ? wide[i] != 0 : i < count; ++i)
        size += wide[i] < 0x80 ? 1 : wide[i] < 0x800 ? 2 : 3;
    return size;
}

int Utf8::characterCount(const char* text, int byteLength)
{
    if (!text)
        return 0;
    int count = 0;
    // The two modes treat a zero byte differently: here it ends the count, while with a given
    // length it counts as a character.
    if (byteLength < 0)
    {
        const char* cursor = text;
        while (decodeNext(&cursor) != 0)
            ++count;
        return count;
    }
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    int i = 0;
    while (i < byteLength)
    {
        const unsigned char lead = bytes[i++];
        ++count;
        int expected = 0;
        if ((lead & 0xE0) == 0xC0)
            expected = 1;
        else if ((lead & 0xF0) == 0xE0)
            expected = 2;
        else if ((lead & 0xF8) == 0xF0)
            expected = 3;
        else if ((lead & 0xFC) == 0xF8)
            expected = 4;
        else if ((lead & 0xFE) == 0xFC)
            expected = 5;
        // Takes only the continuation bytes that are really there and within the length, so E2 41
        // counts as two characters. A stray continuation byte expects none and counts as one.
        for (int k = 0; k < expected && i < byteLength && (bytes[i] & 0xC0) == 0x80; ++k)
            ++i;
    }
    return count;
}

} // namespace CVR

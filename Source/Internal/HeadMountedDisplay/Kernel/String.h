#pragma once
// The runtime's UTF-8 string: one pointer to an immutable, reference-counted text block, so a copy
// is one atomic increment. Every change builds a new block. All empty strings share one block.

#include <stdint.h>

namespace CVR {

class String
{
public:
    String();
    String(const char* text);
    String(const char* text, int length);
    String(const char16_t* wide);
    String(const String& other);
    ~String();

    String& operator=(const String& other);
    String& operator=(const char* text);
    String& operator=(const char16_t* wide);
    void assign(const char* text, int length);

    String operator+(const String& other) const;
    String operator+(const char* text) const;
    String& operator+=(const String& other) { appendString(other); return *this; }
    String& operator+=(const char* text) { appendText(text); return *this; }
    // length -1 appends up to the terminating zero; null text or length 0 changes nothing.
    void appendText(const char* text, int length = -1);
    void appendString(const String& other);
    void appendCodePoint(uint32_t codePoint);
    void clear();

    const char* toCStr() const { return block()->text(); }
    int size() const { return static_cast<int>(block()->sizeWord & SizeMask); }
    bool isEmpty() const { return size() == 0; }
    int characterLength() const;
    uint32_t hash() const;
    // Byte-wise equality.
    bool operator==(const String& other) const;
    bool operator!=(const String& other) const { return !(*this == other); }
    bool operator==(const char* text) const;
    // Case-insensitive comparison of the texts (<0, 0, >0).
    int compareNoCase(const char* text) const;

    // The holder's two low bits of the block pointer; unchanged when the string is reassigned.
    unsigned holderBits() const { return static_cast<unsigned>(field & HolderBits); }
    void setHolderBits(unsigned bits) { field = (field & ~HolderBits) | (bits & HolderBits); }

    static uint32_t hashText(const char* text, int length);

    // The header of a text block; the text (size bytes and a terminating zero) follows it.
    struct Block
    {
        uint32_t sizeWord;   // byte length, bit 31: every character is one byte
        int32_t refCount;    // changed only atomically
        char* text() { return reinterpret_cast<char*>(this + 1); }
    };

private:
    static constexpr uint32_t SizeMask = 0x7FFFFFFFu;
    static constexpr uint32_t SingleByteFlag = 0x80000000u;
    static constexpr uintptr_t HolderBits = 3;

    Block* block() const { return reinterpret_cast<Block*>(field & ~HolderBits); }
    void setBlock(Block* newBlock); // takes over the caller's reference
    static Block* makeBlock(const char* first, int firstLength, const char* second, int secondLength);
    static Block* emptyBlock();
    static void addRef(Block* block);
    static void release(Block* block);

    uintptr_t field;
};

} // namespace CVR

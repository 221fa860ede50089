/*
 * Implements the string as one word that packs a block pointer with two holder bits. Changes build
 * a fresh block, mostly through makeBlock, and hand it to setBlock, which swaps it in and drops
 * the reference to the old one. Copies only add a reference, and results of length zero lead back
 * to the shared empty block. Block memory comes from Allocator::current() and returns there when
 * the last reference goes.
 */
#include "HeadMountedDisplay/Kernel/String.h"

#include "HeadMountedDisplay/Kernel/Allocator.h"
#include "HeadMountedDisplay/Kernel/Utf8.h"

#include <stddef.h>
#include <string.h>
#include <strings.h>

namespace CVR {

namespace {

// The shared empty block: its count starts at 1 and it is never freed.
struct EmptyBlock
{
    String::Block header;
    char text[4];
};
// The size word holds length 0 with the single-byte flag set, so characterLength answers 0 without
// a scan. The initial count belongs to no string.
EmptyBlock emptyStorage = {{0x80000000u, 1}, {0, 0, 0, 0}};
String::Block& sharedEmpty = emptyStorage.header;

} // namespace

String::Block* String::emptyBlock()
{
    __atomic_fetch_add(&sharedEmpty.refCount, 1, __ATOMIC_SEQ_CST);
    return &sharedEmpty;
}

void String::addRef(Block* block)
{
    __atomic_fetch_add(&block->refCount, 1, __ATOMIC_SEQ_CST);
}

void String::release(Block* block)
{
    // fetch_sub returns the count before the decrement, so 1 means this call dropped the last
    // reference.
    if (__atomic_fetch_sub(&block->refCount, 1, __ATOMIC_SEQ_CST) == 1 && block != &sharedEmpty)
        Allocator::current()->free(block);
}

String::Block* String::makeBlock(const char* first, int firstLength, const char* second, int secondLength)
{
    const int size = firstLength + secondLength;
    if (size <= 0)
        return emptyBlock();
    // 8 bytes of header, the text and its terminator: n + 12 bytes with the header's padding.
    Block* block = static_cast<Block*>(Allocator::current()->allocate(static_cast<size_t>(size) + 12));
    // The single-byte flag starts clear, meaning not known yet; characterLength or appendString
    // may set it.
    block->sizeWord = static_cast<uint32_t>(size);
    block->refCount = 1;
    if (firstLength > 0)
        memcpy(block->text(), first, static_cast<size_t>(firstLength));
    if (secondLength > 0)
        memcpy(block->text() + firstLength, second, static_cast<size_t>(secondLength));
    block->text()[size] = 0;
    return block;
}

void String::setBlock(Block* newBlock)
{
    Block* old = block();
    // The holder bits stay with this string while the pointer changes. Blocks must be aligned to
    // at least 4 bytes, or the pointer would spill into those bits.
    field = reinterpret_cast<uintptr_t>(newBlock) | (field & HolderBits);
    release(old);
}

String::String() : field(reinterpret_cast<uintptr_t>(emptyBlock()))
{
}

String::String(const char* text)
    : field(reinterpret_cast<uintptr_t>(makeBlock(text, text ? static_cast<int>(strlen(text)) : 0, nullptr, 0)))
{
}

String::String(const char* text, int length)
    : field(reinterpret_cast<uintptr_t>(
          makeBlock(text, !text ? 0 : length < 0 ? static_cast<int>(strlen(text)) : length, nullptr, 0)))
{
}

// Starts on the empty block because the assignment releases whatever block the field holds.
String::String(const char16_t* wide) : field(reinterpret_cast<uintptr_t>(emptyBlock()))
{
    *this = wide;
}

// block() strips the holder bits, so a copy starts with both at 0.
String::String(const String& other) : field(reinterpret_cast<uintptr_t>(other.block()))
{
    addRef(block());
}

String::~String()
{
    release(block());
}

String& String::operator=(const String& other)
{
    Block* shared = other.block();
    // The reference is taken before setBlock releases the old block. In a self-assignment with
    // count 1 the count goes to 2 and back to 1; the other order would free the text still in use.
    addRef(shared);
    setBlock(shared);
    return *this;
}

String& String::operator=(const char* text)
{
    assign(text, text ? static_cast<int>(strlen(text)) : 0);
    return *this;
}

String& String::operator=(const char16_t* wide)
{
    if (!wide || !wide[0])
    {
        setBlock(emptyBlock());
        return *this;
    }
    // encodedSize must agree byte for byte with encodeWide, which writes into a block of exactly
    // this size plus header and terminator.
    const int size = Utf8::encodedSize(wide);
    Block* newBlock = static_cast<Block*>(Allocator::current()->allocate(static_cast<size_t>(size) + 12));
    newBlock->sizeWord = static_cast<uint32_t>(size);
    newBlock->refCount = 1;
    Utf8::encodeWide(newBlock->text(), wide);
    setBlock(newBlock);
    return *this;
}

void String::assign(const char* text, int length)
{
    setBlock(makeBlock(text, !text ? 0 : length < 0 ? static_cast<int>(strlen(text)) : length, nullptr, 0));
}

String String::operator+(const String& other) const
{
    String result(*this);
    result.appendString(other);
    return result;
}

String String::operator+(const char* text) const
{
    String result(*this);
    result.appendText(text);
    return result;
}

void String::appendText(const char* text, int length)
{
    if (!text || length == 0)
        return;
    if (length < 0)
        length = static_cast<int>(strlen(text));
    if (length == 0)
        return;
    // makeBlock copies the old text before setBlock releases it, so the appended text may point
    // into this very string.
    setBlock(makeBlock(toCStr(), size(), text, length));
}

void String::appendString(const String& other)
{
    if (other.isEmpty())
        return;
    // Joining two texts known to be single-byte gives another, which saves a later scan. The plain
    // write to the new block's size word is fine because no other string holds that block yet.
    const bool singleByte = (block()->sizeWord & SingleByteFlag) && (other.block()->sizeWord & SingleByteFlag);
    Block* newBlock = makeBlock(toCStr(), size(), other.toCStr(), other.size());
    if (singleByte)
        newBlock->sizeWord |= SingleByteFlag;
    setBlock(newBlock);
}

void String::appendCodePoint(uint32_t codePoint)
{
    // Room for the longest encoding, 6 bytes.
    char bytes[8];
    int length = 0;
    Utf8::encodeCodePoint(bytes, &length, codePoint);
    appendText(bytes, length);
}

void String::clear()
{
    setBlock(emptyBlock());
}

int String::characterLength() const
{
    Block* own = block();
    if (own->sizeWord & SingleByteFlag)
        return static_cast<int>(own->sizeWord & SizeMask);
    const int length = static_cast<int>(own->sizeWord & SizeMask);
    const int count = Utf8::characterCount(own->text(), length);
    // Equal counts mean each character took one byte, so the flag is kept in the block for all its
    // holders; the update is atomic because they may be on other threads. A text of 5 bytes and 4
    // characters is scanned again on each call.
    if (count == length)
        __atomic_fetch_or(&own->sizeWord, SingleByteFlag, __ATOMIC_SEQ_CST);
    return count;
}

uint32_t String::hashText(const char* text, int length)
{
    // Runs from the last byte to the first. "a" gives (5381 * 33) ^ 97 = 177604, and an empty text
    // gives 5381.
    uint32_t h = 5381;
    for (int i = length - 1; i >= 0; --i)
        h = (h * 33) ^ static_cast<unsigned char>(text[i]);
    return h;
}

uint32_t String::hash() const
{
    return hashText(toCStr(), size());
}

bool String::operator==(const String& other) const
{
    return size() == other.size() && memcmp(toCStr(), other.toCStr(), static_cast<size_t>(size())) == 0;
}

bool String::operator==(const char* text) const
{
    // Null counts as the empty text, and the comparison ends at the first zero byte, unlike the
    // one above, which covers the full size.
    return strcmp(toCStr(), text ? text : "") == 0;
}

int String::compareNoCase(const char* text) const
{
    return strcasecmp(toCStr(), text ? text : "");
}

} // namespace CVR

/*
 * Checks the runtime's string class and its UTF-8 helpers against byte sequences and lengths
 * worked out by hand. The string tests look at what sharing a text block implies: copies point at
 * one block, a change builds another, and facts cached beside the length must not leak into the
 * hash or survive an append that makes them untrue. The UTF-8 tests run tables through decoding,
 * encoding and counting, including malformed input. They need no running runtime, so they are
 * plain tests without a fixture.
 */
#include "HeadMountedDisplay/Kernel/String.h"
#include "HeadMountedDisplay/Kernel/Utf8.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

TEST(RuntimeString, HashRunsFromTheLastByteToTheFirst)
{
    EXPECT_EQ(CVR::String().hash(), 5381u);
    EXPECT_EQ(CVR::String("a").hash(), (5381u * 33u) ^ 0x61u);
    // Each step is hash * 33 ^ byte, starting from 5381. The last byte goes in first, so 'b'
    // (0x62) is mixed before 'a' (0x61).
    EXPECT_EQ(CVR::String("ab").hash(), (((5381u * 33u) ^ 0x62u) * 33u) ^ 0x61u);
    CVR::String flagged("abc");
    const uint32_t before = flagged.hash();
    flagged.characterLength(); // sets the single-byte flag in the size word
    EXPECT_EQ(flagged.hash(), before) << "the flag is not part of the hashed length";
}

TEST(RuntimeString, AppendingNothingKeepsTheBlockAndCodePointsAreEncoded)
{
    CVR::String text("caf");
    // Comparing the pointer, not the text, shows that the three empty appends allocate nothing: a
    // null text, an empty text of unstated length and a text with length 0.
    const char* block = text.toCStr();
    text.appendText(nullptr);
    text.appendText("", -1);
    text.appendText("xyz", 0);
    EXPECT_EQ(text.toCStr(), block) << "the same block";
    text.appendCodePoint(0xE9);
    EXPECT_EQ(std::string(text.toCStr()), "caf\xC3\xA9");
    // The size counts bytes: three for "caf" and two for the encoded 0xE9.
    EXPECT_EQ(text.size(), 5);
}

TEST(RuntimeString, CopiesShareTheBlockAndChangesBuildANewOne)
{
    CVR::String first("shared");
    CVR::String second(first);
    EXPECT_EQ(first.toCStr(), second.toCStr());
    second += " text";
    EXPECT_STREQ(first.toCStr(), "shared");
    EXPECT_STREQ(second.toCStr(), "shared text");
    // Holder bits belong to this one string object, not to the shared block, so assigning from
    // first replaces the text and leaves the 2 in place.
    second.setHolderBits(2);
    second = first;
    EXPECT_EQ(second.holderBits(), 2u) << "holder bits survive a reassignment";
    EXPECT_STREQ(second.toCStr(), "shared");
    EXPECT_TRUE(CVR::String("") == CVR::String(static_cast<const char*>(nullptr)));
    EXPECT_EQ(CVR::String("Profile").compareNoCase("PROFILE"), 0);
    // The three units take one, two and three bytes in UTF-8, six in all.
    const char16_t wide[] = {u'n', 0xE9, 0x20AC, 0};
    EXPECT_EQ(std::string(CVR::String(wide).toCStr()), "n\xC3\xA9\xE2\x82\xAC");
    EXPECT_STREQ((CVR::String("a") + "b" + CVR::String("c")).toCStr(), "abc");
}

TEST(RuntimeString, CharacterLengthSetsTheSingleByteFlagOnlyForSingleByteTexts)
{
    // The literal is split because a hex escape would otherwise swallow the following 'b' as
    // another digit.
    CVR::String mixed("a\xC3\xA9" "b");
    EXPECT_EQ(mixed.characterLength(), 3);
    // Asked twice on purpose: had the first call wrongly flagged this four-byte text as
    // single-byte, the second would answer 4.
    EXPECT_EQ(mixed.characterLength(), 3);
    CVR::String plain("abc");
    EXPECT_EQ(plain.characterLength(), 3);
    CVR::String joined(plain);
    joined += mixed;
    EXPECT_EQ(joined.characterLength(), 6) << "a flagged and an unflagged block join unflagged";
    // The text now has six bytes and four characters; a flag left over from the call above would
    // make the length come out as 6.
    plain.appendCodePoint(0x20AC);
    EXPECT_EQ(plain.characterLength(), 4) << "appending a code point clears the flag";
}

TEST(Utf8, DecodesValidInvalidAndOverlongSequences)
{
    struct Case
    {
        const char* bytes;
        std::vector<uint32_t> codePoints;
    };
    const Case cases[] = {
        {"A", {0x41}},
        {"\xC3\xA9", {0xE9}},
        {"\xE2\x82\xAC", {0x20AC}},
        {"\xF0\x9F\x98\x80", {0x1F600}},
        {"\xC0\x80", {0xFFFD}},                  // over-long zero
        {"\xE0\x80\xAF", {0xFFFD}},              // over-long slash
        {"\xE2\x28", {0xFFFD, 0x28}},            // broken sequence: the breaking byte is read again
        {"\x80" "A", {0xFFFD, 0x41}},            // stray continuation byte
        {"\xFE\xFF", {0xFFFD, 0xFFFD}},
        {"\xED\xA0\x80", {0xD800}},              // a surrogate's three bytes decode as they stand
        {"\xF8\x88\x80\x80\x80", {0x200000}},    // five-byte form
        {"\xE2\x82", {}},                        // cut off at the end: the zero ends the text
    };
    for (const Case& c : cases)
    {
        std::vector<uint32_t> decoded;
        const char* cursor = c.bytes;
        // Zero ends the loop, which is why an over-long zero has to decode to 0xFFFD: otherwise it
        // would cut the text short.
        while (uint32_t codePoint = CVR::Utf8::decodeNext(&cursor))
            decoded.push_back(codePoint);
        EXPECT_EQ(decoded, c.codePoints) << c.bytes;
    }
}

TEST(Utf8, WideConversionHasNoSurrogatePairs)
{
    char16_t wide[16];
    // 0x1F600 does not fit in 16 bits and becomes a single 0xFFFD, so three units are written. The
    // count leaves out the closing zero.
    EXPECT_EQ(CVR::Utf8::decodeToWide(wide, "a\xF0\x9F\x98\x80" "b"), 3);
    EXPECT_EQ(wide[1], 0xFFFD);
    EXPECT_EQ(wide[2], u'b');
    EXPECT_EQ(wide[3], 0);
    EXPECT_EQ(CVR::Utf8::decodeToWide(wide, "abcdef", 3), 3) << "a byte length stops the decoding";
    EXPECT_EQ(wide[3], 0);

    const char16_t pair[] = {0xD83D, 0xDE00, 0};
    char bytes[16];
    EXPECT_EQ(CVR::Utf8::encodedSize(pair), 6);
    EXPECT_EQ(CVR::Utf8::encodeWide(bytes, pair), 6);
    EXPECT_EQ(std::string(bytes), "\xED\xA0\xBD\xED\xB8\x80") << "each unit on its own";
}

TEST(Utf8, EncodesEveryLength)
{
    struct Case
    {
        uint32_t codePoint;
        std::string bytes;
    };
    // From the second row on, these are the largest values that fit in two, three, four, five and
    // six bytes. 0x80000000 needs more than 31 bits and writes nothing.
    const Case cases[] = {
        {0x41, "A"},
        {0x7FF, "\xDF\xBF"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x1FFFFF, "\xF7\xBF\xBF\xBF"},
        {0x3FFFFFF, "\xFB\xBF\xBF\xBF\xBF"},
        {0x7FFFFFFF, "\xFD\xBF\xBF\xBF\xBF\xBF"},
        {0x80000000, ""},
    };
    for (const Case& c : cases)
    {
        char buffer[8] = {};
        int position = 0;
        CVR::Utf8::encodeCodePoint(buffer, &position, c.codePoint);
        EXPECT_EQ(std::string(buffer, position), c.bytes) << std::hex << c.codePoint;
    }
    EXPECT_EQ(CVR::Utf8::characterCount("a\xC3\xA9\xE2\x82\xAC"), 3);
    EXPECT_EQ(CVR::Utf8::characterCount("a\xC3\xA9\xE2\x82\xAC", 6), 3);
    // 0xE2 announces three bytes, but 'a' does not continue it, so the broken lead, 'a' and 'b'
    // count as one each.
    EXPECT_EQ(CVR::Utf8::characterCount("\xE2" "ab", 3), 3) << "stops skipping at a non-continuation byte";
}

/*
 * Holds the JSON reader and its tree to their exact behaviour, including where they are looser or
 * stricter than the JSON standard. Most tests run a table of texts through the parser and compare
 * the type, the number, the kept text or the error message. Further tests build and copy trees by
 * hand and load files, among them an empty one, a folder, a FIFO and files beyond the size limit.
 * A parsed or created root carries one reference that the test adopts, while an item added to a
 * tree belongs to that tree.
 */
#include "HeadMountedDisplay/Kernel/JSON.h"
#include "Internal/HeadMountedDisplay/Kernel/RuntimeTestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cfloat>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>
#include <string>

namespace {

// Takes over the reference of the parsed root. A refused text gives a null root, so the returned
// pointer tests as false.
CVR::Ptr<CVR::JSON> parse(const char* text, const char** error = nullptr)
{
    return CVR::Ptr<CVR::JSON>::adopt(CVR::JSON::parse(text, error));
}

// Uses the stored size instead of stopping at a terminator, so a zero byte or a wrong length in
// the value shows up in the comparison.
std::string valueOf(const CVR::JSON* item)
{
    return std::string(item->value.toCStr(), item->value.size());
}

} // namespace

TEST(JSON, ArraysKeepNumberTextsAndRefuseATrailingComma)
{
    CVR::Ptr<CVR::JSON> array = parse("[ 1 , 2 ,\t3 ]");
    ASSERT_TRUE(array);
    EXPECT_EQ(array->type, CVR::JSON_Array);
    EXPECT_EQ(array->arraySize(), 3);
    int expected = 1;
    for (CVR::JSON* item = array->firstItem(); item; item = array->nextItem(item), ++expected)
    {
        EXPECT_EQ(item->type, CVR::JSON_Number);
        EXPECT_EQ(valueOf(item), std::to_string(expected));
        EXPECT_EQ(item->number, expected);
    }
    // The marker text shows whether the parser wrote to the pointer at all. After the comma it
    // expects another value, and the closing bracket is none.
    const char* error = "unset";
    EXPECT_FALSE(parse("[1, 2,]", &error));
    EXPECT_STREQ(error, "Syntax Error: Invalid syntax");
}

TEST(JSON, NumbersAsTheReaderTakesThem)
{
    struct Case
    {
        const char* text;
        double number;
        const char* valueText;
    };
    // The third column is the text kept beside the number. It stays as written even where the
    // number was held at a limit, so a caller can still see what the document said.
    const Case cases[] = {
        {"-12.5e-1", -1.25, "-12.5e-1"},
        {"0", 0, "0"},
        {"-0", 0, "-0"},
        {"0123", 123, "0123"},
        {"1.50", 1.5, "1.50"},
        {"1.778", 1.778, "1.778"},
        {"2E+3", 2000, "2E+3"},
        {"1.", 1, "1"},          // a point without a digit is not read
        // Out of range: held at the largest double, or 0; a zero mantissa is 0 at any exponent.
        {"7e999999999999", DBL_MAX, "7e999999999999"},
        {"-1e400", -DBL_MAX, "-1e400"},
        {"1e-999999999999", 0, "1e-999999999999"},
        {"0e400", 0, "0e400"},
        {"-0.0e999", 0, "-0.0e999"},
    };
    for (const Case& c : cases)
    {
        const std::string text = std::string("[") + c.text + "]";
        CVR::Ptr<CVR::JSON> array = parse(text.c_str());
        // Reading stops after the 1, and the point left over is neither a comma nor a closing
        // bracket.
        if (std::string(c.text) == "1.")
        {
            EXPECT_FALSE(array) << "the point then breaks the array";
            continue;
        }
        ASSERT_TRUE(array) << c.text;
        EXPECT_DOUBLE_EQ(array->firstItem()->number, c.number) << c.text;
        EXPECT_EQ(valueOf(array->firstItem()), c.valueText);
    }
    const char* error = nullptr;
    // One leading zero is skipped and digits may follow, so 0123 reads as 123. In 00 the second
    // zero is left over where a comma or bracket belongs, and in 0x10 the x is.
    EXPECT_FALSE(parse("[00]", &error)) << "only the first zero is read";
    EXPECT_STREQ(error, "Syntax Error: Missing ending bracket");
    EXPECT_FALSE(parse("[0x10]", &error));
}

TEST(JSON, EscapesAndSurrogatesDecodeToUtf8)
{
    struct Case
    {
        const char* text;
        std::string decoded;
    };
    // The raw strings pass the backslashes on to the parser. For the pair D83D DE00 the code point
    // is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, four bytes in UTF-8. A string that is never
    // closed is still accepted and ends with the text.
    const Case cases[] = {
        {R"("\u00e9")", "\xC3\xA9"},
        {R"("\u00E9x")", "\xC3\xA9x"},
        {R"("\uD83D\uDE00")", "\xF0\x9F\x98\x80"},
        {R"("\uD83D")", ""},
        {R"("\uD83Dab")", "ab"},
        {R"("\uD83D\u0041")", ""},                // not a low surrogate: both give nothing
        {R"("\uDE00")", ""},                      // lone low surrogate
        {R"("\u0000")", ""},
        {R"("\u41z")", "Az"},                     // reading stops at the first other character
        {R"("\b\f\n\r\t\"\\\/\q")", "\b\f\n\r\t\"\\/q"},
        {"\"tab\there\"", "tab\there"},            // control characters pass unchanged
        {R"("open to the end)", "open to the end"},
        {"\"ends in a backslash\\", "ends in a backslash"},
        {"\"\\u", ""},
        {"\"\\uD83D\\", ""},
    };
    for (const Case& c : cases)
    {
        const char* error = "unset";
        CVR::Ptr<CVR::JSON> item = parse(c.text, &error);
        ASSERT_TRUE(item) << c.text;
        // Success resets the error to null, so the marker must be gone.
        EXPECT_EQ(error, nullptr);
        EXPECT_EQ(item->type, CVR::JSON_String);
        EXPECT_EQ(valueOf(item.get()), c.decoded) << c.text;
    }
}

TEST(JSON, ATextEndingInsideAnEscapeIsNotReadPastItsEnd)
{
    // Bytes after the terminator that a reader running past it would take into the string.
    const char texts[][12] = {"\"ab\\\0zz\"", "\"ab\\u\0zz\"", "{\"k\\\0\":1}"};
    // The first two strings keep only "ab": an escape cut off by the terminator adds nothing. The
    // rows are 12 characters wide, so the bytes behind the terminator really are in memory.
    const int sizes[] = {2, 2, 1};
    for (int i = 0; i < 2; ++i)
    {
        CVR::Ptr<CVR::JSON> item = parse(texts[i]);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->value.size(), sizes[i]) << i;
    }
    const char* error = nullptr;
    EXPECT_FALSE(parse(texts[2], &error)) << "the member name ends with the text: no colon";
    EXPECT_STREQ(error, "Syntax Error: Missing colon");
}

TEST(JSON, ErrorsNameTheFirstFailure)
{
    struct Case
    {
        const char* text;
        const char* error;
    };
    // The message depends on what the parser was waiting for. In [nullx] the word null is complete
    // and the x stands where a comma or bracket belongs, while a lone [ waits for a value and a
    // lone { for a quoted name. An error inside a nested object is reported unchanged.
    const Case cases[] = {
        {"// comment\n{}", "Syntax Error: Invalid syntax"},
        {"{\"a\": tru}", "Syntax Error: Invalid syntax"},
        {"[nullx]", "Syntax Error: Missing ending bracket"},
        {"{\"a\" 1}", "Syntax Error: Missing colon"},
        {"{\"a\": 1 \"b\": 2}", "Syntax Error: Missing closing brace"},
        {"{a: 1}", "Syntax Error: Missing quote"},
        {"[1 2]", "Syntax Error: Missing ending bracket"},
        {"{\"a\": [1, {\"b\" 2}]}", "Syntax Error: Missing colon"},
        {"", "Syntax Error: Invalid syntax"},
        {"[", "Syntax Error: Invalid syntax"},
        {"{", "Syntax Error: Missing quote"},
    };
    for (const Case& c : cases)
    {
        const char* error = nullptr;
        EXPECT_FALSE(parse(c.text, &error)) << c.text;
        EXPECT_STREQ(error, c.error) << c.text;
    }
    EXPECT_FALSE(parse(std::string(100000, '[').c_str())) << "deep nesting is refused, not a stack overflow";
}

TEST(JSON, ObjectsKeepDuplicatesAndIgnoreWhatFollowsTheValue)
{
    CVR::Ptr<CVR::JSON> object = parse("{\"a\": 1, \"b\": true, \"a\": \"second\", \"n\": null, \"f\": false}");
    ASSERT_TRUE(object);
    // The lookup returns the first of two members with the same name. The later one stays in the
    // object and is counted below.
    EXPECT_EQ(object->itemByName("a")->number, 1);
    EXPECT_EQ(object->itemByName("b")->type, CVR::JSON_Bool);
    // A truth value also carries a number, 1.0 for true, and its word as text.
    EXPECT_EQ(object->itemByName("b")->number, 1.0);
    EXPECT_EQ(valueOf(object->itemByName("f")), "false");
    EXPECT_EQ(object->itemByName("n")->type, CVR::JSON_Null);
    EXPECT_EQ(object->itemByName("A"), nullptr);
    EXPECT_EQ(object->arraySize(), 0) << "not an array";
    int count = 0;
    for (CVR::JSON* item = object->firstItem(); item; item = object->nextItem(item))
        ++count;
    EXPECT_EQ(count, 5);

    // The parser stops after the first complete value, so what follows it is no error.
    CVR::Ptr<CVR::JSON> empty = parse("  {}   trailing , text");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->type, CVR::JSON_Object);
    EXPECT_EQ(empty->firstItem(), nullptr);
}

TEST(JSON, TreeOperationsBuildCopyAndChangeDocuments)
{
    CVR::Ptr<CVR::JSON> array = CVR::Ptr<CVR::JSON>::adopt(CVR::JSON::createArray());
    // The list grows as [2], [1, 2], [1, 2, "last"] and [1, true, 2, "last"]. An index past the
    // end, such as 9, appends, and adding null changes nothing. The new items are handed over to
    // the array, so the test does not release them.
    array->addItem(CVR::JSON::createNumber(2));
    array->insertArrayElement(0, CVR::JSON::createNumber(1));
    array->insertArrayElement(9, CVR::JSON::createString("last"));
    array->insertArrayElement(1, CVR::JSON::createBool(true));
    array->addItem(nullptr);
    ASSERT_EQ(array->arraySize(), 4);
    EXPECT_EQ(array->firstItem()->number, 1);
    EXPECT_EQ(valueOf(array->nextItem(array->firstItem())), "true");
    EXPECT_EQ(valueOf(array->lastItem()), "last");
    EXPECT_EQ(array->lastItem()->type, CVR::JSON_String);

    CVR::Ptr<CVR::JSON> object = CVR::Ptr<CVR::JSON>::adopt(CVR::JSON::createObject());
    // The copy is a new tree that the object takes over, so removing from the original leaves its
    // four items alone.
    object->addNamedItem("list", array->copy());
    array->removeLast();
    EXPECT_EQ(array->arraySize(), 3);
    EXPECT_EQ(object->itemByName("list")->arraySize(), 4) << "the copy is deep";
    CVR::Ptr<CVR::JSON> blank = CVR::Ptr<CVR::JSON>::adopt(CVR::JSON::createString(nullptr));
    EXPECT_EQ(blank->value.size(), 0);
}

TEST(JSON, LoadingReadsWholeFilesAndEmptyFilesGiveNothing)
{
    char folder[] = "/tmp/runtime-json-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string full = std::string(folder) + "/doc.json";
    const std::string empty = std::string(folder) + "/empty.json";
    FILE* file = fopen(full.c_str(), "wb");
    fputs("{\"Corvid Profile Version\": 2}", file);
    fclose(file);
    fclose(fopen(empty.c_str(), "wb"));

    const char* error = "unset";
    CVR::Ptr<CVR::JSON> document = CVR::Ptr<CVR::JSON>::adopt(CVR::JSON::load(full.c_str(), &error));
    ASSERT_TRUE(document);
    EXPECT_EQ(error, nullptr);
    EXPECT_EQ(document->firstItem()->number, 2);

    // The marker is set again because an empty file gives null for both the document and the
    // error: a null error alone does not mean that something was loaded.
    error = "unset";
    EXPECT_EQ(CVR::JSON::load(empty.c_str(), &error), nullptr);
    EXPECT_EQ(error, nullptr) << "an empty file yields no document and no error";
    EXPECT_EQ(CVR::JSON::load(folder, &error), nullptr) << "a folder has no length";
    EXPECT_EQ(CVR::JSON::load((std::string(folder) + "/missing.json").c_str(), &error), nullptr);
    EXPECT_STREQ(error, "Failed to open file");

    unlink(full.c_str());
    unlink(empty.c_str());
    rmdir(folder);
}

TEST(JSON, OnlyRegularFilesOfBoundedSizeAreLoaded)
{
    char folder[] = "/tmp/runtime-json-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string fifo = std::string(folder) + "/ProfileDB.json";
    const std::string large = std::string(folder) + "/Devices.json";
    const std::string huge = std::string(folder) + "/Profiles.json";
    // A FIFO no writer ever opens: opening it must not wait for one.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Just over the cap, and a document followed by 4 GiB of nothing (sparse): its length modulo
    // 2^32 is the document alone.
    const std::string document = "{\"Corvid Profile Version\": 2}";
    // Both files begin with a valid document, so only their size can be the reason for refusing
    // them.
    for (const std::string& path : {large, huge})
    {
        FILE* file = fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        fputs(document.c_str(), file);
        fclose(file);
    }
    // truncate lengthens the files with zero bytes and need not use disk space for them. The
    // second length is 4294967296 + 29, which cut to 32 bits would be 29.
    ASSERT_EQ(truncate(large.c_str(), CVR::JSON::largestFile + 1), 0);
    ASSERT_EQ(truncate(huge.c_str(), (int64_t(1) << 32) + int64_t(document.size())), 0);

    // Capturing starts before the loads because the refusals are logged during them.
    CapturedRuntimeLog log;
    for (const std::string& path : {fifo, large, huge})
    {
        const char* error = nullptr;
        EXPECT_EQ(CVR::JSON::load(path.c_str(), &error), nullptr) << path;
        EXPECT_NE(error, nullptr) << path;
    }
    const std::string written = log.text();
    EXPECT_NE(written.find(large + "\" is larger than"), std::string::npos) << written;
    EXPECT_NE(written.find(huge + "\" is larger than"), std::string::npos) << written;

    for (const std::string& path : {fifo, large, huge})
        unlink(path.c_str());
    rmdir(folder);
}

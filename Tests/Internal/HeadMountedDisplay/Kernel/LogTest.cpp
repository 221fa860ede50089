/*
 * Follows a log message from the call to standard error and to subscribed observers. The tests
 * cover the type's prefix and line feed, the mask, cutting to a buffer, long messages and the
 * state without an installed log. Output is captured around each call, so it can be compared
 * exactly. Only the observer test needs a started runtime.
 */
#include "HeadMountedDisplay/Kernel/Log.h"

#include "Internal/HeadMountedDisplay/Kernel/RuntimeTestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// formatMessage takes a va_list, so this wrapper turns a plain argument list into one. The result
// is the length of the whole message, even when the buffer held less.
int formatInto(char* buffer, size_t size, CVR::LogMessageType type, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const int n = CVR::Log::formatMessage(buffer, size, type, format, arguments);
    va_end(arguments);
    return n;
}

} // namespace

TEST(RuntimeLog, NothingIsWrittenWithoutAnInstalledLog)
{
    CVR::Log::setInstalled(nullptr);
    CaptureStderr();
    CVR::logText("%s", "anything");
    CVR::logError("%s", "anything");
    EXPECT_EQ(GetCapturedStderr(), "");
}

TEST(RuntimeLog, TypesGetTheirPrefixAndDebugTypesAreDropped)
{
    struct Case
    {
        CVR::LogMessageType type;
        std::string expected;
    };
    const Case cases[] = {
        {CVR::LogMessage_Text, "plain 7"},
        {CVR::LogMessage_Error, "Error: plain 7\n"},
        {CVR::LogMessage_DebugText, ""},
        {CVR::LogMessage_Assert, ""},
    };
    CVR::Log log(CVR::LogMask_All);
    for (const Case& c : cases)
    {
        CaptureStderr();
        CVR::logTo(&log, c.type, "plain %d", 7);
        EXPECT_EQ(GetCapturedStderr(), c.expected) << std::hex << c.type;
    }
}

TEST(RuntimeLog, MessagesOutsideTheMaskAreDropped)
{
    CVR::Log log(CVR::LogMask_Debug);
    CaptureStderr();
    CVR::logTo(&log, CVR::LogMessage_Error, "hidden");
    EXPECT_EQ(GetCapturedStderr(), "");
}

TEST(RuntimeLog, FormatMessageRefusesTinyBuffersAndCutsLongTextsKeepingTheLineFeed)
{
    char buffer[64];
    EXPECT_EQ(formatInto(buffer, 9, CVR::LogMessage_Text, "x"), -1);
    EXPECT_EQ(formatInto(nullptr, 64, CVR::LogMessage_Text, "x"), -1);

    // The whole message has 16 characters, but 12 bytes hold 11 and the terminator: 7 for the
    // prefix, 3 of the text and the line feed.
    EXPECT_EQ(formatInto(buffer, 12, CVR::LogMessage_Error, "abcdefgh"), 7 + 8 + 1);
    EXPECT_STREQ(buffer, "Error: abc\n") << "the line feed takes the last place that fits";

    EXPECT_EQ(formatInto(buffer, 12, CVR::LogMessage_Text, "abcdefghijklmnop"), 16);
    EXPECT_STREQ(buffer, "abcdefghijk");

    EXPECT_EQ(formatInto(buffer, 64, CVR::LogMessage_Assert, "%d", 42), 8 + 2 + 1);
    EXPECT_STREQ(buffer, "Assert: 42\n");
}

TEST(RuntimeLog, LongMessagesAreWrittenWholeAlsoAfterTheRuntimeStopped)
{
    // 4096 bytes and more take the heap path; after a stop there is no installed allocator.
    ASSERT_EQ(CVR::Allocator::installed(), nullptr);
    CVR::Log log(CVR::LogMask_All);
    // The prefix and line feed add 8 characters, so these lengths make messages of 4096, 4097,
    // 4103, 4104 and 5008. A character lost at the edge of the buffer would show.
    for (size_t length : {4088u, 4089u, 4095u, 4096u, 5000u})
    {
        const std::string text(length, 'x');
        CaptureStderr();
        CVR::logTo(&log, CVR::LogMessage_Error, "%s", text.c_str());
        EXPECT_EQ(GetCapturedStderr(), "Error: " + text + "\n") << length;
    }
    const std::string plain(4096, 'y');
    CaptureStderr();
    CVR::logTo(&log, CVR::LogMessage_Text, "%s", plain.c_str());
    EXPECT_EQ(GetCapturedStderr(), plain);
}

class LogSubjectTest : public RuntimeTest
{
};

namespace {

struct Received
{
    std::vector<std::string> texts;
    std::vector<CVR::LogMessageType> types;
    void onLog(const char* text, CVR::LogMessageType type)
    {
        // Copies the text into a string, so the later checks do not depend on the sender's buffer.
        texts.push_back(text);
        types.push_back(type);
    }
};

} // namespace

TEST_F(LogSubjectTest, LinesReachSubscribedObserversWithoutPrefixUntilTheScopeIsReleased)
{
    // Declared before the scope, so it outlives the delegate that points to it.
    Received received;
    CVR::ObserverScope<CVR::LogDelegate> scope(
        CVR::LogDelegate::fromMethod<Received, &Received::onLog>(&received));
    CVR::LogSubject::instance()->addObserver(scope.get());

    CaptureStderr();
    CVR::logError("lost %s", "sensor");
    CVR::logText("plain");
    const std::string written = GetCapturedStderr();
    EXPECT_EQ(written, "Error: lost sensor\nplain");
    ASSERT_EQ(received.texts.size(), 2u);
    // The observer gets neither prefix nor line feed and learns the kind of message from the type.
    EXPECT_EQ(received.texts[0], "lost sensor");
    EXPECT_EQ(received.types[0], CVR::LogMessage_Error);
    EXPECT_EQ(received.types[1], CVR::LogMessage_Text);

    scope.releaseScope();
    CaptureStderr();
    CVR::logText("after");
    // Ends the capture; the text itself is not needed.
    GetCapturedStderr();
    EXPECT_EQ(received.texts.size(), 2u);
}

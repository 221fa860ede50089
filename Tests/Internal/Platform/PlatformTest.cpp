#include "Platform/Platform.h"

#include <gtest/gtest.h>

TEST(Platform, CounterIsMonotonicAndCanBeReplaced)
{
    const int64_t first = Platform::queryPerformanceCounter();
    EXPECT_LE(first, Platform::queryPerformanceCounter());
    EXPECT_EQ(Platform::queryPerformanceFrequency(), 1000000000LL);

    Platform::setPerformanceCounterSource([] { return int64_t(42); });
    EXPECT_EQ(Platform::queryPerformanceCounter(), 42);
    Platform::setPerformanceCounterSource(nullptr);
    EXPECT_GE(Platform::queryPerformanceCounter(), first);
}

TEST(Platform, MessageBoxReachesListenerWithoutBlocking)
{
    std::string seenCaption, seenText;
    Platform::setMessageBoxListener([&](const std::string& caption, const std::string& text) {
        seenCaption = caption;
        seenText = text;
    });
    Platform::showMessageBox("text", "caption");
    Platform::setMessageBoxListener(nullptr);
    EXPECT_EQ(seenCaption, "caption");
    EXPECT_EQ(seenText, "text");
}

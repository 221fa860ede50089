#pragma once
// Starts the runtime kernel for a test and stops it afterwards, with the default log and
// allocator as the runtime's entry point installs them.

#include "HeadMountedDisplay/Kernel/Allocator.h"
#include "HeadMountedDisplay/Kernel/Log.h"
#include "HeadMountedDisplay/Kernel/RuntimeSystem.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <mutex>
#include <string>

class RuntimeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CVR::Log::defaultLog()->setMask(CVR::LogMask_All);
        CVR::RuntimeSystem::start(CVR::Log::defaultLog(), CVR::DefaultAllocator::initializeInstance());
    }
    void TearDown() override
    {
        CVR::RuntimeSystem::stop();
        CVR::Log::defaultLog()->setMask(CVR::LogMask_Debug);
    }
};

// Keeps every runtime log line (with its prefix) while it exists, in place of the log installed
// before it.
class CapturedRuntimeLog : public CVR::Log
{
public:
    CapturedRuntimeLog() : CVR::Log(CVR::LogMask_All), previous(CVR::Log::installed()) { CVR::Log::setInstalled(this); }
    ~CapturedRuntimeLog() override { CVR::Log::setInstalled(previous); }

    void logMessage(CVR::LogMessageType type, const char* format, va_list arguments) override
    {
        char line[2048];
        va_list copy;
        va_copy(copy, arguments);
        const int length = CVR::Log::formatMessage(line, sizeof line, type, format, copy);
        va_end(copy);
        if(length < 0)
            return;
        std::lock_guard<std::mutex> guard(lock);
        captured += line;
    }

    std::string text()
    {
        std::lock_guard<std::mutex> guard(lock);
        return captured;
    }
    size_t count(const std::string& part)
    {
        const std::string all = text();
        size_t found = 0;
        for(size_t at = all.find(part); at != std::string::npos; at = all.find(part, at + 1))
            ++found;
        return found;
    }

private:
    CVR::Log* previous;
    std::mutex lock;
    std::string captured;
};

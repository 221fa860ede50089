#pragma once
// Starts the runtime kernel for a test and stops it afterwards, with the default log and
// allocator as the runtime's entry point installs them.

#include "HeadMountedDisplay/Kernel/Allocator.h"
#include "HeadMountedDisplay/Kernel/Log.h"
#include "HeadMountedDisplay/Kernel/RuntimeSystem.h"

#include <gtest/gtest.h>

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

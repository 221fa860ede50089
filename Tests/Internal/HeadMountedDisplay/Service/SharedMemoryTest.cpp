/*
 * Opens named shared memory blocks through the factory and checks which combinations of mode, name
 * and size it accepts, then reads a focus window out of such a block. Blocks outlive the handles
 * to them, so the fixture removes the block called name after each test.
 */
#include "HeadMountedDisplay/Service/SharedMemory.h"
#include "Internal/HeadMountedDisplay/Kernel/RuntimeTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>

using namespace CVR;

namespace
{
class SharedMemoryTest : public RuntimeTest
{
protected:
    void TearDown() override
    {
        // Runs after the test body has released its handles. Without it a block would stay in the
        // system after the process ends.
        shm_unlink(name.c_str());
        RuntimeTest::TearDown();
    }

    Ptr<SharedMemory> open(const char* blockName, uint32_t size, int32_t mode, int32_t access = SharedMemoryReadOnly)
    {
        SharedMemoryParameters parameters;
        parameters.name = blockName;
        parameters.size = size;
        parameters.openMode = mode;
        parameters.access = access;
        return SharedMemoryFactory::instance()->open(parameters);
    }

    // The process id keeps test programs that run at the same time off each other's blocks.
    std::string name = "HmdSharedMemoryTest_" + std::to_string(getpid());
};
} // namespace

TEST_F(SharedMemoryTest, OpensOnlyWhatExistsCreatesOnlyWhatDoesNot)
{
    EXPECT_FALSE(open(name.c_str(), 64, SharedMemoryOpenOnly));
    Ptr<SharedMemory> created = open(name.c_str(), 64, SharedMemoryOpenOrCreate, SharedMemoryReadWrite);
    ASSERT_TRUE(created);
    EXPECT_EQ(created->getSize(), 64u);
    std::memcpy(static_cast<uint8_t*>(created->getData()) + 8, "\x2A\0\0\0", 4);
    EXPECT_FALSE(open(name.c_str(), 64, SharedMemoryCreateOnly));

    // The same name with a leading slash means the same block: the 0x2A written at byte 8 through
    // the first handle is read through this one.
    Ptr<SharedMemory> reader = open(("/" + name).c_str(), 64, SharedMemoryOpenOnly);
    ASSERT_TRUE(reader);
    EXPECT_EQ(static_cast<const uint8_t*>(reader->getData())[8], 0x2A);
    // A block smaller than the size asked for would fault when read past its end: refused.
    EXPECT_FALSE(open(name.c_str(), 4096, SharedMemoryOpenOnly));
}

TEST_F(SharedMemoryTest, NamesAndSizesFromOutsideAreChecked)
{
    struct Case
    {
        const char* name;
        uint32_t size;
    };
    // Each row has one thing wrong. The mode is open-or-create, so neither a missing nor an
    // existing block can be the cause of the refusal.
    const Case refused[] = {{nullptr, 16}, {"", 16},  {"ok", 0}, {"ok", SharedMemoryFactory::maximumSize + 1},
                            {"../etc", 16}, {"a/b", 16}, {"..", 16}, {"sp ace", 16}};
    for(const Case& c : refused)
        EXPECT_FALSE(open(c.name, c.size, SharedMemoryOpenOrCreate)) << (c.name ? c.name : "(null)") << " " << c.size;
    // 21 is the length of the name with its leading slash, which is allowed although a slash
    // further in, as in "a/b", is not.
    EXPECT_TRUE(SharedMemoryFactory::isValidName("/CorvidVR_Sensor_12_0", 21));
}

TEST_F(SharedMemoryTest, TheRenderFocusIsReadOnceTheServiceHasMadeTheRecord)
{
    shm_unlink("/CVRAppFocus");
    Win32::RenderFocusReader* focus = Win32::RenderFocusReader::instance();
    // No record gives 0, and the reader does not settle on that: the same instance finds the
    // record made below.
    EXPECT_EQ(focus->getFocusWindow(), 0u);
    // TearDown removes the block called name, so this hands it the record to clean up.
    name = "CVRAppFocus";
    Ptr<SharedMemory> record = open("CVRAppFocus", 16, SharedMemoryCreateOnly, SharedMemoryReadWrite);
    ASSERT_TRUE(record);
    uint32_t window = 0x1234;
    // The window is the four bytes at offset 8 of the 16-byte record.
    std::memcpy(static_cast<uint8_t*>(record->getData()) + 8, &window, 4);
    EXPECT_EQ(focus->getFocusWindow(), 0x1234u);
}

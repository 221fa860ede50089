// The mipmap chain made on the CPU: each level is the 2 x 2 average of the one above, down to
// 1 x 1 or to the number of levels asked for.

#include "GameEngine/Managers/Subsystems/MipmapChain.h"

#include <gtest/gtest.h>

TEST(MipmapChain, EachLevelAveragesTheBlocksOfTheOneAbove)
{
    struct Case
    {
        uint32_t width, height, cap, levels;
    };
    for (const Case& c : {Case{4, 2, 10, 2}, Case{4, 2, 1, 1}, Case{512, 512, 5, 5}, Case{1, 1, 5, 0}, Case{8, 1, 99, 3}})
    {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + ", cap " + std::to_string(c.cap));
        EXPECT_EQ(mipmapLevelsBelow(c.width, c.height, c.cap), c.levels);
    }

    // A 4 x 2 grey picture: the left block 0 and 100, the right block 200 and 40.
    Ogre::Image top(Ogre::PF_L8, 4, 2);
    const unsigned char values[8] = {0, 100, 200, 40, 100, 0, 40, 200};
    std::copy(values, values + 8, top.getData());
    const Ogre::Image chain = withMipmapChain(top, 10);
    ASSERT_EQ(chain.getNumMipmaps(), 2u);
    const Ogre::PixelBox first = chain.getPixelBox(0, 0);
    EXPECT_TRUE(std::equal(values, values + 8, first.data)) << "the top level is the picture";
    const Ogre::PixelBox second = chain.getPixelBox(0, 1);
    ASSERT_EQ(second.getWidth(), 2u);
    ASSERT_EQ(second.getHeight(), 1u);
    EXPECT_NEAR(second.data[0], 50, 1);
    EXPECT_NEAR(second.data[1], 120, 1);
    const Ogre::PixelBox third = chain.getPixelBox(0, 2);
    ASSERT_EQ(third.getWidth(), 1u);
    EXPECT_NEAR(third.data[0], 85, 1);
}

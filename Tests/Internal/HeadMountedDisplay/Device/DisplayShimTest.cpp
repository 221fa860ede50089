// The display driver shim's callbacks: the display resolution by graphics interface and
// rotation, the window's client area, the driver version check, and the compatibility path.

#include "HeadMountedDisplay/Device/DisplayShim.h"

#include <gtest/gtest.h>

#include <string>

using CVR::Win32::DisplayShim;

namespace
{
// The interface code and the window size reader are static and outlive a case, while the shim is
// new for each one. TearDown therefore puts back only the static state, or a case would start with
// what the one before it left behind.
class DisplayShimTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The first case ends with code 9 stored, which the cases after it would otherwise
        // inherit.
        DisplayShim::setGraphicsInterfaceCode(10);
        DisplayShim::setWindowSizeReader(nullptr);
    }
    DisplayShim shim;
};

// Answers a code that differs from the one set beside it, so the result shows which of the two
// decided.
int32_t answerNine(DisplayShim*) { return 9; }
} // namespace

TEST_F(DisplayShimTest, TheDisplaySizeSwapsForDirect3D9AtNinetyAndTwoHundredSeventyDegrees)
{
    // The block starts with the display number, then the width and the height as they are before
    // any swap.
    const int32_t block[5] = {2, 1080, 1920, 0, 0};
    shim.setFromServiceBlock(block);
    EXPECT_EQ(shim.displayNumber, 2);
    // A new shim answers 1 here, so 0 can only come from the block.
    EXPECT_EQ(shim.useMirroring, 0);

    // Only code 9 swaps, and only at 90 and 270 degrees: 1080 x 1920 becomes 1920 x 1080. Codes 1
    // and 10 give the size unswapped even at those angles, and codes 11 and 0 are refused.
    const struct
    {
        int32_t code;
        int32_t rotation;
        bool answered;
        int32_t width, height;
    } cases[] = {
        {9, 90, true, 1920, 1080},  {9, 270, true, 1920, 1080}, {9, 0, true, 1080, 1920},
        {9, 180, true, 1080, 1920}, {1, 90, true, 1080, 1920},  {10, 270, true, 1080, 1920},
        {11, 0, false, -1, -1},     {0, 90, false, -1, -1},
    };
    for(const auto& c : cases)
    {
        SCOPED_TRACE("code " + std::to_string(c.code) + " rotation " + std::to_string(c.rotation));
        DisplayShim::setGraphicsInterfaceCode(c.code);
        shim.rotation = c.rotation;
        // Starting at -1 shows that a refused call leaves both outputs untouched.
        int32_t width = -1, height = -1;
        EXPECT_EQ(DisplayShim::isInitializingDisplay(&shim, &width, &height), c.answered);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }

    // The driver's interface query, when it set one, decides the code first.
    shim.driverInterfaceQuery = &answerNine;
    // Code 11 alone would be refused. The query's 9 replaces it, swaps the size at 90 degrees and
    // stays stored afterwards.
    DisplayShim::setGraphicsInterfaceCode(11);
    shim.rotation = 90;
    int32_t width = 0, height = 0;
    EXPECT_TRUE(DisplayShim::isInitializingDisplay(&shim, &width, &height));
    EXPECT_EQ(width, 1920);
    EXPECT_EQ(DisplayShim::getGraphicsInterfaceCode(), 9);
}

TEST_F(DisplayShimTest, TheClientAreaSplitsTheFrameWithHalfOnTheLeft)
{
    // In the first row the width differs by 16, so left is 8 and right is 8 + 1280 = 1288. The
    // height differs by 39; 8 of that is the bottom border, so top is 31 and bottom is 31 + 720 =
    // 751. In the second row the width differs by 17, which leaves 9 on the right; the bottom
    // border is 9 as well, and top drops to 30.
    const struct
    {
        int32_t window[2], client[2];
        int32_t right, bottom, top, left;
    } cases[] = {
        {{1296, 759}, {1280, 720}, 1288, 751, 31, 8},  // 8 px frame on each side, 31 px caption
        {{1297, 759}, {1280, 720}, 1288, 750, 30, 8},  // an odd difference: the extra pixel counts on the right
        {{1280, 720}, {1280, 720}, 1280, 720, 0, 0},   // no frame
    };
    for(const auto& c : cases)
    {
        int32_t right = 0, bottom = 0, top = 0, left = 0;
        DisplayShim::clientAreaFromSizes(c.window[0], c.window[1], c.client[0], c.client[1], &right, &bottom, &top,
                                         &left);
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(top, c.top);
        EXPECT_EQ(right, c.right);
        EXPECT_EQ(bottom, c.bottom);
    }

    // Without a window (this runtime never sets one) the callback answers 0 and leaves valid alone.
    int32_t right = -1, bottom = -1, top = -1, left = -1, valid = 0;
    EXPECT_EQ(DisplayShim::getWindowClientArea(&shim, &right, &bottom, &top, &left, &valid), 0);
    EXPECT_EQ(valid, 0);

    // Gives the sizes of the first row above, so the callback must arrive at the same left of 8
    // and bottom of 751.
    DisplayShim::setWindowSizeReader([](void*, int32_t window[2], int32_t client[2]) {
        window[0] = 1296;
        window[1] = 759;
        client[0] = 1280;
        client[1] = 720;
        return true;
    });
    int dummyWindow = 0;
    // The reader ignores the handle, so the address of a local variable is enough to count as a
    // window.
    shim.window = &dummyWindow;
    EXPECT_EQ(DisplayShim::getWindowClientArea(&shim, &right, &bottom, &top, &left, &valid), 1);
    EXPECT_EQ(valid, 1);
    EXPECT_EQ(left, 8);
    EXPECT_EQ(bottom, 751);
}

TEST_F(DisplayShimTest, TheDriverVersionNeedsMajorOneAndMinorTwoOrLater)
{
    // The top byte is the major version and the next one the minor. The major must be exactly 1:
    // 0x02020000 is refused although its minor is 2. The lower 16 bits do not matter.
    const struct
    {
        uint32_t version;
        bool supported;
    } cases[] = {
        {0x01020000u, true}, {0x01020304u, true}, {0x01FF0000u, true},  {0x01010000u, false},
        {0x01000000u, false}, {0x02020000u, false}, {0x00020000u, false}, {0u, false},
    };
    for(const auto& c : cases)
        EXPECT_EQ(DisplayShim::isDriverVersionSupported(c.version), c.supported) << std::hex << c.version;

    char message[96];
    DisplayShim::formatVersionMessage(message, sizeof message);
    EXPECT_STREQ(message, "This app requires the 0.4.4 version of the Corvid Runtime.");
}

TEST_F(DisplayShimTest, CompatibilityModeInstallsNothingAndTheOtherCallbacksReadTheShim)
{
    EXPECT_FALSE(DisplayShim::update(true));

    EXPECT_EQ(DisplayShim::isCreatingBackBuffer(&shim), 1); // 1280 x 800 until the service reports
    // One negative dimension is enough to turn the answer to 0. The height keeps its 800, which
    // the resolution query below still reports.
    shim.nativeWidth = -1;
    EXPECT_EQ(DisplayShim::isCreatingBackBuffer(&shim), 0);
    EXPECT_EQ(DisplayShim::shouldVSync(&shim), 0);
    EXPECT_EQ(DisplayShim::returnTrue(&shim), 1);
    EXPECT_EQ(DisplayShim::reservedCallback(&shim), 0);
    int32_t width = 0, height = 0, rotation = -1;
    EXPECT_EQ(DisplayShim::getDisplayResolution(&shim, &width, &height, &rotation), 1);
    EXPECT_EQ(height, 800);
    EXPECT_EQ(rotation, 0);
    EXPECT_EQ(DisplayShim::getUseMirroring(&shim), 1);

    int window = 0;
    shim.window = &window;
    EXPECT_EQ(DisplayShim::getWindowHandle(&shim), nullptr); // not connected
    EXPECT_EQ(DisplayShim::windowHasFocus(&shim), 0);
    shim.setDisplayConnected(true);
    EXPECT_EQ(DisplayShim::getWindowHandle(&shim), &window);

    // The table points at this shim and holds no copy, so the shim has to outlive it. The query is
    // null because nothing has set one on this shim.
    const CVR::Win32::ShimCallbackTable table = shim.buildCallbackTable();
    EXPECT_EQ(table.version, 1);
    EXPECT_EQ(table.shim, &shim);
    EXPECT_EQ(table.interfaceQuery, nullptr);
    EXPECT_EQ(table.displayResolution, &DisplayShim::getDisplayResolution);
}

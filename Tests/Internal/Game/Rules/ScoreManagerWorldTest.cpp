// The score manager's level rise on the HUD in the scene under Xvfb: the level text shows on the
// message area and its four repeats wait there.

#include "Game/Presentation/HudManager.h"
#include "Game/Rules/ScoreManager.h"
#include "GameEngine/Scene/Prompter.h"

#include "Internal/Game/World/ItemTestSupport.h"

#include <unistd.h>

#include <filesystem>
#include <string>

namespace
{
class ScoreManagerWorldTest : public ItemWorldTest
{
};
} // namespace

TEST_F(ScoreManagerWorldTest, ALevelRiseQueuesItsTextFourTimesOnTheMessageArea)
{
    hud->createMessageArea("Latin", "Glow", HudManager::panelNode, 0.1f, Ogre::ColourValue::White);
    Prompter* message = hud->getMessagePrompter();
    ASSERT_NE(message, nullptr);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("score-world-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    {
        ScoreManager levels(folder.string() + "/");
        levels.resetRun();
        session->storyFlag = true;
        levels.registerHit(3375, false);
        EXPECT_EQ(levels.level, 3u);
        EXPECT_FALSE(message->isIdle());
        EXPECT_EQ(message->getQueue().size(), 4u);
        session->storyFlag = false;
    }
    std::filesystem::remove_all(folder);
}

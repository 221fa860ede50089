// The HUD's hit axis in the scene under Xvfb: a score pop-up's texts on the score and hit
// prompters take the difficulty's factor and saturate.

#include "Game/Presentation/HudManager.h"

#include "Internal/Game/Presentation/HudTestSupport.h"
#include "Internal/Game/World/ItemTestSupport.h"

#include <cstdint>
#include <limits>

namespace
{
class HudManagerWorldTest : public ItemWorldTest
{
};
} // namespace

TEST_F(HudManagerWorldTest, AScorePopupsTextsTakeTheDifficultysFactorAndSaturate)
{
    hud->createHitAxis("Latin", "Glow", HudManager::axisNode, HudManager::axisNode, Ogre::Vector3(0, 2, 3), 0.24f,
                       Ogre::Vector3(3.2f, 1.26f, 3), 0.665f, Ogre::ColourValue::White, false, "Latin");
    ASSERT_NE(hud->getScorePrompter(), nullptr);
    ASSERT_NE(hud->getHitPrompter(2), nullptr);
    score->difficulty = 3; // four times the points
    HudManager::ScorePopup popup;
    popup.score = 7;
    popup.points = 10;
    hud->showScorePopup(popup);
    EXPECT_EQ(HudView::shownText(hud->getScorePrompter()), "28");
    EXPECT_EQ(HudView::shownText(hud->getHitPrompter(2)), "+40");
    popup.score = std::numeric_limits<int64_t>::max() / 2;
    hud->showScorePopup(popup);
    EXPECT_EQ(HudView::shownText(hud->getScorePrompter()), "9223372036854775807");
}

// The menu selector's texts in a scene under Xvfb: a row whose value was just set (a rebound
// control) is lit white and settles back to the colour the other rows' texts rest in.

#include "Game/Presentation/MenuSelector.h"
#include "GameEngine/Foundation/GameClock.h"

#include "Internal/GameEngine/Support/ModelObjectFixture.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
class MenuSelectorWorldTest : public ModelObjectFixture
{
protected:
    void SetUp() override
    {
        ModelObjectFixture::SetUp();
        saved = *clock;
    }
    void TearDown() override
    {
        menu.reset();
        *clock = saved;
        ModelObjectFixture::TearDown();
    }
    GameClock saved;
    std::unique_ptr<MenuSelector> menu;
};
}

TEST_F(MenuSelectorWorldTest, ARowSetAnewSettlesToTheTintOfTheOtherRows)
{
    const Ogre::UTFString a("A"), b("B");
    const std::vector<Ogre::UTFString> captions(3, Ogre::UTFString("ROW"));
    menu = std::make_unique<MenuSelector>(0.4f, "Latin", "Glow", nullptr, Ogre::Vector3(0, 0, 5),
                                          Ogre::ColourValue(1.0f, 0.0f, 0.0f, 1.0f), Ogre::ColourValue(0, 0, 0, 0),
                                          captions, std::vector<Ogre::UTFString>(3), std::vector<std::string>(3),
                                          std::vector<bool>(3, false), 0.6f,
                                          std::vector<std::vector<Ogre::UTFString>>{{a, b}, {a, b}},
                                          std::vector<std::string>(), Ogre::UTFString(), true, false, false, "");
    const Ogre::ColourValue resting = menu->getRowValueColour(1);
    menu->setSelectedIndex(0);
    menu->setSelectedRowValueText(b);
    clock->renderStep = true;
    clock->renderStepSeconds = 0.1f;
    menu->update();
    const Ogre::ColourValue lit = menu->getRowValueColour(0);
    EXPECT_GT(std::abs(lit.r - resting.r) + std::abs(lit.g - resting.g) + std::abs(lit.b - resting.b), 0.1f)
        << "lit when set";
    for (int step = 0; step < 15; ++step)
        menu->update();
    const Ogre::ColourValue settled = menu->getRowValueColour(0);
    EXPECT_NEAR(settled.r, resting.r, 1e-4f);
    EXPECT_NEAR(settled.g, resting.g, 1e-4f);
    EXPECT_NEAR(settled.b, resting.b, 1e-4f);
}

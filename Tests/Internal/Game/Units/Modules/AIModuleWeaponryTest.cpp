// The AI weaponry's firing decision: bosses always fire, reach, the units that shoot only near
// their movement target, one-at-a-time groups, human targets that face away, and what fire and
// hold do to the weapons.

#include "Internal/Game/Units/UnitTestSupport.h"

#include "Game/Units/Core/UnitAgent.h"
#include "Game/Units/Modules/AIModuleMovement.h"
#include "Game/Units/Modules/AIModuleWeaponry.h"
#include "Game/Units/Modules/ModuleMovement.h"
#include "Game/Units/Modules/ModuleWeaponryWeaponsAI.h"
#include "Game/Units/Weapons/Weapon.h"

#include <fstream>
#include <sstream>

namespace
{
class AIModuleWeaponryTest : public UnitWorldTest
{
protected:
    // A hornet whose record has the behaviour type and group attack type.
    std::unique_ptr<UnitAI> hornet(int behaviour, int groupAttack, const Ogre::Vector3& position)
    {
        std::ifstream in(unitFile("Hornet.xml"));
        std::stringstream text;
        text << in.rdbuf();
        std::string file = text.str();
        const auto set = [&file](const std::string& name, int value) {
            const size_t at = file.find(name + "=\"");
            const size_t end = file.find('"', at + name.size() + 2);
            file.replace(at, end - at + 1, name + "=\"" + std::to_string(value) + "\"");
        };
        set("AIBehaviourType", behaviour);
        set("AIGroupAttackBehaviourType", groupAttack);
        const std::string path = write("Hornet" + std::to_string(behaviour) + "_" + std::to_string(groupAttack) + ".xml", file);
        const Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
        return std::make_unique<UnitAI>(adversary, path, &position, &orientation, 12);
    }
    static AIModuleWeaponry* behaviourOf(Unit& unit) { return unit.getWeaponry()->getBehaviour(); }
    static bool decide(Unit& unit, Element* target)
    {
        AIModuleWeaponry* behaviour = behaviourOf(unit);
        behaviour->setTarget(target);
        return behaviour->decide();
    }
};

TEST_F(AIModuleWeaponryTest, TheDecisionTable)
{
    const Ogre::Vector3 ahead(0.0f, 0.0f, 100.0f);
    FiringShip ship(human);
    ship.setDirection(Ogre::Vector3::UNIT_Z); // facing the units ahead
    auto lancer = makeAI(10, "Lancer.xml", Ogre::Vector3(0.0f, 0.0f, 600.0f), human);
    auto far = makeAI(10, "Lancer.xml", Ogre::Vector3(0.0f, 0.0f, 2200.0f), human);
    auto warden = makeAI(7, "Warden.xml", ahead);

    auto plain = hornet(4, 0, ahead);
    EXPECT_FALSE(decide(*plain, nullptr));
    EXPECT_TRUE(decide(*plain, &ship));
    EXPECT_TRUE(decide(*plain, lancer.get()));
    EXPECT_FALSE(decide(*plain, far.get())); // beyond 5 x size + 1000
    EXPECT_TRUE(decide(*warden, far.get())); // bosses skip every check

    // Behaviours 5, 6 and 9 shoot only near their movement target.
    struct Near
    {
        int behaviour;
        float offset;
        bool fires;
    };
    for (const Near& c : {Near{5, 0.0f, true}, Near{5, 80.0f, true}, Near{5, 150.0f, false}, Near{6, 0.0f, true},
                          Near{6, 5.0f, false}, Near{9, 0.0f, true}, Near{9, 5.0f, false}})
    {
        auto unit = hornet(c.behaviour, 0, ahead);
        unit->getMovement()->getBehaviour()->setTargetPoint(ahead + Ogre::Vector3(c.offset, 0.0f, 0.0f),
                                                            Ogre::Vector3::ZERO, false, false);
        EXPECT_EQ(decide(*unit, lancer.get()), c.fires) << "behaviour " << c.behaviour << " at " << c.offset;
    }

    // In a group that attacks one at a time, only the detached member shoots.
    auto member = hornet(4, 3, ahead);
    ASSERT_NE(member->getAgent(), nullptr);
    member->getAgent()->state = 3;
    EXPECT_FALSE(decide(*member, lancer.get()));
    member->getAgent()->state = 4;
    EXPECT_TRUE(decide(*member, lancer.get()));
    auto together = hornet(4, 1, ahead);
    together->getAgent()->state = 3;
    EXPECT_TRUE(decide(*together, lancer.get()));

    // A human target beyond 30 units is shot at only while it faces the unit.
    // (The ship is seen facing the way it remembers: its logic step renews that after a turn.)
    ship.setDirection(-Ogre::Vector3::UNIT_Z);
    EXPECT_TRUE(decide(*plain, &ship));
    ship.refreshReferenceDirection();
    EXPECT_FALSE(decide(*plain, &ship));
    auto close = hornet(4, 0, Ogre::Vector3(0.0f, 0.0f, 20.0f));
    EXPECT_TRUE(decide(*close, &ship));
    auto follower = hornet(6, 0, ahead);
    EXPECT_TRUE(decide(*follower, &ship)); // behaviour 6 skips the facing test
}

TEST_F(AIModuleWeaponryTest, FirePressesReadyGroupsAndHoldStopsThem)
{
    FiringShip ship(human);
    ship.setDirection(Ogre::Vector3::UNIT_Z);
    auto unit = hornet(4, 0, Ogre::Vector3(0.0f, 0.0f, 100.0f));
    auto* weaponry = unit->getWeaponry()->asAI();
    ASSERT_NE(weaponry, nullptr);
    AIModuleWeaponry* behaviour = behaviourOf(*unit);
    const auto reloaded = [this] { advance(2000); };
    behaviour->setTarget(&ship);
    behaviour->update();
    EXPECT_LT(weaponry->getSecondsSinceAnyFire(), 0.01f);
    // Reloaded, it fires again on the next decision while the target stays in reach.
    reloaded();
    behaviour->update();
    EXPECT_LT(weaponry->getSecondsSinceAnyFire(), 0.01f);
    // The target lost: nothing is pressed any more (a gun's shot engages nothing to let go).
    behaviour->setTarget(nullptr);
    reloaded();
    behaviour->update();
    EXPECT_GT(weaponry->getSecondsSinceAnyFire(), 1.9f);
    EXPECT_EQ(weaponry->getFirstEngagedGroup(), -1);
    // Not computer controlled: no decision is taken.
    weaponry->setStructureEnabled(false);
    behaviour->setTarget(&ship);
    reloaded();
    behaviour->update();
    EXPECT_GT(weaponry->getSecondsSinceAnyFire(), 3.9f);
}
}

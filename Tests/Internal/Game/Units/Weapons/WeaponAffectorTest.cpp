// The affector weapon: one affector per firing cannon tied to the owner, engaged while the last
// one grows, ended early by a reset; kinds the manager lacks and affectors the manager takes back.

#include "Internal/Game/Units/Weapons/BeamWeaponTestSupport.h"

#include "Game/Units/Weapons/WeaponAffector.h"
#include "Game/World/Fields/Affector.h"

namespace
{
class WeaponAffectorTest : public BeamWeaponTest
{
protected:
    // Affector kind 0 at power 2 grows for 0.1 s.
    WeaponAffector* makeAffectorWeapon(int affectorType = 0, int cannons = 2, float power = 2.0f)
    {
        std::ostringstream blocks;
        blocks << "<WeaponAffectorData AffectorPower=\"" << power << "\" AffectorType=\"" << affectorType << "\" />";
        std::vector<BeamCannon> muzzles;
        for (int index = 0; index < cannons; ++index)
            muzzles.push_back({0, 0, Ogre::Vector3(index == 0 ? -1.0f : 1.0f, 0.0f, 2.0f), Ogre::Vector3::UNIT_X});
        return makeWeapon<WeaponAffector>(beamWeaponXml(4, muzzles, blocks.str(), 1, 0.5f));
    }
    std::vector<Affector*> activeAffectors()
    {
        std::vector<Affector*> list;
        for (const auto& entry : affectorManager->getPool().getActive())
            list.push_back(dynamic_cast<Affector*>(entry.object));
        return list;
    }
};

TEST_F(WeaponAffectorTest, TwoCannonsMakeTwoAffectorsAndTheSecondIsHeldWhileItGrows)
{
    WeaponAffector* weapon = makeAffectorWeapon();
    ASSERT_NE(weapon, nullptr);
    EXPECT_EQ(weapon->getType(), 4);
    EXPECT_FALSE(weapon->isEngaged());

    EXPECT_TRUE(weapon->triggerPrimary());
    const std::vector<Affector*> made = activeAffectors();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(weapon->getCurrentAffector(), made[1]);
    EXPECT_TRUE(weapon->isEngaged());
    for (size_t index = 0; index < made.size(); ++index)
    {
        SCOPED_TRACE(index);
        EXPECT_EQ(made[index]->getFollowed(), ship.get());
        EXPECT_EQ(made[index]->getRequester(), ship.get());
        EXPECT_EQ(made[index]->getExclusionMode(), 2);
        EXPECT_FLOAT_EQ(made[index]->getStartScale(), 0.1f);
        Ogre::Vector3 position;
        made[index]->getPosition(position);
        const Ogre::Vector3 muzzle = weapon->getMuzzlePosition(static_cast<int>(index));
        EXPECT_LT(position.distance(muzzle), 1e-3f);
        // The affector looks along its cannon, the roll and any dispersion aside.
        Ogre::Quaternion orientation;
        made[index]->getOrientation(orientation);
        EXPECT_LT((orientation * Ogre::Vector3::UNIT_Z - Ogre::Vector3::UNIT_X).length(), 1e-3f);
    }
    // Still pulled: a press does not fire again before the reload.
    EXPECT_FALSE(weapon->triggerPrimary());
    EXPECT_EQ(activeAffectors().size(), 2u);

    // Kind 0 at power 2 grows for 0.1 s: held until then, forgotten from the next step on.
    steps(*weapon, 9);
    EXPECT_TRUE(weapon->isEngaged());
    steps(*weapon, 2);
    EXPECT_FALSE(weapon->isEngaged());
}

TEST_F(WeaponAffectorTest, AResetEndsTheGrowingAffectorWithAShortFade)
{
    WeaponAffector* weapon = makeAffectorWeapon(0, 1, 20.0f);
    weapon->fire();
    Affector* growing = weapon->getCurrentAffector();
    ASSERT_NE(growing, nullptr);
    steps(*weapon, 3);
    ASSERT_TRUE(weapon->isEngaged());

    weapon->reset();
    EXPECT_FALSE(weapon->isEngaged());
    EXPECT_TRUE(growing->isDestroyed());
    EXPECT_EQ(growing->getHolder(), nullptr);

    // A detached affector is no longer the weapon's either.
    weapon->fire();
    ASSERT_TRUE(weapon->isEngaged());
    weapon->getCurrentAffector()->stopFollowing();
    steps(*weapon, 1);
    EXPECT_FALSE(weapon->isEngaged());
}

// Mended: a volley of a kind the affector manager does not build linked a missing affector to
// the owner; now it creates nothing and holds nothing, and the turn still advances.
TEST_F(WeaponAffectorTest, AKindWithoutAffectorCreatesNothing)
{
    for (int kind : {-1, 14, 99})
    {
        SCOPED_TRACE(kind);
        WeaponAffector* weapon = makeAffectorWeapon(kind, 1);
        weapon->fire();
        EXPECT_FALSE(weapon->isEngaged());
        EXPECT_TRUE(activeAffectors().empty());
        EXPECT_FLOAT_EQ(weapon->getSecondsSinceFire(), 0.0f) << "the volley counts as a shot";
    }
}

// Mended: an affector the manager took back (a level's recycling) and handed to another request
// stayed the weapon's current affector, so the weapon's next reset ended someone else's effect.
TEST_F(WeaponAffectorTest, AnAffectorTheManagerTakesBackIsDropped)
{
    WeaponAffector* weapon = makeAffectorWeapon(0, 1, 20.0f);
    weapon->fire();
    Affector* first = weapon->getCurrentAffector();
    ASSERT_NE(first, nullptr);

    affectorManager->recycleAll();
    EXPECT_FALSE(weapon->isEngaged());

    const Ogre::Vector3 place(0.0f, 50.0f, 0.0f);
    const Ogre::Quaternion identity = Ogre::Quaternion::IDENTITY;
    AffectorRequest request;
    request.type = 0;
    request.position = &place;
    request.orientation = &identity;
    request.power = 20.0f;
    Affector* other = affectorManager->createAffector(request);
    ASSERT_EQ(other, first) << "the pool hands the same affector out again";
    weapon->reset();
    EXPECT_FALSE(other->isDestroyed());

    // The weapon going away leaves no holder behind on its affector.
    weapon->fire();
    Affector* held = weapon->getCurrentAffector();
    ASSERT_NE(held, nullptr);
    weapons.clear();
    EXPECT_EQ(held->getHolder(), nullptr);
}

TEST_F(WeaponAffectorTest, SavesItsBlockAfterTheTurretBlocks)
{
    WeaponAffector* weapon = makeAffectorWeapon(3, 2, 7.5f);
    XmlDocument document;
    XmlElement* element = new XmlElement("Weapon");
    document.linkEndChild(element);
    weapon->saveWeaponData(element);
    XmlElement* data = element->firstChildElement("WeaponAffectorData");
    ASSERT_NE(data, nullptr);
    float power = 0.0f;
    int kind = 0;
    data->queryFloatAttribute("AffectorPower", &power);
    data->queryIntAttribute("AffectorType", &kind);
    EXPECT_FLOAT_EQ(power, 7.5f);
    EXPECT_EQ(kind, 3);
    ASSERT_NE(element->firstChildElement("Cannons"), nullptr);
    EXPECT_EQ(element->lastChild()->toElement(), data);
    EXPECT_FLOAT_EQ(weapon->getAffectorPower(), 7.5f);
}
}

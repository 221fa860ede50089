// Values of a unit file's sections that the game cannot run with: each reader keeps the value
// within what works and says so in one log line that names the file and the attribute. An
// element of another name in a weaponry section is passed over without taking a weapon's place.

#include "Internal/Game/Units/Weapons/BeamWeaponTestSupport.h"

#include "Game/Units/Modules/AIModuleMovement.h"
#include "Game/Units/Modules/ModuleMovementAI.h"
#include "Game/Units/Modules/ModuleMovementPropellers.h"
#include "Game/Units/Modules/ModuleWeaponryWeapons.h"
#include "Game/Units/Weapons/WeaponCompoundObject.h"
#include "Internal/GameEngine/Support/CapturedLog.h"

#include <functional>
#include <limits>

namespace
{
// The one-hull unit of the weapon tests with the sections added.
std::string unitWith(const std::string& sections)
{
    std::string xml = beamUnitXml(100.0f);
    return xml.insert(xml.rfind("</COMPOUND>"), sections);
}

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// A weaponry section of one unit launcher (group 2) with the reload time, ammunition and turn
// maximum given as they stand in a file; before names elements placed ahead of the weapon.
std::string launcherSection(const std::string& reload, const std::string& ammunition, const std::string& turns,
                            const std::string& before = "")
{
    const std::string blocks = "<WeaponCompoundObjectData MaximumAmmo=\"" + ammunition +
                               "\" Dispersion=\"0\" ProjectileTimeToLive=\"0\" />"
                               "<WeaponUnitData UnitType=\"17\" DistanceToTravel=\"0\" DamageOnImpact=\"0\" />";
    std::string weapon = beamWeaponXml(7, {BeamCannon{}}, blocks, 3, 0.5f);
    weapon = replaced(weapon, "ReloadTime=\"0.5\"", "ReloadTime=\"" + reload + "\"");
    weapon = replaced(weapon, "FiringTurnMaximum=\"0\"", "FiringTurnMaximum=\"" + turns + "\"");
    return "<WEAPONRYWEAPONSAI Number=\"1\">" + before + weapon + "</WEAPONRYWEAPONSAI>";
}

std::string movementSection(const std::string& acceleration, const std::string& angular)
{
    return "<MOVEMENTAI AIModuleMovementType=\"1\"><AIModuleMovementDirectData Acceleration=\"" + acceleration +
           "\" MinimumSpeed=\"0\" MaximumSpeed=\"60\" ReachDestinationAtFullLinearSpeed=\"0\" />"
           "<AIModuleMovementDirectWithOrientationData AccelerationAngular=\"" + angular +
           "\" MaximumSpeedAngular=\"1\" ReachDestinationAtFullAngularSpeed=\"0\" /></MOVEMENTAI>";
}

std::string propellerSection(const std::string& boostTime)
{
    return "<MOVEMENTPROPELLERS Number=\"1\"><Boost ModuleBoost=\"2\" ModuleBoostTime=\"" + boostTime +
           "\" ModuleBoostReloadTime=\"4\" /><Propeller><ObjectData ModelFileName=\"propeller0.mesh\" />"
           "<ComponentData HullIndexParent=\"0\" LocalDirectionX=\"0\" LocalDirectionY=\"0\" LocalDirectionZ=\"-1\" />"
           "<PropellerData PropellerPowerCoefficient=\"10\" BoostMultiplier=\"1\" RibbonTrailMultiplier=\"0\" />"
           "</Propeller></MOVEMENTPROPELLERS>";
}

class UnitFileValuesTest : public BeamWeaponTest
{
protected:
    static AIModuleMovement* behaviourOf(UnitAI& unit)
    {
        auto* movement = dynamic_cast<ModuleMovementAI*>(unit.getMovement());
        return movement ? movement->getAIBehaviour() : nullptr;
    }
    static Weapon* launcherOf(UnitAI& unit)
    {
        auto* weapons = dynamic_cast<ModuleWeaponryWeapons*>(unit.getWeaponry());
        return weapons && !weapons->getGroups()[2].empty() ? weapons->getWeapon(2, 0) : nullptr;
    }
};

// Mended: a negative "Acceleration" or "AccelerationAngular" made a braking unit speed up without
// end, a negative "ReloadTime" counted as reloaded before the shot, a "MaximumAmmo" below -1
// fired nothing yet lit every ammunition marker, a negative "ModuleBoostTime" never ended the
// boost, and a "FiringTurnMaximum" at the integer limit overflowed when counted.
TEST_F(UnitFileValuesTest, BadValuesAreKeptWithinWhatWorksWithALineNamingTheFile)
{
    struct Row
    {
        const char* attribute;
        std::string sections;
        std::function<float(UnitAI&)> read;
        float expected;
    };
    const auto acceleration = [](UnitAI& unit) {
        AIModuleMovement* behaviour = behaviourOf(unit);
        return behaviour ? behaviour->getAcceleration() : -1.0f;
    };
    const auto angular = [](UnitAI& unit) {
        AIModuleMovement* behaviour = behaviourOf(unit);
        return behaviour ? behaviour->getAccelerationAngular() : -1.0f;
    };
    const auto reload = [](UnitAI& unit) {
        Weapon* weapon = launcherOf(unit);
        return weapon ? weapon->getNominalReloadTime() : -100.0f;
    };
    const auto ammunition = [](UnitAI& unit) {
        auto* weapon = dynamic_cast<WeaponCompoundObject*>(launcherOf(unit));
        return weapon ? static_cast<float>(weapon->getMaximumAmmo()) : -100.0f;
    };
    const auto turns = [](UnitAI& unit) {
        auto* weapon = dynamic_cast<WeaponWithCannons*>(launcherOf(unit));
        return weapon ? static_cast<float>(weapon->getTurnCount()) : -100.0f;
    };
    const auto boostTime = [](UnitAI& unit) {
        auto* propellers = dynamic_cast<ModuleMovementPropellers*>(unit.getMovement());
        return propellers ? propellers->getModuleBoostTime() : -100.0f;
    };
    const std::string largest = std::to_string(std::numeric_limits<int>::max());
    const Row rows[] = {
        {"Acceleration", movementSection("-40", "2"), acceleration, 0.0f},
        {"AccelerationAngular", movementSection("30", "-2"), angular, 0.0f},
        {"ReloadTime", launcherSection("-1", "-1", "0"), reload, 0.0f},
        {"MaximumAmmo", launcherSection("1", "-5", "0"), ammunition, -1.0f},
        {"FiringTurnMaximum", launcherSection("1", "-1", largest), turns,
         static_cast<float>(WeaponWithCannons::maximumTurn) + 1.0f},
        {"ModuleBoostTime", propellerSection("-3"), boostTime, 0.0f},
    };
    const Ogre::Quaternion identity = Ogre::Quaternion::IDENTITY;
    int index = 0;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.attribute);
        CapturedLog log;
        const std::string path = write("Values" + std::to_string(index++) + ".xml", unitWith(row.sections));
        UnitAI unit(adversary, path, &Ogre::Vector3::ZERO, &identity, 17);
        ASSERT_TRUE(unit.isBuilt());
        EXPECT_FLOAT_EQ(row.read(unit), row.expected);
        EXPECT_EQ(log.count("File \"" + path + "\": attribute \"" + row.attribute + "\""), 1) << log.text();
    }
}

// Mended: every child element of a weaponry section counted as a weapon, so an element of another
// name took the place of the weapon after it.
TEST_F(UnitFileValuesTest, AnElementThatIsNoWeaponDoesNotTakeAWeaponsPlace)
{
    CapturedLog log;
    const std::string path = write("Stranger.xml", unitWith(launcherSection("1", "-1", "0", "<Note Text=\"bays\" />")));
    const Ogre::Quaternion identity = Ogre::Quaternion::IDENTITY;
    UnitAI unit(adversary, path, &Ogre::Vector3::ZERO, &identity, 17);
    auto* weapons = dynamic_cast<ModuleWeaponryWeapons*>(unit.getWeaponry());
    ASSERT_NE(weapons, nullptr);
    EXPECT_EQ(weapons->getWeaponCount(), 1);
    EXPECT_NE(launcherOf(unit), nullptr);
    EXPECT_EQ(log.count("File \"" + path + "\": \"WEAPONRYWEAPONSAI\" holds elements other than \"Weapon\""), 1)
        << log.text();
}
}

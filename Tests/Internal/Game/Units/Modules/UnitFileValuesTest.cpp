// Values of a unit file's sections that the game cannot run with: each reader keeps the value
// within what works and says so in one log line that names the file and the attribute. An
// element of another name in a weaponry section is passed over without taking a weapon's place.
// Counts that differ from the entries of their lists, a main hull without life, a renamed root
// and types that name nothing are said with the file when the file is read.

#include "Internal/Game/Units/Weapons/BeamWeaponTestSupport.h"

#include "Game/Units/Modules/AIModuleMovement.h"
#include "Game/Units/Modules/ModuleMovementAI.h"
#include "Game/Units/Modules/ModuleMovementPropellers.h"
#include "Game/Units/Modules/ModuleHealers.h"
#include "Game/Units/Modules/ModuleReactors.h"
#include "Game/Units/Modules/ModuleWeaponryWeapons.h"
#include "Game/Units/Weapons/WeaponProjectile.h"
#include "Game/Units/Weapons/WeaponUnit.h"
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

std::string propellerSection(const std::string& boostTime, const std::string& reload = "4",
                             const std::string& number = "1")
{
    return "<MOVEMENTPROPELLERS Number=\"" + number + "\"><Boost ModuleBoost=\"2\" ModuleBoostTime=\"" + boostTime +
           "\" ModuleBoostReloadTime=\"" + reload + "\" /><Propeller><ObjectData ModelFileName=\"propeller0.mesh\" />"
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
    const auto boostReload = [](UnitAI& unit) {
        auto* propellers = dynamic_cast<ModuleMovementPropellers*>(unit.getMovement());
        return propellers ? propellers->getBoostReloadTime() : -100.0f;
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
        {"ModuleBoostReloadTime", propellerSection("2", "-1"), boostReload, 0.0f},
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

// One reactor or healer as the part sections hold them, under a section of that count.
std::string partSection(const std::string& section, const std::string& part, const std::string& data,
                        const std::string& number)
{
    return "<" + section + " Number=\"" + number + "\"><" + part +
           "><ObjectData ModelFileName=\"reactor0.mesh\" /><AliveObjectData ObjectMaximumLife=\"0\" />"
           "<ComponentData HullIndexParent=\"0\" />" + data + "</" + part + "></" + section + ">";
}

// Mended: a count that differed from the entries of its list was taken in silence (a section of
// "Number" 0 or -1 dropped its parts, one of 2147483647 read what it held, a cannon count of -1
// left a weapon without muzzles); a main hull of no maximum life made the unit dead and
// unhittable from the start (a boss that cannot be fought); a renamed root passed unsaid.
TEST_F(UnitFileValuesTest, CountsLifeAndRootThatDoNotFitAreSaidWithTheFile)
{
    struct Row
    {
        const char* what;
        std::string file;
        std::function<int(UnitAI&)> read;
        int expected;
        std::string logged;
    };
    const auto reactors = [](UnitAI& unit) { return unit.getReactors() ? unit.getReactors()->getPartCount() : 0; };
    const auto healers = [](UnitAI& unit) { return unit.getHealers() ? unit.getHealers()->getPartCount() : 0; };
    const auto propellers = [](UnitAI& unit) {
        auto* module = dynamic_cast<ModuleMovementPropellers*>(unit.getMovement());
        return module ? static_cast<int>(module->getPropellers().size()) : 0;
    };
    const auto weapons = [](UnitAI& unit) {
        auto* module = dynamic_cast<ModuleWeaponryWeapons*>(unit.getWeaponry());
        return module ? module->getWeaponCount() : -1;
    };
    const auto cannons = [](UnitAI& unit) {
        auto* weapon = dynamic_cast<WeaponWithCannons*>(launcherOf(unit));
        return weapon ? weapon->getCannonCount() : -1;
    };
    const auto records = [](UnitAI& unit) { return static_cast<int>(unit.getBehaviours().size()); };
    const auto life = [](UnitAI& unit) { return static_cast<int>(unit.getLife()); };
    const auto hulls = [](UnitAI& unit) { return unit.getHullCount(); };
    const std::string largest = std::to_string(std::numeric_limits<int>::max());
    const std::string reactor = "<ReactorData ReactorEnergy=\"300000000\" />";
    const std::string healer = "<HealerData VisualElements=\"3\" />";
    const std::string record = "<BehaviourUnitAIData AIBehaviourType=\"9\" />";
    const std::string launcher = launcherSection("1", "-1", "0");
    const Row rows[] = {
        {"reactors past their count", unitWith(partSection("REACTORS", "Reactor", reactor, "9")), reactors, 1,
         "\"REACTORS\" names 9 parts but holds 1; 1 are read"},
        {"healers of a negative count", unitWith(partSection("HEALERS", "Healer", healer, "-1")), healers, 0,
         "\"HEALERS\" names -1 entries but holds 1 elements; no module is built for it"},
        {"propellers of count 0", unitWith(propellerSection("2", "4", "0")), propellers, 0,
         "\"MOVEMENTPROPELLERS\" names 0 entries but holds 2 elements; no module is built for it"},
        {"propellers at the integer limit", unitWith(propellerSection("2", "4", largest)), propellers, 1,
         "\"MOVEMENTPROPELLERS\" names " + largest + " propellers but holds 1; 1 are read"},
        {"weapons past their count",
         unitWith(replaced(launcher, "<WEAPONRYWEAPONSAI Number=\"1\">", "<WEAPONRYWEAPONSAI Number=\"3\">")), weapons,
         1, "\"WEAPONRYWEAPONSAI\" names 3 weapons but holds 1; 1 are read"},
        {"cannons of a negative count", unitWith(replaced(launcher, "<Cannons Number=\"1\"", "<Cannons Number=\"-1\"")),
         cannons, 0, "\"Cannons\" names -1 cannons but holds 1; 0 are read"},
        {"behaviour records past their count", unitWith("<AIUNIT Number=\"4\">" + record + "</AIUNIT>"), records, 1,
         "\"AIUNIT\" names 4 behaviour records but holds 1; 1 are read"},
        {"hulls of a negative count", replaced(beamUnitXml(100.0f), "<HULL Number=\"1\">", "<HULL Number=\"-1\">"),
         hulls, 0, "Structure \"HULL\" names -1 children but holds 1; 0 are read"},
        {"a main hull without life", beamUnitXml(0.0f), life, 0,
         "the main hull's \"ObjectMaximumLife\" 0.000000 gives the unit no life: it is dead from the start"},
        {"a renamed root", replaced(replaced(beamUnitXml(100.0f), "<COMPOUND>", "<UNIT>"), "</COMPOUND>", "</UNIT>"),
         hulls, 1, "the unit file's root is \"UNIT\", not \"COMPOUND\"; it is read as a unit"},
    };
    const Ogre::Quaternion identity = Ogre::Quaternion::IDENTITY;
    int index = 0;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        CapturedLog log;
        const std::string path = write("Counts" + std::to_string(index++) + ".xml", row.file);
        UnitAI unit(adversary, path, &Ogre::Vector3::ZERO, &identity, 17);
        EXPECT_EQ(row.read(unit), row.expected);
        EXPECT_EQ(log.count("File \"" + path + "\": " + row.logged), 1) << log.text();
    }
}

// Mended: a projectile type or a launched unit type that names nothing was said only when the
// weapon first fired, if ever, and never with the file; the weapon is still built and launches
// nothing of it.
TEST_F(UnitFileValuesTest, TypesThatNameNothingAreSaidWhenTheFileIsRead)
{
    struct Row
    {
        const char* what;
        std::string weapon;
        std::string logged;
    };
    const auto projectileWeapon = [](int type, const std::string& blocks) {
        return "<WEAPONRYWEAPONSAI Number=\"1\">" +
               beamWeaponXml(type, {BeamCannon{}},
                             "<WeaponCompoundObjectData MaximumAmmo=\"-1\" Dispersion=\"0\" ProjectileTimeToLive=\"0\" />" +
                                 blocks,
                             3, 0.5f) +
               "</WEAPONRYWEAPONSAI>";
    };
    const std::string launcher = launcherSection("1", "-1", "0");
    const Row rows[] = {
        {"a projectile type of 9999",
         projectileWeapon(0, "<WeaponProjectileData ProjectilePower=\"10\" ProjectileType=\"9999\" />"),
         "\"ProjectileType\" 9999 names no projectile type; the weapon launches nothing of it"},
        {"a loaded projectile type of 9999",
         projectileWeapon(3, "<WeaponProjectileData ProjectilePower=\"10\" ProjectileType=\"1\" />"
                             "<WeaponProjectileLoadedData ProjectileLoadedType=\"9999\" ProjectileLoadTime=\"1\" />"),
         "\"ProjectileLoadedType\" 9999 names no projectile type; the weapon launches nothing of it"},
        {"a launched unit of type -1", replaced(launcher, "UnitType=\"17\"", "UnitType=\"-1\""),
         "\"UnitType\" -1 is the players' ships, which no weapon launches; the weapon launches nothing"},
        {"a launched unit type outside the table", replaced(launcher, "UnitType=\"17\"", "UnitType=\"4242\""),
         "\"UnitType\" 4242 is not in the unit-type table; the weapon launches nothing"},
    };
    const Ogre::Quaternion identity = Ogre::Quaternion::IDENTITY;
    int index = 0;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        CapturedLog log;
        const std::string path = write("Types" + std::to_string(index++) + ".xml", unitWith(row.weapon));
        UnitAI unit(adversary, path, &Ogre::Vector3::ZERO, &identity, 17);
        auto* weapons = dynamic_cast<ModuleWeaponryWeapons*>(unit.getWeaponry());
        ASSERT_NE(weapons, nullptr);
        EXPECT_EQ(weapons->getWeaponCount(), 1);
        EXPECT_EQ(log.count("File \"" + path + "\": " + row.logged), 1) << log.text();
    }
}
}

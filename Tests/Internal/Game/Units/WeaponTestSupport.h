/*
 * Turns weapon descriptions held in plain structs into XML and builds real units and weapons from
 * it. A test fills in WeaponLayout values, weaponXml and unitXml write them out as text, and the
 * fixture either loads that text from a file as a whole unit or parses it directly for a single
 * ProbeWeapon. The fixture owns the units it builds and the parsed documents, while a probe weapon
 * belongs to whoever asked for it. Triggers can be driven through ScriptedWeaponController and
 * their effects read from the probe's counters. Teardown destroys the units while the managers and
 * the world still exist.
 */
#pragma once
// What the weapon and weaponry tests share: unit files written on the fly with a weaponry section
// of chosen weapons, the projectile and affector managers beside the unit world, and a
// controller whose weapon actions the test sets.

#include "Internal/Game/Units/UnitTestSupport.h"

#include "Game/Units/Modules/ModuleWeaponryWeapons.h"
#include "Game/Units/Weapons/Weapon.h"
#include "Game/Units/Weapons/WeaponWithCannons.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "Game/World/Fields/AffectorManager.h"
#include "Game/World/Projectiles/ProjectileManager.h"
#include "GameEngine/Managers/Subsystems/Input/Controller.h"

#include <sstream>

namespace
{
// One cannon as weaponXml writes it. The defaults give a turn window from 0 to 0, a position at
// the weapon's origin and a direction along positive Z.
struct CannonLayout
{
    int start = 0;
    int end = 0;
    Ogre::Vector3 position = Ogre::Vector3::ZERO;
    Ogre::Vector3 direction = Ogre::Vector3::UNIT_Z;
    float roll = 0.0f;
};

// The defaults describe a complete weapon, so a test sets only the fields it is about. The values
// reach the game code as XML attributes and are not checked here.
struct WeaponLayout
{
    int type = 0;
    int priority = 0;
    int behaviour = 2;
    float reload = 0.1f;
    int hasLock = 0;
    int affectorType = -1;
    // When false, the whole WeaponData element is left out, and priority, behaviour, reload,
    // hasLock and affectorType are then ignored.
    bool weaponData = true;
    // One default cannon. An empty list is allowed and writes a Cannons element with a count of 0.
    std::vector<CannonLayout> cannons = {CannonLayout{}};
    int turnMaximum = 0;
    float turretAngle = 0.0f; // degrees
    float acceleration = 0.0f;
    float speed = 0.0f;
    int maximumAmmo = -1;
    float dispersion = 0.0f;
    int projectileType = 1;
    Ogre::Vector3 launchVelocity = Ogre::Vector3::ZERO;
    // Number of markers to write. With 0 the marker section is left out altogether.
    int markers = 0;
    int mobilityType = -1; // with one mobile object at the weapon's centre
    Ogre::Vector3 position = Ogre::Vector3(0.0f, 0.0f, 1.0f);
};

// Writes the three attributes of a vector, so the name Position with (0, 0, 1) gives PositionX="0"
// PositionY="0" PositionZ="1". There is no space at either end, so the caller has to supply the
// separators.
inline std::string vectorAttributes(const std::string& name, const Ogre::Vector3& v)
{
    std::ostringstream out;
    out << name << "X=\"" << v.x << "\" " << name << "Y=\"" << v.y << "\" " << name << "Z=\"" << v.z << "\"";
    return out.str();
}

inline std::string weaponXml(const WeaponLayout& layout)
{
    std::ostringstream out;
    out << "<Weapon WeaponType=\"" << layout.type << "\">\n"
        << "<ObjectData ModelFileName=\"cannon0.mesh\" ScaleX=\"1\" ScaleY=\"1\" ScaleZ=\"1\" "
        << vectorAttributes("Position", layout.position)
        << " OrientationW=\"1\" OrientationX=\"0\" OrientationY=\"0\" OrientationZ=\"0\" />\n"
        << "<AliveObjectData ObjectMaximumLife=\"40\" ObjectArmor=\"0\" />\n"
        << "<ComponentData HullIndexParent=\"0\" LocalDirectionX=\"0\" LocalDirectionY=\"0\" LocalDirectionZ=\"1\" />\n";
    if (layout.markers > 0)
    {
        out << "<MarkersSets Number=\"1\"><MarkersSet><Markers Number=\"" << layout.markers << "\">\n";
        // Markers stand 0.2 apart along X, so three of them lie at 0, 0.2 and 0.4, which lets a
        // test tell them apart by position.
        for (int i = 0; i < layout.markers; ++i)
            out << "<MarkerData ModelFileName=\"projectilelight.mesh\" LocalPositionX=\"" << 0.2f * static_cast<float>(i)
                << "\" LocalPositionY=\"0.4\" LocalPositionZ=\"0\" />\n";
        out << "</Markers></MarkersSet></MarkersSets>\n";
    }
    if (layout.mobilityType != -1)
        out << "<MobileObjects Number=\"1\" MobilityType=\"" << layout.mobilityType
            << "\"><MobileObject ModelFileName=\"cannon0.mesh\" LocalPositionX=\"0\" LocalPositionY=\"0.2\" "
               "LocalPositionZ=\"0\" /></MobileObjects>\n";
    if (layout.weaponData)
        out << "<WeaponData WeaponPriority=\"" << layout.priority << "\" WeaponBehaviour=\"" << layout.behaviour
            << "\" ReloadTime=\"" << layout.reload << "\" HasLock=\"" << layout.hasLock << "\" AffectorType=\""
            << layout.affectorType << "\" AffectorScaleFactor=\"1\" AffectorPowerFactor=\"1\" "
            << vectorAttributes("AffectorPosition", Ogre::Vector3(0.0f, 0.0f, 2.0f)) << " />\n";
    out << "<WeaponWithCannonsData MaximumTurretAngle=\"" << layout.turretAngle << "\" AccelerationAngular=\""
        << layout.acceleration << "\" MaximumSpeedAngular=\"" << layout.speed << "\" />\n";
    // The count comes from the list itself, so it cannot disagree with the cannon elements that
    // follow.
    out << "<Cannons Number=\"" << layout.cannons.size() << "\" FiringTurnMaximum=\"" << layout.turnMaximum << "\">\n";
    for (const CannonLayout& cannon : layout.cannons)
        out << "<WeaponCannon><WeaponCannonData FiringTurnStart=\"" << cannon.start << "\" FiringTurnEnd=\""
            << cannon.end << "\" Roll=\"" << cannon.roll << "\" " << vectorAttributes("FiringPosition", cannon.position)
            << " " << vectorAttributes("FiringDirection", cannon.direction) << " /></WeaponCannon>\n";
    out << "</Cannons>\n"
        << "<WeaponCompoundObjectData MaximumAmmo=\"" << layout.maximumAmmo << "\" Dispersion=\"" << layout.dispersion
        << "\" " << vectorAttributes("ProjectileInitialLinearVelocity", layout.launchVelocity) << " />\n"
        << "<WeaponProjectileData ProjectilePower=\"100\" ProjectileType=\"" << layout.projectileType << "\" />\n"
        << "</Weapon>\n";
    return out.str();
}

// A unit of one hull carrying the weapons in the section ("WEAPONRYWEAPONSHUMAN" or
// "WEAPONRYWEAPONSAI"); prompter adds a prompter on the hull.
inline std::string unitXml(const std::string& section, const std::vector<WeaponLayout>& weapons, bool prompter = false)
{
    std::ostringstream out;
    out << "<?xml version=\"1.0\" ?>\n<COMPOUND>\n"
        << "<GENERAL LinearVelocityLossPerSecond=\"0.6\" AngularVelocityLossPerSecond=\"3\" InitialScaleX=\"1\" "
           "InitialScaleY=\"1\" InitialScaleZ=\"1\" />\n";
    if (prompter)
        out << "<PROMPTER HullIndex=\"0\" LocalPositionX=\"0\" LocalPositionY=\"1\" LocalPositionZ=\"0\" "
               "FontName=\"Latin\" CharacterHeight=\"0.3\" IsUsedAsBillboard=\"1\" />\n";
    // The single hull has parent index -1 and is the first in the list, so the parent index 0
    // written for each weapon refers to it.
    out << "<HULL Number=\"1\"><Hull HullType=\"0\">\n"
        << "<ObjectData ModelFileName=\"drone0.mesh\" ScaleX=\"1\" ScaleY=\"1\" ScaleZ=\"1\" PositionX=\"0\" "
           "PositionY=\"0\" PositionZ=\"0\" OrientationW=\"1\" OrientationX=\"0\" OrientationY=\"0\" "
           "OrientationZ=\"0\" />\n"
        << "<PhysicalObjectData CollisionModelFileName=\"SPHEROID\" ObjectMaterial=\"1\" ObjectMass=\"1\" />\n"
        << "<AliveObjectData ObjectMaximumLife=\"100\" ObjectArmor=\"0\" />\n"
        << "<ComponentData HullIndexParent=\"-1\" />\n"
        << "</Hull></HULL>\n";
    // The section name serves as the element name and decides which kind of weaponry the file
    // describes. With no weapons the section is still written, with a count of 0, which is how the
    // probe owners are made.
    out << "<" << section << " Number=\"" << weapons.size() << "\">\n";
    for (const WeaponLayout& weapon : weapons)
        out << weaponXml(weapon);
    out << "</" << section << ">\n</COMPOUND>\n";
    return out.str();
}

// A controller whose weapon actions the test sets for the next pass.
class ScriptedWeaponController : public IdleController
{
public:
    // Queries only read the flags and do not use them up. A press is therefore reported on each
    // pass until the test changes it or calls clear.
    bool wasPressed(int k) override { return at(pressed, k); }
    bool wasReleased(int k) override { return at(released, k); }
    bool isHeld(int k) override { return at(held, k); }
    // Reports a fixed half second for a held action and zero otherwise, independent of any clock.
    float getHeldGameTime(int k) override { return at(held, k) ? 0.5f : 0.0f; }
    void clear()
    {
        // The chained assignment copies one all-false array into the three sets.
        pressed = held = released = std::array<bool, 5>{};
    }

    std::array<bool, 5> pressed = {};
    std::array<bool, 5> held = {};
    std::array<bool, 5> released = {};

private:
    // The range test comes first, so an action number outside 0 to 4 answers false and never
    // reaches the array.
    static bool at(const std::array<bool, 5>& flags, int k) { return k >= 0 && k < 5 && flags[static_cast<size_t>(k)]; }
};

// A weapon with cannons that counts its hooks and shots instead of firing.
class ProbeWeapon : public WeaponWithCannons
{
public:
    using WeaponWithCannons::WeaponWithCannons;
    // The test decides this answer through the engaged flag, with no need to set up a real
    // engagement.
    bool isEngaged() override { return engaged; }
    void playLaunchSound(const Ogre::Vector3&) override {}
    // The entries the weaponry called, in order: P, S, H and I.
    bool triggerPrimary() override { entries += 'P'; return WeaponWithCannons::triggerPrimary(); }
    // Each trigger override notes its letter and then runs the real trigger, so the normal
    // decisions are still made. A primary call followed by a held one leaves PH in entries.
    bool triggerSecondary() override { entries += 'S'; return WeaponWithCannons::triggerSecondary(); }
    bool triggerHeld() override { entries += 'H'; return WeaponWithCannons::triggerHeld(); }
    bool triggerIdle() override { entries += 'I'; return WeaponWithCannons::triggerIdle(); }
    void onPull() override { ++pulls; }
    void onRelease() override { ++releases; }
    // Does not call the base class, so a shot is counted but nothing is launched.
    void fire() override { ++fires; }
    void resetState() override { ++resets; }
    int pulls = 0;
    int releases = 0;
    int fires = 0;
    int resets = 0;
    bool engaged = false;
    std::string entries;
};

// Adds projectiles, affectors and armed units to the unit world. Tests build complete units with
// makeArmed, or lone weapons with probe and newProbe.
class WeaponWorldTest : public UnitWorldTest
{
protected:
    void SetUp() override
    {
        UnitWorldTest::SetUp();
        // The base SetUp must come first, as it prepares the world these two managers join. The
        // singletons can be read only once the shells exist.
        createShells<AffectorManager, ProjectileManager>();
        projectiles = Singleton<ProjectileManager>::instance;
        affectors = Singleton<AffectorManager>::instance;
        // Gives each test the same starting score, so weaponry that depends on these values does
        // not vary between tests.
        score->extendedWeaponry = 0;
        score->level = 0;
    }
    void TearDown() override
    {
        // Units go first, so their destructors run while the managers and the world are still
        // there. The managers are emptied next, and the base fixture comes last.
        for (auto& unit : built)
            unit.reset();
        projectiles->clear();
        affectors->clear();
        UnitWorldTest::TearDown();
    }

    // A unit of the player (human: a ship; AI: a unit of the adversary) carrying the weapons.
    Unit* makeArmed(const std::vector<WeaponLayout>& weapons, bool humanOwner = true,
                    const Ogre::Vector3& position = Ogre::Vector3::ZERO, bool prompter = false)
    {
        // The number of units built so far makes the file name unique: Armed0.xml, then
        // Armed1.xml. The section is chosen by the same flag as the unit class below, and the two
        // have to match.
        const std::string path = write("Armed" + std::to_string(built.size()) + ".xml",
                                       unitXml(humanOwner ? "WEAPONRYWEAPONSHUMAN" : "WEAPONRYWEAPONSAI", weapons, prompter));
        const Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
        if (humanOwner)
            built.push_back(std::make_unique<UnitHuman>(human, path, &position, &orientation));
        else
            built.push_back(std::make_unique<UnitAI>(adversary, path, &position, &orientation, 17));
        // The fixture keeps ownership and the pointer is good until TearDown. Growing the vector
        // moves only the owning pointers, so units returned earlier stay where they are.
        return built.back().get();
    }
    static ModuleWeaponryWeapons* weaponsOf(Unit* unit)
    {
        // Gives null for a null unit and for one whose weaponry is of another kind, so callers can
        // check a single result.
        return unit ? dynamic_cast<ModuleWeaponryWeapons*>(unit->getWeaponry()) : nullptr;
    }
    // Returns null when the unit has no such weaponry or the group is empty. The group number
    // itself must be a valid index.
    static Weapon* firstWeapon(Unit* unit, int group = 0)
    {
        ModuleWeaponryWeapons* weapons = weaponsOf(unit);
        return weapons && !weapons->getGroups()[static_cast<size_t>(group)].empty()
                   ? weapons->getGroups()[static_cast<size_t>(group)].front()
                   : nullptr;
    }
    // An enemy drone of the unit manager at the point.
    UnitAI* placeEnemy(const Ogre::Vector3& position)
    {
        // Created through the unit manager, which keeps the unit. It is not in built and goes when
        // the base TearDown clears the manager.
        return units->createUnit(17, adversary, position, Ogre::Quaternion::IDENTITY, 1.0f, false);
    }
    // A probe weapon built for owner, not attached to any module.
    ProbeWeapon* newProbe(const WeaponLayout& layout, Unit* owner)
    {
        // The document is stored in the fixture so that the element handed to the weapon outlives
        // this call. The weapon is returned as a raw pointer that the caller must take over or
        // pass on.
        documents.push_back(std::make_unique<XmlDocument>());
        documents.back()->parse(weaponXml(layout).c_str());
        auto* weapon = new ProbeWeapon(documents.back()->firstChildElement("Weapon"), owner);
        weapon->reset();
        return weapon;
    }
    // A probe weapon on a ship of its own (human) or a unit of the adversary, attached to its hull.
    std::unique_ptr<ProbeWeapon> probe(const WeaponLayout& layout, bool humanOwner = true)
    {
        // Probes of the same kind share one owner. Asking for human, human, then AI builds two
        // units, and the earlier probes keep a valid owner because built still holds the first.
        if (!probeOwner || probeOwnerIsHuman != humanOwner)
        {
            probeOwner = makeArmed({}, humanOwner);
            probeOwnerIsHuman = humanOwner;
        }
        documents.push_back(std::make_unique<XmlDocument>());
        documents.back()->parse(weaponXml(layout).c_str());
        auto weapon = std::make_unique<ProbeWeapon>(documents.back()->firstChildElement("Weapon"), probeOwner);
        weapon->reset();
        return weapon;
    }
    // Counts the projectiles now active in the manager's pool, so a test can compare the number
    // before and after a shot.
    size_t activeProjectiles() const { return projectiles->getPool().getActive().size(); }

    ProjectileManager* projectiles = nullptr;
    AffectorManager* affectors = nullptr;
    std::vector<std::unique_ptr<Unit>> built;
    // Not owned here: it points into built and is null until the first call of probe.
    Unit* probeOwner = nullptr;
    bool probeOwnerIsHuman = true;
    // Keeps each parsed document until the fixture itself is destroyed, after TearDown.
    std::vector<std::unique_ptr<XmlDocument>> documents;
};
}

// libFuzzer target for the weaponry sections of unit files: any bytes, read as a unit
// file, must build a ship and a computer unit (or units without parts) whose weapons can be
// stepped, fired through every group, written back, reset and deleted without crashing the game.
// The seeds are the shipped unit files.

#include "WorldFuzzSupport.h"

#include "Game/Rules/ScoreManager.h"
#include "Game/Units/Core/UnitAI.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/Units/Modules/ModuleWeaponryWeaponsAI.h"
#include "Game/Units/Modules/ModuleWeaponryWeaponsHuman.h"
#include "Game/Units/Players/Player.h"
#include "Game/Units/Weapons/Weapon.h"
#include "Game/World/Fields/AffectorManager.h"
#include "Game/World/Projectiles/ProjectileManager.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"

#include <OgreQuaternion.h>
#include <OgreVector.h>

namespace
{
class FuzzPlayer : public Player
{
public:
    FuzzPlayer(int index, int team, int adversary) : Player("FuzzPlayer", index, team, adversary) {}
    void addUnit(Unit*, UnitAgent*) override {}
};

// Every trigger entry of every weapon, then the logic and frame steps, written back.
void exercise(Unit& unit)
{
    ModuleWeaponry* weaponry = unit.getWeaponry();
    if (auto* weapons = dynamic_cast<ModuleWeaponryWeapons*>(weaponry))
    {
        weapons->forEachWeapon([](Weapon* weapon) {
            weapon->triggerPress();
            weapon->triggerSecondary();
            weapon->triggerHeld();
            weapon->triggerIdle();
            weapon->refresh();
        });
        weapons->getMaxCannonCount();
        weapons->getChargeProgress(0);
        weapons->getMaxRange();
        weapons->getLaunchVelocity();
    }
    if (ModuleWeaponryWeaponsAI* ai = weaponry ? weaponry->asAI() : nullptr)
        for (int group = 0; group < 5; ++group)
        {
            ai->pressGroup(group);
            ai->releaseGroup(group);
        }
    WorldFuzz::steps(&unit, 3);
    XmlDocument written;
    XmlElement* root = new XmlElement("COMPOUND");
    written.linkEndChild(root);
    unit.saveData(root);
    unit.reset(unit.getOwner(), nullptr, nullptr);
    WorldFuzz::steps(&unit, 2);
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    WorldFuzz::start();
    Singleton<ScoreManager>::create();
    Singleton<UnitManager>::create();
    Singleton<AffectorManager>::create();
    Singleton<ProjectileManager>::create();
    Singleton<ScoreManager>::instance->extendedWeaponry = 2;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzPlayer human(0, 0, 0);
    static FuzzPlayer adversary(1, 1, 1);
    const std::string path = WorldFuzz::writeInput(data, size, "Unit.xml");
    const Ogre::Vector3 place(0.0f, 0.0f, 0.0f);
    const Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
    {
        UnitHuman ship(&human, path, &place, &orientation);
        exercise(ship);
        UnitAI unit(&adversary, path, &place, &orientation, 17);
        exercise(unit);
    }
    Singleton<ProjectileManager>::instance->recycleAll();
    Singleton<AffectorManager>::instance->recycleAll();
    WorldFuzz::settle();
    return 0;
}

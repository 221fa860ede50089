#include "Game/States/Sandbox/ToolkitScene.h"

#include "Game/States/Sandbox/ArsenalTargets.h"
#include "Game/States/Sandbox/FlightScene.h"
#include "Game/States/Sandbox/SandboxKeys.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/Units/Modules/ModuleWeaponryWeapons.h"
#include "Game/Units/Modules/ModuleWeaponryWeaponsHuman.h"
#include "Game/Units/Weapons/Weapon.h"
#include "Game/Units/Weapons/WeaponFactory.h"
#include "Game/World/Elements/ElementPool.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlFile.h"

#include <algorithm>
#include <string>

namespace
{
// OIS key codes of F4 and F5.
constexpr int keyCodes[2] = {0x3E, 0x3F};
// More weapons than a weapons file of this show holds is a broken file.
constexpr int mostToolkitWeapons = 8;

// Whether the element is in one of the pools, in play or parked, looked up without touching it:
// a clear of the pools deletes their elements.
bool holds(const std::vector<ElementPool>& pools, const Element* element)
{
    for (const ElementPool& pool : pools)
    {
        for (const auto& entry : pool.getActive())
            if (entry.object == element)
                return true;
        if (pool.isFree(element))
            return true;
    }
    return false;
}

bool isReplaced(int group)
{
    return std::find(std::begin(ToolkitScene::replacedGroups), std::end(ToolkitScene::replacedGroups), group) !=
           std::end(ToolkitScene::replacedGroups);
}
}

ToolkitScene::ToolkitScene(FlightScene* flight) : flight(flight), targets(std::make_unique<ArsenalTargets>(flight))
{
    logLine("Toolkit sandbox: F5 hangs the hook, the stun beam and the soul launcher on the ship (groups 1, 3, 4), "
            "F4 lays out their targets",
            3);
}

ToolkitScene::~ToolkitScene()
{
    // The toolkitWeapons let go of their rope and beams before the managers that hold them go (a ship
    // the unit manager no longer holds took its weapons with it); the weapons stay with their
    // ship. Our ropes and projectiles go before the ships whose bodies they hang on.
    if (armedShip && flight && flight->getUnits() && holds(flight->getUnits()->getPools(), armedShip))
        for (Weapon* weapon : toolkitWeapons)
            weapon->resetState();
    managers.destroy();
    targets.reset();
}

void ToolkitScene::fixedUpdate()
{
    managers.fixedUpdate();
}

void ToolkitScene::update()
{
    managers.update();
    const GameClock* clock = Singleton<GameClock>::instance;
    if (clock && clock->renderStep)
        readKeys();
}

void ToolkitScene::readKeys()
{
    SandboxKeys::read(keyCodes, keysDown, [this](size_t index) {
        if (index == 0)
            layOutTargets();
        else
            toggleToolkit();
    });
}

int ToolkitScene::layOutTargets()
{
    return targets ? targets->layOut() : 0;
}

bool ToolkitScene::arm(UnitHuman* ship)
{
    if (ship == armedShip)
        return !toolkitWeapons.empty();
    auto* weaponry = dynamic_cast<ModuleWeaponryWeapons*>(ship->getWeaponry());
    if (!weaponry)
        return false;
    XmlDocument document;
    XmlElement* root = XmlFile::loadRoot(&document, weaponsPath, "WEAPONS");
    if (!root)
        return false;
    int number = 0;
    root->queryIntAttribute("Number", &number, 0, mostToolkitWeapons);
    toolkitWeapons.clear();
    XmlElement* element = root->firstChildElement("Weapon");
    for (int index = 0; index < number && element; ++index, element = element->nextSiblingElement("Weapon"))
    {
        int type = -1;
        element->queryIntAttribute("WeaponType", &type);
        Weapon* weapon = WeaponFactory::createWeapon(type, element, ship);
        if (!weapon)
            continue;
        const int group = weapon->getPriority();
        weaponry->addWeapon(weapon); // a weapon of no group is deleted there
        if (group >= 0 && group < ModuleWeaponryWeapons::groupCount)
            toolkitWeapons.push_back(weapon);
    }
    // The player's weaponry controls as many weapons of a group as it counts available.
    if (auto* human = dynamic_cast<ModuleWeaponryWeaponsHuman*>(weaponry))
        human->resetAvailableCounts();
    armedShip = ship;
    return !toolkitWeapons.empty();
}

bool ToolkitScene::toggleToolkit()
{
    UnitHuman* ship = flight ? flight->getShip() : nullptr;
    if (!ship)
        return toolkitOn;
    if (ship != armedShip)
        toolkitOn = false;
    if (!toolkitOn && !arm(ship))
    {
        logLine(std::string("Toolkit sandbox: no toolkit weapons could be built from ") + weaponsPath, 2);
        return toolkitOn;
    }
    toolkitOn = !toolkitOn;
    auto* weaponry = dynamic_cast<ModuleWeaponryWeapons*>(ship->getWeaponry());
    weaponry->forEachWeapon([this](Weapon* weapon) {
        const bool fromToolkit = std::find(toolkitWeapons.begin(), toolkitWeapons.end(), weapon) != toolkitWeapons.end();
        if (fromToolkit)
            weapon->setEnabled(toolkitOn);
        else if (isReplaced(weapon->getPriority()))
            weapon->setEnabled(!toolkitOn);
        if (fromToolkit || isReplaced(weapon->getPriority()))
            weapon->resetState();
    });
    if (toolkitOn)
    {
        extension.grant();
        topUpSouls(soulGift);
    }
    else
        extension.restore();
    logLine(std::string("Toolkit sandbox: ") +
                (toolkitOn ? "the hook (right button), the stun beam (R) and the soul launcher (F) are on"
                            : "the ship's own weapons are back"),
            3);
    return toolkitOn;
}

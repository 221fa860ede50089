// The unit factory of the unit manager: builders per unit type, loading with material
// recording, the player ships and the recolouring of AI units.

#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/ColourScaling.h"
#include "Game/Rules/SessionManager.h"
#include "Game/Units/Core/UnitAI.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/Units/Players/Player.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/Subsystems/MaterialColourManager.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReport.h"
#include "GameEngine/Scene/Prompter.h"

#include <algorithm>
#include <cmath>

namespace
{
// Hands out units by taking a recycled one from the player's pool or by loading a new one from its
// file. createUnit() picks the variant for an AI type and ends in build(); the ship methods end in
// buildPlayerShip(), which pools under type -1. On the loading path both first call tint(), which
// puts colours and material groups into the shared MaterialColourManager, so tinting has to
// precede the load. The same manager then records the material names that the unit keeps.
// recolourUnit() repaints existing units with the area's colours, and transferPlayerUnitState()
// passes state between two ships.
MaterialColourManager* materialColours()
{
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    return graphics ? graphics->materialColourManager : nullptr;
}

// Without a player the colour is white, which leaves the step factors of tint() as the plain
// result.
Ogre::ColourValue playerColour(const Player* player)
{
    return player ? Ogre::ColourValue(player->colour[0], player->colour[1], player->colour[2], player->colour[3])
                  : Ogre::ColourValue::White;
}

// Red, green and blue scaled; alpha kept.
Ogre::ColourValue scaled(const Ogre::ColourValue& colour, float factor)
{
    // Alpha stays out of the product here, unlike Ogre's own colour * float, which scales all four
    // components. With factor 0.2, (1, 0.5, 0, 1) becomes (0.2, 0.1, 0, 1) here and (0.2, 0.1, 0,
    // 0.2) with the operator.
    return Ogre::ColourValue(colour.r * factor, colour.g * factor, colour.b * factor, colour.a);
}

// factor / the colour's perceived length, 0 for a colour of no length.
float brightnessFactor(const Ogre::ColourValue& colour, float factor)
{
    // The weights 1.15 and 0.95 are squared along with their channels, so green counts most and
    // blue least. White gives sqrt(1 + 1.3225 + 0.9025), about 1.796; a factor of 0.3 then returns
    // about 0.167.
    const float length =
        std::sqrt(colour.r * colour.r + 1.15f * colour.g * 1.15f * colour.g + 0.95f * colour.b * 0.95f * colour.b);
    // Black would otherwise divide by zero. The 0 keeps the scaled colour black instead of filling
    // it with infinities or NaN.
    return length < 1e-6f ? 0.0f : factor / length;
}

// White stands in when no area catalogue exists, so callers need no null check.
Ogre::ColourValue limbusColour()
{
    const AreaCatalogue* areas = Singleton<AreaCatalogue>::instance;
    return areas ? areas->getLimbusColour() : Ogre::ColourValue::White;
}

// Loads a unit with load() while the material colour manager records the names of the materials
// its load makes; the unit keeps those of the tinted groups, so that it can be recoloured later.
template <typename Load>
auto loadRecordingNames(const std::vector<std::string>& groups, bool killRewards, Load load)
{
    MaterialColourManager* colours = materialColours();
    if (colours)
    {
        // Names left by an earlier load have to go first, or this unit would keep materials that
        // are not its own.
        colours->clearRecordedNames();
        colours->recording = true;
    }
    // load() runs right here, inside the recording window, so the lambdas may capture the caller's
    // arguments by reference.
    auto* unit = load();
    if (colours)
    {
        // Recording ends before the names are filtered and handed over, so materials made after
        // this load do not join the list.
        colours->recording = false;
        colours->keepMatching(groups);
        unit->setLoadNames(colours->recordedNames);
    }
    if (!killRewards)
        unit->disableKillReport();
    // The unit is returned even when its file could not be built. The callers test that with
    // discardIfNotBuilt() before they pool it.
    return unit;
}

// These lists are filled during static initialisation, so builderTints() and recolourUnit() must
// not be called from another source file's static initialisers, where the lists may still be
// empty.
const std::vector<std::string> compassLight = {"Compass", "VantoLight"};
const std::vector<std::string> compassLightCore = {"Compass", "VantoLight", "VitalCore"};
const std::vector<std::string> lightCore = {"VantoLight", "VitalCore"};
}

// The order of the steps matters: tint() answers the last step's group, and that group alone
// decides which material names the new unit keeps. For type 6 it is VantoLink, not the larger
// first group. Type 9 has no steps, so its group is empty.
std::vector<TintStep> UnitManager::builderTints(int type)
{
    switch (type)
    {
    case 1: case 4:
        return {{{"MarbleEye"}, 1.0f, 0.5f}};
    case 2: case 3: case 7: case 8:
        return {{compassLight, 1.0f, 0.5f}};
    case 5:
        return {{compassLightCore, 1.0f, 0.5f}};
    case 6: case 18: case 19:
        return {{compassLightCore, 1.0f, 0.5f}, {{"VantoCapsule"}, 0.2f, -1.0f}, {{"VantoLink"}, 0.1f, 0.8f}};
    case 10: case 11: case 12: case 13: case 14:
        return {{{"VantoLight"}, 1.0f, 0.5f}};
    case 15:
        return {{lightCore, 1.0f, 0.5f}};
    case 16:
        return {{{"Compass", "VantoLight", "ignition"}, 1.0f, 0.5f}, {{"Crystal", "DarkCrystal"}, 1.0f, -1.0f}};
    case 9:
        return {};
    default:
        return {{lightCore, 1.0f, 0.5f}, {{"VantoCapsule"}, 0.45f, -1.0f}};
    }
}

std::vector<std::string> UnitManager::tint(const std::vector<TintStep>& steps, const Ogre::ColourValue& colour)
{
    MaterialColourManager* colours = materialColours();
    std::vector<std::string> group;
    for (const TintStep& step : steps)
    {
        // The group is taken before the manager check, so the answer is the same with or without
        // graphics.
        group = step.group;
        if (!colours)
            continue;
        // Selects the materials that the two colour calls below act on, so it has to come first in
        // each step.
        colours->setColouredMaterials(group);
        colours->setDiffuseColour(colour.r * step.diffuse, colour.g * step.diffuse, colour.b * step.diffuse, colour.a,
                                  true);
        // A negative factor makes no emissive call at all, while 0 would set black. With colour
        // (1, 0.5, 0, 1), type 18's VantoCapsule step sets diffuse (0.2, 0.1, 0, 1) and no
        // emissive; its VantoLink step sets diffuse (0.1, 0.05, 0, 1) and emissive (0.8, 0.4, 0).
        if (step.emissive >= 0.0f)
            colours->setEmissiveColour(colour.r * step.emissive, colour.g * step.emissive, colour.b * step.emissive);
    }
    return group;
}

UnitAI* UnitManager::loadUnitAI(const std::string& fileName, const std::vector<std::string>& groups, Player* player,
                                const Ogre::Vector3& position, const Ogre::Quaternion& orientation, int type)
{
    return loadRecordingNames(groups, killRewards, [&] {
        return new UnitAI(player, std::string(unitFolder) + fileName, &position, &orientation, type);
    });
}

UnitHuman* UnitManager::loadUnitHuman(const std::string& fileName, const std::vector<std::string>& groups,
                                      Player* player, const Ogre::Vector3& position,
                                      const Ogre::Quaternion& orientation)
{
    return loadRecordingNames(groups, killRewards,
                              [&] { return new UnitHuman(player, std::string(unitFolder) + fileName, &position, &orientation); });
}

// The table lookup comes first, so a type without a file answers null before any pool is touched.
// The switch then chooses how the scale is found and which types need steps of their own.
UnitAI* UnitManager::createUnit(int type, Player* player, const Ogre::Vector3& position,
                                const Ogre::Quaternion& orientation, float scale, bool hidden)
{
    const auto listed = typeToFile.find(type);
    if (listed == typeToFile.end())
    {
        // Building from an empty file name would give a unit without hulls. Said against the file
        // being read, when a file asks for the unit.
        if (!missingTypeLogged)
            logReadLine("Unit manager: unit type " + std::to_string(type) +
                            " is not in the unit-type table; no unit built",
                        1);
        // One flag serves all types: after the first missing type is logged, a different missing
        // type is refused silently while the flag stays set.
        missingTypeLogged = true;
        return nullptr;
    }
    const std::string& fileName = listed->second;
    switch (type)
    {
    // These types get the fixed scale 50 on every axis, and type 8 below gets 1; the caller's
    // scale has no effect on them.
    case 5: case 6: case 18: case 19:
        return build(type, fileName, player, position, orientation, scale, hidden, true, Ogre::Vector3(50.0f));
    case 8:
        return build(type, fileName, player, position, orientation, scale, hidden, true, Ogre::Vector3::UNIT_SCALE);
    case 9:
        return createUnitType9(fileName, player, position, orientation, scale, hidden);
    case 16:
        return createUnitType16(fileName, player, position, orientation, scale, hidden);
    case 1: case 2: case 3: case 4: case 7: case 10: case 11: case 12: case 13: case 14: case 15:
        return build(type, fileName, player, position, orientation, scale, hidden, false, Ogre::Vector3::UNIT_SCALE);
    default:
        return createUnitDefault(fileName, player, position, orientation, scale, hidden);
    }
}

// The type is looked up from the file name, so a file that the table does not list gives -1 and
// build() refuses it.
UnitAI* UnitManager::createUnitDefault(const std::string& fileName, Player* player, const Ogre::Vector3& position,
                                       const Ogre::Quaternion& orientation, float scale, bool hidden)
{
    return build(findUnitType(fileName), fileName, player, position, orientation, scale, hidden, false,
                 Ogre::Vector3::UNIT_SCALE);
}

UnitAI* UnitManager::createUnitType16(const std::string& fileName, Player* player, const Ogre::Vector3& position,
                                      const Ogre::Quaternion& orientation, float scale, bool hidden)
{
    return build(16, fileName, player, position, orientation, scale, hidden, false, Ogre::Vector3::UNIT_SCALE);
}

UnitAI* UnitManager::createUnitType9(const std::string& fileName, Player* player, const Ogre::Vector3& position,
                                     const Ogre::Quaternion& orientation, float scale, bool hidden)
{
    // build() is told to keep the unit hidden whatever the caller asked, because the materialising
    // is done below and finished at once rather than left running.
    UnitAI* unit = build(9, fileName, player, position, orientation, scale, true, false, Ogre::Vector3::UNIT_SCALE);
    if (!unit)
        return nullptr;
    const Ogre::ColourValue limbus = limbusColour();
    if (!hidden)
    {
        unit->materialise(position, orientation);
        unit->finishMaterialising();
    }
    // Brings the limbus colour to a perceived length of 0.3, whatever its own brightness. The
    // product scales alpha too: white ends near 0.167 in all four components.
    unit->setColour(limbus * brightnessFactor(limbus, 0.3f), true);
    // Souls draw in their own layer, before the main queue.
    unit->setRenderLayer(2);
    return unit;
}

// The common path: find the pool, refuse type -1, try a recycled unit, otherwise tint, load and
// pool a new one. Both branches end vanished and then materialise unless hidden. Null means no
// pool, type -1 or a file that could not be built.
UnitAI* UnitManager::build(int type, const std::string& fileName, Player* player, const Ogre::Vector3& position,
                           const Ogre::Quaternion& orientation, float scale, bool hidden, bool fixedScale,
                           const Ogre::Vector3& givenScale)
{
    ElementPool* pool = poolOf(player);
    if (!pool)
        return nullptr;
    // Type -1 is the pools' mark of the players' ships: an AI unit pooled under it would later be
    // handed out as a ship.
    if (type == -1)
    {
        logReadLine("Unit manager: unit file \"" + fileName + "\" has no unit type of its own (-1 is the players' "
                        "ships); no unit built",
                    1);
        return nullptr;
    }
    // Comes after the -1 check, so a refused call cannot take a player's ship off the free list.
    Element* reused = pool->acquire(type);
    UnitAI* unit = reused ? reused->asUnitAI() : nullptr;
    if (reused && !unit)
    {
        // Another kind pooled under this type goes back to the free list untouched; a new unit
        // is built instead.
        pool->release(reused, type);
        logLine("Unit manager: the pooled unit of type " + std::to_string(type) + " is no AI unit; a new one is built",
                2);
    }
    // A recycled unit is only reset: tint, load, scale and trail below belong to new units. scale,
    // fixedScale and givenScale are therefore not read on this branch, and a recycled type 9 unit
    // gets no second trail here.
    if (unit)
        unit->reset(player, &position, &orientation);
    else
    {
        const Ogre::ColourValue colour = type == 9 ? limbusColour() : playerColour(player);
        const std::vector<std::string> groups = tint(builderTints(type), colour);
        unit = loadUnitAI(fileName, groups, player, position, orientation, type);
        // Tested before the unit enters the pool, so a failed load is discarded without leaving a
        // pointer behind in it.
        if (Element::discardIfNotBuilt(unit, std::string(unitFolder) + fileName))
            return nullptr;
        unit->setTextColour(colour);
        // Entering the pool sets the unit to its initial scale: the builder's scale comes after.
        const Ogre::Vector3 current = unit->getScale();
        pool->add(unit, type);
        // Unless fixed, the caller's scale multiplies the one the unit was loaded with: a loaded
        // scale of 2 and an argument of 1.5 give 3. The trail below reads getLargestScale(), so it
        // has to follow this line.
        unit->setScale(fixedScale ? givenScale : current * scale);
        if (type == 9)
            unit->addTrail(1, 20, 120.0f, unit->getLargestScale(), colour, Ogre::Vector3::ZERO, false);
    }
    // Recycled and new units both start from the vanished state, so a hidden unit needs nothing
    // more and a visible one materialises from there.
    unit->vanish(0.0f);
    if (!hidden)
        unit->materialise(position, orientation);
    return unit;
}

// Works on the unit's own materials through setMaterialParameters(), not through tint(), and
// applies each step in turn. The colour is the current area's, or limbus for type 9, not the
// owner's as in build().
void UnitManager::recolourUnit(Unit* unit, int type)
{
    if (!unit)
        return;
    const AreaCatalogue* areas = Singleton<AreaCatalogue>::instance;
    if (type == 9)
    {
        const Ogre::ColourValue limbus = limbusColour();
        // Alpha is weighted apart from the channels so that it matches the diffuse colour below,
        // whose product scales alpha by 0.6 as well. Limbus (1, 0.5, 0, 1) gives emissive (0.3,
        // 0.15, 0, 0.6) and diffuse (0.6, 0.3, 0, 0.6).
        const Ogre::ColourValue emissive(0.3f * limbus.r, 0.3f * limbus.g, 0.3f * limbus.b, 0.6f * limbus.a);
        const std::vector<std::string> soul = {"SoulCore", "SoulCapsule"};
        unit->setMaterialParameters(limbus * 0.6f, emissive, &soul, true);
        if (Prompter* prompter = unit->getPrompter())
        {
            // The soul's texts are a dimmed white, whatever the area's colour.
            Ogre::ColourValue white = Ogre::ColourValue::White;
            scaleColourToBrightness(white, 0.5f);
            prompter->setColour(white, true);
        }
        unit->setTrailColour(scaled(limbus, brightnessFactor(limbus, 0.6f)), false);
        return;
    }
    const Ogre::ColourValue colour = areas ? areas->getCurrentColour() : Ogre::ColourValue::White;
    std::vector<TintStep> steps;
    // The listed types use other groups than builderTints() does; type 3, for example, is loaded
    // with Compass and VantoLight but recoloured on MarbleEye and VitalCore. A change to one table
    // does not carry over to the other for them. The remaining types share the builder's steps.
    switch (type)
    {
    case 1: case 3: case 4:
        steps = {{{"MarbleEye", "VitalCore"}, 1.0f, 0.5f}};
        break;
    case 2: case 5: case 7: case 8:
        steps = {{compassLightCore, 1.0f, 0.5f}};
        break;
    case 16:
        steps = {{{"Compass", "VantoLight", "VitalCore", "ignition"}, 1.0f, 1.0f}};
        break;
    default:
        steps = builderTints(type);
        break;
    }
    for (const TintStep& step : steps)
    {
        // setMaterialParameters() takes both colours in one call, so a step without emissive
        // passes zeros here, where tint() would leave the call out.
        const Ogre::ColourValue emissive =
            step.emissive >= 0.0f ? scaled(colour, step.emissive) : Ogre::ColourValue(0.0f, 0.0f, 0.0f, 0.0f);
        unit->setMaterialParameters(scaled(colour, step.diffuse), emissive, &step.group, true);
    }
    if (type == 1)
        unit->setTrailColour(colour, false);
}

// The first dot ends the name, not the last: "Ship.a.xml" gives "ShipVersus.xml". A bare file name
// is expected, since a path starting with ".." would lose everything before the suffix.
std::string UnitManager::versusFileName(const std::string& fileName)
{
    // A name without "." keeps the whole name before the suffix.
    return fileName.substr(0, fileName.find('.')) + "Versus.xml";
}

UnitHuman* UnitManager::buildPlayerShip(Player* player, const Ogre::Vector3& position,
                                        const Ogre::Quaternion& orientation, const std::string& fileName, bool versus)
{
    ElementPool* pool = poolOf(player);
    if (!pool)
        return nullptr;
    // A recycled ship returns from this block at once, so fileName, versus and the player's colour
    // have no influence on it beyond what reset() does with the player.
    if (Element* free = pool->acquire(-1))
    {
        if (UnitHuman* unit = free->asUnitHuman())
        {
            unit->reset(player, &position, &orientation);
            // A ship a player flew before may come back as a menu's ship.
            unit->setSweepsPath(false);
            return unit;
        }
        // Another kind pooled as a ship goes back untouched; a new ship is built instead.
        pool->release(free, -1);
        logLine("Unit manager: the pooled ship is no human unit; a new one is built", 2);
    }
    const SessionManager* session = Singleton<SessionManager>::instance;
    const Ogre::ColourValue colour = playerColour(player);
    const Ogre::ColourValue anti = session ? session->antiColour : Ogre::ColourValue::Red;
    const Ogre::ColourValue limbus = limbusColour();
    // Each call has a colour of its own, hence four calls rather than one list of steps. The
    // answers of the first three are dropped; the load keeps the names for the last group.
    tint({{{"FoePointer"}, 1.0f, 0.5f}}, anti);
    tint({{{"Crystal", "DarkCrystal"}, 1.0f, -1.0f}}, colour);
    tint({{{"BoostCharge"}, 1.0f, 1.0f}}, limbus);
    // An exact comparison of all components. Without a session the opposing colour is pure red, so
    // a pure red player gets FrameAntagonist.
    const char* frame = colour == anti ? "FrameAntagonist" : "FrameMain";
    const std::vector<std::string> groups = tint({{{"Compass", "ignition", "Propeller", "ruby", frame}, 1.0f, 0.5f}},
                                                 colour);
    // A given name wins; an empty one is looked up by the player's colour when there is a session.
    // The versus suffix is added afterwards, so it applies to looked-up names too.
    std::string name = fileName.empty() && session ? session->findColourName(colour) : fileName;
    if (versus)
        name = versusFileName(name);
    UnitHuman* unit = loadUnitHuman(name, groups, player, position, orientation);
    if (Element::discardIfNotBuilt(unit, std::string(unitFolder) + name))
        return nullptr;
    if (versus)
        unit->setGuidanceShown(false);
    unit->setTextColour(colour);
    unit->setStructureEnabled(false);
    pool->add(unit, -1);
    return unit;
}

UnitHuman* UnitManager::placePlayerShip(Player* player, const Ogre::Vector3& position,
                                        const Ogre::Quaternion& orientation, const Ogre::Vector3& direction,
                                        const std::string& fileName, bool versus)
{
    UnitHuman* unit = buildPlayerShip(player, position, orientation, fileName, versus);
    if (!unit)
        return nullptr;
    // A zero vector means that no direction is asked for, and the ship keeps the given
    // orientation.
    if (direction != Ogre::Vector3::ZERO)
        unit->setDirection(direction);
    // A player's ship sweeps its path for the triggers it crosses; the menus' ships fly by them.
    unit->setSweepsPath(true);
    return unit;
}

UnitHuman* UnitManager::createPlayerShip(Player* player, const Ogre::Vector3& position,
                                         const Ogre::Quaternion& orientation, const Ogre::Vector3& direction,
                                         const std::string& fileName)
{
    return placePlayerShip(player, position, orientation, direction, fileName, false);
}

UnitHuman* UnitManager::createVersusShip(Player* player, const Ogre::Vector3& position,
                                         const Ogre::Quaternion& orientation, const Ogre::Vector3& direction,
                                         const std::string& fileName)
{
    return placePlayerShip(player, position, orientation, direction, fileName, true);
}

// Calls buildPlayerShip() directly, skipping the turn and the path sweep of placePlayerShip(). The
// direction is accepted but unused.
Unit* UnitManager::createPlayerShipForMenu(Player* player, const Ogre::Vector3& position,
                                           const Ogre::Quaternion& orientation, const Ogre::Vector3&,
                                           const std::string& fileName)
{
    return buildPlayerShip(player, position, orientation, fileName, false);
}

void transferPlayerUnitState(Unit* from, Unit* to)
{
    if (!from || !to)
        return;
    Ogre::Vector3 position;
    Ogre::Quaternion orientation;
    from->getPosition(position);
    from->getOrientation(orientation);
    // The reset comes before the setters, so that the carried values are laid over the fresh state
    // and not wiped by it. The receiving ship keeps its own owner.
    to->reset(to->getOwner(), &position, &orientation);
    to->setLinearVelocity(from->getLinearVelocity());
    to->setAngularVelocity(from->getAngularVelocity());
    UnitHuman* fromHuman = from->asUnitHuman();
    UnitHuman* toHuman = to->asUnitHuman();
    if (fromHuman && toHuman)
    {
        toHuman->armourMaximum = fromHuman->armourMaximum;
        // The count is capped by the maximum just copied: a count of 5 with a maximum of 3 arrives
        // as 3.
        toHuman->armourCount = std::min(fromHuman->armourCount, fromHuman->armourMaximum);
        toHuman->copyInvulnerability(*fromHuman);
    }
    to->setLife(from->getLife());
    to->takeOverFrom(from);
}

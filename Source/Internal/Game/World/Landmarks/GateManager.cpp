/*
 * Places gates read from a level's XML, reusing pooled gates of the same type before building new
 * ones, and links, colours, seals and searches the active ones. Creation compares each new gate
 * with the last one in the pool's active list, so the order of the XML entries decides which gates
 * form a chain. The later gates of a chain are hidden when placed, and the linked walk brings them
 * back one after another from the gate it is given. The searches run over a copy of the active
 * list, and where several gates match, the list order settles which is returned.
 */
#include "Game/World/Landmarks/GateManager.h"

#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/ColourScaling.h"
#include "Game/World/Landmarks/Gate.h"
#include "Game/World/LevelStructures/Totem.h"
#include "Game/World/LevelStructures/TotemManager.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Physics/Component.h"
#include "GameEngine/Scene/SubEntitySet.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReport.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReadScope.h"

#include <OgreMaterial.h>

#include <cstdio>

namespace
{
Ogre::Vector3 positionOf(const Element* element)
{
    Ogre::Vector3 position;
    return element->getPosition(position);
}

// The value starts as the fallback, so an attribute the query does not fill in yields the
// fallback.
int readInt(const XmlElement* element, const char* name, int fallback)
{
    int value = fallback;
    element->queryIntAttribute(name, &value);
    return value;
}

// The first material of the gate's main hull whose name holds "GateDoor".
std::string findDoorMaterial(const Gate* gate)
{
    // A gate without a hull, a material set or a matching material yields an empty name.
    const Component* hull = gate->getMainHull();
    const SubEntitySet* set = hull ? hull->getMaterialSet() : nullptr;
    if (set)
        for (const Ogre::MaterialPtr& material : set->getClonedMaterials())
            if (material && material->getName().find("GateDoor") != std::string::npos)
                return material->getName();
    return std::string();
}
}

// Types 0 to 3 have their own template, so 2 gives "..//XML//Gates//Gate2.xml". Anything else,
// including the -1 of a missing GateType, falls back to "Gate.xml" without a number.
std::string GateManager::templatePath(int type)
{
    std::string path = "..//XML//Gates//Gate";
    if (type >= 0 && type <= 3)
        path += std::to_string(type);
    return path + ".xml";
}

float GateManager::markerRowCentre(int n)
{
    return n % 2 == 1 ? static_cast<float>(n / 2) : static_cast<float>(n / 2) + 0.5f;
}

std::vector<Gate*> GateManager::activeGates() const
{
    std::vector<Gate*> gates;
    // The cast relies on the pool holding nothing but gates, which createGate ensures by adding
    // only those it builds.
    for (const auto& entry : pool.getActive())
        gates.push_back(static_cast<Gate*>(entry.object));
    return gates;
}

// The position, orientation and scale describe the frame of the whole block. Each LocalPosition is
// scaled, then rotated, then moved: with no rotation, scale 2 and the block at x = 100, a local x
// of 10 lands at 120. Each gate takes the block's orientation as its own.
void GateManager::readGates(XmlElement* gates, const Ogre::Vector3& position, const Ogre::Quaternion& orientation,
                            float scale, bool markers)
{
    if (!gates)
        return;
    // What the objects this block places say about its values names the file.
    const XmlReadScope reading(xmlSourcePath(gates));
    XmlElement* data = gates->firstChildElement("GateData");
    const int number = readListCount(gates, countElements(data, "GateData"), "\"GATES\"", "gates");
    // Ends at the count or after the last GateData element, whichever comes first.
    for (int index = 0; index < number && data; ++index, data = data->nextSiblingElement("GateData"))
    {
        Ogre::Vector3 local = Ogre::Vector3::ZERO;
        data->queryVector3Attribute("LocalPosition", &local);
        int area = readInt(data, "AreaIndex", -1);
        int level = readInt(data, "LevelIndex", -1);
        if (leadsToCurrentLevel(area, level))
        {
            // Travel through it would clear the level and enter it again, landing the ship at
            // the level's start, where such a gate may stand: it leads within the level instead.
            logFileLine(data, "gate " + std::to_string(index) + " leads to the level it stands in (area " +
                                  std::to_string(area) + ", level " + std::to_string(level) +
                                  "); it is placed as a gate within the level");
            area = level = -1;
        }
        // A missing SealDisabled reads as -1, which is not 0, so the seal is disabled; it takes an
        // explicit 0 to leave it enabled.
        createGate(readInt(data, "GateType", -1), readInt(data, "SealDisabled", -1) != 0, area, level,
                   position + orientation * (local * scale), orientation, markers);
    }
}

bool GateManager::leadsToCurrentLevel(int areaIndex, int levelIndex)
{
    const AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    // Two negative indices mean a gate within the level, which is no destination at all, so they
    // must not be read as the defaults below.
    if ((areaIndex < 0 && levelIndex < 0) || !catalogue || !catalogue->hasCurrentLevel())
        return false;
    // Travel's own reading of the indices: a negative area is the current one, a negative level 0.
    const int area = areaIndex < 0 ? catalogue->currentArea : areaIndex;
    const int level = levelIndex < 0 ? 0 : levelIndex;
    // With area 3 and level 2 current, the pair (-1, 2) matches, while (3, -1) means level 0 of
    // area 3 and does not.
    return area == catalogue->currentArea && level == catalogue->getCurrentArea()->currentLevel;
}

// Returns null when the template builds no gate; the request count and last type have changed by
// then all the same.
Gate* GateManager::createGate(int type, bool sealDisabled, int areaIndex, int levelIndex,
                              const Ogre::Vector3& position, const Ogre::Quaternion& orientation, bool markers)
{
    ++gateRequests;
    lastType = type;
    // Taken before the new gate joins the active list, since afterwards the last entry could be
    // the new gate itself.
    Gate* previous = pool.getActive().empty() ? nullptr : static_cast<Gate*>(pool.getActive().back().object);
    Gate* gate = nullptr;
    if (Element* pooled = pool.acquire(type))
    {
        gate = static_cast<Gate*>(pooled);
        gate->placeGate(nullptr, sealDisabled, areaIndex, levelIndex, &position, &orientation);
    }
    else
    {
        gate = new Gate(templatePath(type), sealDisabled, areaIndex, levelIndex, &position, &orientation);
        if (!gate->isBuilt())
        {
            logReadLine("Gates: gate type " + std::to_string(type) + " (\"" + templatePath(type) + "\") builds no gate; none is placed");
            delete gate;
            return nullptr;
        }
        // The name must be set before the alpha, because setDoorAlpha does nothing without a door
        // material. The door fades as the seal closes: a seal level of 0 gives 0.2, 0.25 gives
        // 0.15 and 1 gives 0.
        gate->doorMaterialName = findDoorMaterial(gate);
        gate->setDoorAlpha((1.0f - gate->sealLevel) * Gate::doorAlpha);
        pool.add(gate, type);
    }
    // Plain gates close behind each other form a route: the follower waits hidden.
    if (previous && !previous->leadsElsewhere() && !gate->leadsElsewhere() &&
        positionOf(previous).distance(position) < chainDistance)
    {
        previous->aimAt(position);
        previous->nextLinkedGate = gate;
        // Kept as a difference rather than a place, so it still holds after both gates move with a
        // shift of the origin. A gate that leads elsewhere breaks the chain: the gate placed after
        // it is not linked back to it.
        previous->offsetToNext = position - positionOf(previous);
        gate->linkedFollower = true;
        gate->vanish(0.0f);
    }
    gate->firstPass = true;
    colourGate(gate);
    // The index test also protects buildAreaMarkers, which checks the area index against the upper
    // bound only and then uses it as an unsigned array index.
    if (markers && areaIndex >= 0)
        buildAreaMarkers(gate);
    // Where the gate stands and where it leads, so that a run driven from outside can fly to it
    // (the world's recentring lines give the shifts since).
    const Ogre::Vector3 facing = (orientation * Ogre::Vector3::UNIT_Z).normalisedCopy();
    char line[256];
    std::snprintf(line, sizeof(line), "Gate of type %d placed at (%.1f, %.1f, %.1f), facing (%.3f, %.3f, %.3f)%s", type,
                  position.x, position.y, position.z, facing.x, facing.y, facing.z,
                  gate->leadsElsewhere() ? ", leading to another level" : "");
    logLine(line, 2);
    return gate;
}

// A negative area takes the colour of the current area. An index past the catalogue, or no
// catalogue at all, leaves the gate white.
void GateManager::colourGate(Gate* gate)
{
    const AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    Ogre::ColourValue colour = Ogre::ColourValue::White;
    if (catalogue)
    {
        if (gate->areaIndex < 0)
            colour = catalogue->getCurrentMainColour();
        else if (gate->areaIndex < catalogue->getAreaCount())
            colour = catalogue->getAreaMainColour(gate->areaIndex);
    }
    const Ogre::ColourValue half(colour.r * 0.5f, colour.g * 0.5f, colour.b * 0.5f, colour.a);
    // Scaled on a copy, because the unscaled colour is still needed as the diffuse value; the half
    // colour is the emissive and this one the ambient.
    Ogre::ColourValue normalised = colour;
    scaleColourToBrightness(normalised, 1.0f);
    static const std::vector<std::string> parts{"GateMarker", "GateDoor", "Crystal", "AltarLight"};
    gate->setPartMaterialParameters(colour, half, normalised, &parts, true);
}

// Sets up a row of totems along the gate's own x axis, one for each area that is not limbus,
// raised along its y axis by 0.93 of its y scale. Does nothing without a catalogue or a totem
// manager.
void GateManager::buildAreaMarkers(Gate* gate)
{
    const AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    TotemManager* totems = Singleton<TotemManager>::instance;
    if (!catalogue || !totems)
        return;
    Ogre::Quaternion orientation;
    gate->getOrientation(orientation);
    const Ogre::Vector3 x = (orientation * Ogre::Vector3::UNIT_X).normalisedCopy();
    const Ogre::Vector3 y = (orientation * Ogre::Vector3::UNIT_Y).normalisedCopy();
    const Ogre::Vector3 base = positionOf(gate) + y * (gate->getScale().y * 0.93f);
    int n = 0;
    for (const Area& area : catalogue->areas)
        n += area.limbus ? 0 : 1;
    const float c = markerRowCentre(n);
    // Completion is read from the gate's target area; an index past its text is not completed.
    const std::string* completion = gate->areaIndex < catalogue->getAreaCount()
                                        ? &catalogue->areas[static_cast<size_t>(gate->areaIndex)].completion
                                        : nullptr;
    for (int i = 0; i < catalogue->getAreaCount(); ++i)
    {
        const Area& area = catalogue->areas[static_cast<size_t>(i)];
        if (area.limbus)
            continue;
        // The completion text holds one character per area index: "101" marks areas 0 and 2 as
        // completed, and area 1 and those from 3 on as open.
        const bool completed =
            completion && i < static_cast<int>(completion->size()) && (*completion)[static_cast<size_t>(i)] == '1';
        // The offset uses the catalogue index, so a skipped limbus area still takes up its step.
        // Lower indices lie further toward positive x.
        const Ogre::Vector3 where = base + x * (markerSpacing * (c - static_cast<float>(i)));
        Totem* totem = totems->createTotem(completed ? completedMarkerTotem : openMarkerTotem, where, orientation);
        if (totem && completed)
        {
            const Ogre::ColourValue half(area.mainColour.r * 0.5f, area.mainColour.g * 0.5f, area.mainColour.b * 0.5f,
                                         area.mainColour.a);
            static const std::vector<std::string> light{"AltarLight"};
            totem->setMaterialParameters(area.mainColour, area.mainColour, &light, true);
            totem->setMaterialColour(1.0f, half.r, half.g, half.b, &light, true, true);
        }
    }
}

// Follows the links from an active gate, showing each follower and lighting the route to it. A
// null gate, or one lying free in the pool, is ignored.
void GateManager::activateLinkedGates(Gate* gate)
{
    if (!gate || pool.isFree(gate))
        return;
    Gate* current = gate;
    // The bound ends the walk even if the links run in a circle.
    for (int guard = 0; guard < poolCapacity; ++guard)
    {
        Gate* next = current->nextLinkedGate;
        const Ogre::Vector3 expected = positionOf(current) + current->offsetToNext;
        // A pooled gate may have been placed anew since the link was made, so the pointer alone
        // proves nothing: the next gate must also stand within chainDistance of where the offset
        // expects it. The walk also ends at a gate that is not one-way.
        if (!next || !next->oneWay || positionOf(next).distance(expected) >= chainDistance)
            break;
        if (pool.isFree(next))
        {
            pool.activate(next);
            // placeGate resets the gate, so its link, offset and first-pass flag are saved here
            // and put back afterwards. Without the link the walk could not go on past this gate.
            Gate* keptNext = next->nextLinkedGate;
            const Ogre::Vector3 keptOffset = next->offsetToNext;
            const bool keptFirstPass = next->firstPass;
            next->placeGate(nullptr, true, next->areaIndex, next->levelIndex, nullptr, nullptr);
            next->nextLinkedGate = keptNext;
            next->offsetToNext = keptOffset;
            next->firstPass = keptFirstPass;
            // placeGate was given no position, so the gate is put where the current gate's offset
            // says it belongs, which also holds if the origin shifted while it lay in the pool.
            next->setPosition(expected);
        }
        next->linkedFollower = true;
        if (Gate* after = next->nextLinkedGate)
        {
            Ogre::Quaternion orientation;
            next->getOrientation(orientation);
            // The turn from the present direction to the line toward the gate after it is applied
            // on top of the present orientation, so this gate faces onward along the chain.
            next->setOrientation(next->getDirection().getRotationTo(
                                     (positionOf(after) - positionOf(next)).normalisedCopy()) *
                                 orientation);
        }
        else
        {
            Ogre::Quaternion orientation;
            // The last gate has nothing to face, so it takes the orientation of the gate before
            // it.
            next->setOrientation(current->getOrientation(orientation));
        }
        next->setAlphaTarget(1.0f);
        current->aimAt(positionOf(next));
        current->routeGlow = 1.0f;
        current = next;
    }
    // Lights the gate where the walk stopped, which is the starting gate itself when it has no
    // valid follower.
    current->routeGlow = 1.0f;
}

Gate* GateManager::findSealedGate(int areaIndex) const
{
    Gate* found = nullptr;
    for (Gate* gate : activeGates())
        if (gate->hasSeal && gate->sealed && gate->areaIndex == areaIndex)
            found = gate;
    return found;
}

// Opens every sealed gate to the area but returns just the last one in the list, or null when none
// was sealed.
Gate* GateManager::unsealGate(int areaIndex)
{
    Gate* changed = nullptr;
    for (Gate* gate : activeGates())
        if (gate->hasSeal && gate->sealed && gate->areaIndex == areaIndex)
        {
            gate->sealed = false;
            changed = gate;
        }
    return changed;
}

// Also marks gates that have no seal. The seal searches and the compass test hasSeal as well, so
// the flag has no effect there on such gates.
void GateManager::sealExitGates()
{
    for (Gate* gate : activeGates())
        if (gate->leadsElsewhere())
            gate->sealed = true;
}

// Prefers the highest area index among gates not closed by a seal, the earlier gate winning a tie.
// Outside limbus, a later gate to a limbus area takes over even with a lower index: with indices
// 2, 5 and 0, where 0 is limbus, the pick goes from 2 to 5 to 0.
Gate* GateManager::findCompassGate() const
{
    const AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    const bool inLimbus = catalogue && catalogue->isCurrentAreaLimbus();
    Gate* pick = nullptr;
    for (Gate* gate : activeGates())
    {
        if (gate->hasSeal && gate->sealed)
            continue;
        if (!pick || gate->areaIndex > pick->areaIndex)
            pick = gate;
        else if (!inLimbus && gate->areaIndex >= 0 && catalogue && catalogue->isAreaLimbus(gate->areaIndex))
            pick = gate;
    }
    return pick;
}

Gate* GateManager::findExitGate() const
{
    Gate* found = nullptr;
    for (Gate* gate : activeGates())
        if (gate->leadsElsewhere())
            found = gate;
    return found;
}

Gate* GateManager::findGateToAreaOne() const
{
    Gate* found = nullptr;
    for (Gate* gate : activeGates())
        if (gate->leadsElsewhere() && gate->areaIndex == 1)
            found = gate;
    return found;
}

Ogre::Vector3 GateManager::getAveragePosition(int areaLeftOut) const
{
    Ogre::Vector3 sum = Ogre::Vector3::ZERO;
    int count = 0;
    for (Gate* gate : activeGates())
        if (gate->leadsElsewhere() && gate->areaIndex != areaLeftOut)
        {
            sum += positionOf(gate);
            ++count;
        }
    // Without a matching gate the result is the zero vector, which callers cannot tell from a true
    // average at the origin.
    return count ? sum / static_cast<float>(count) : Ogre::Vector3::ZERO;
}

// A travel phase of 0 means the gate is idle, so this holds when no passage is under way, and also
// when there are no active gates.
bool GateManager::noneFlagged() const
{
    for (Gate* gate : activeGates())
        if (gate->travelPhase != 0)
            return false;
    return true;
}

Gate* GateManager::findTravellingGate() const
{
    for (Gate* gate : activeGates())
        if (gate->travelPhase != 0)
            return gate;
    return nullptr;
}

void GateManager::recycleInLevelGates()
{
    const auto& active = pool.getActive();
    // Runs backward over the live list, because release takes the entry out of it and the entries
    // still to be visited must keep their indices. Gates that lead elsewhere stay unless they have
    // faded.
    for (size_t index = active.size(); index-- > 0;)
    {
        Gate* gate = static_cast<Gate*>(active[index].object);
        if (gate->isFaded() || !gate->leadsElsewhere())
        {
            gate->vanish(0.0f);
            pool.release(gate, active[index].typeId);
        }
    }
}

void GateManager::clear()
{
    PooledElementManager::clear();
    // The return place and the pending request belong to the gates just cleared; a kept
    // pendingGate would still point at one of them.
    returnPosition = Ogre::Vector3::ZERO;
    returnOrientation = Ogre::Quaternion::IDENTITY;
    pendingGate = nullptr;
    requestedArea = -1;
    requestedLevel = 0;
}

void GateManager::shiftOrigin(const Ogre::Vector3& offset)
{
    // The return position is a world position and must move along with the gates.
    returnPosition += offset;
    PooledElementManager::shiftOrigin(offset);
}

/*
 * Hands out shrines from a pool and drives their prompters and wheels from the state of the game.
 * createShrine reuses or builds a shrine, colours it and may add gates, but leaves the wheel to
 * restartShrines or resetShrines, which cover free shrines too. A start that arrives before the
 * wheel is left on the shrine as a flag for its visual update to use. Other managers are looked up
 * at each call, and work that needs an absent one is skipped or falls back to a default.
 */
#include "Game/World/Landmarks/ShrineManager.h"

#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/GoalManager.h"
#include "Game/World/Landmarks/GateManager.h"
#include "Game/World/Items/ItemManager.h"
#include "Game/World/Landmarks/Milestone.h"
#include "Game/World/Landmarks/Shrine.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Scene/Prompter.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReport.h"

#include <algorithm>

namespace
{
// The unchecked cast relies on createShrine adding nothing but shrines to this pool.
Shrine* asShrine(const ElementPool::Entry& entry)
{
    return static_cast<Shrine*>(entry.object);
}
}

ShrineManager::~ShrineManager()
{
    pool.clear();
}

template <typename Function>
void ShrineManager::forEachActive(Function function) const
{
    for (const auto& entry : pool.getActive())
        function(asShrine(entry));
}

std::string ShrineManager::templatePath(int kind)
{
    static const char* const names[] = {"Shrine0", "Shrine1", "ShrineNerit", "3", "4"};
    // The length is taken from the array, so a new name widens the range by itself. Kind 2 gives
    // "..//XML//Shrines//ShrineNerit.xml"; -1 or 5 gives "..//XML//Shrines//.xml" instead of
    // reading outside the array.
    const bool known = kind >= 0 && kind < static_cast<int>(sizeof(names) / sizeof(names[0]));
    return std::string("..//XML//Shrines//") + (known ? names[kind] : "") + ".xml";
}

Shrine* ShrineManager::createShrine(int kind, const Ogre::Vector3& position, const Ogre::Quaternion& orientation)
{
    const std::string path = templatePath(kind);
    Shrine* shrine = static_cast<Shrine*>(pool.acquire(kind));
    if (shrine)
        shrine->reset(nullptr, &position, &orientation);
    else
    {
        shrine = new Shrine(path, &position, &orientation);
        // The test comes before pool.add, so a shrine whose file was unusable never enters the
        // pool.
        if (Element::discardIfNotBuilt(shrine, path))
        {
            logReadLine("Shrines: no shrine of kind " + std::to_string(kind) + " is placed");
            return nullptr;
        }
        pool.add(shrine, kind);
    }
    // Done for reused shrines as well, since they may carry the colour of another area.
    colourShrine(shrine);
    const GoalManager* goals = Singleton<GoalManager>::instance;
    if (goals && goals->mode == storyMode)
        placeGates(shrine);
    return shrine;
}

void ShrineManager::colourShrine(Shrine* shrine) const
{
    const AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    const Ogre::ColourValue colour = catalogue ? catalogue->getCurrentMainColour() : Ogre::ColourValue::White;
    // The emissive colour is half the main one, so red 0.8 glows at 0.4; alpha is not halved.
    const Ogre::ColourValue half(colour.r * 0.5f, colour.g * 0.5f, colour.b * 0.5f, colour.a);
    static const std::vector<std::string> altarLight{"AltarLight"};
    shrine->setMaterialParameters(colour, half, &altarLight, true);
}

void ShrineManager::placeGates(Shrine* shrine) const
{
    GateManager* gates = Singleton<GateManager>::instance;
    if (!gates)
        return;
    Ogre::Vector3 position;
    Ogre::Quaternion orientation;
    shrine->getPosition(position);
    shrine->getOrientation(orientation);
    // Turning the offset by the orientation keeps the gate on the same side of the shrine
    // whichever way it faces. The offset already carries the scale, so none is applied here.
    if (shrine->hasFirstGate())
        gates->createGate(0, true, -1, -1, position + orientation * shrine->getFirstGateOffset(), orientation, false);
    if (shrine->hasSecondGate())
        // The second gate faces the other way: turned half round the shrine's own y axis.
        gates->createGate(0, true, -1, -1, position + orientation * shrine->getSecondGateOffset(),
                          orientation * Ogre::Quaternion(0.0f, 0.0f, 1.0f, 0.0f), false);
}

void ShrineManager::restartShrines()
{
    forEachActive([](Shrine* shrine) { shrine->buildProgressWheel(); });
    // Free shrines get their wheel here too, because createShrine builds none when it puts a
    // pooled shrine back into play.
    for (const auto& entry : pool.getFree())
    {
        asShrine(entry)->buildProgressWheel();
        entry.object->setAlphaTarget(0.0f);
    }
}

void ShrineManager::resetShrines()
{
    forEachActive([](Shrine* shrine) { shrine->buildProgressWheel(); });
    for (const auto& entry : pool.getFree())
    {
        asShrine(entry)->buildProgressWheel();
        // The alpha is set directly, where restartShrines sets a target.
        entry.object->setAlpha(0.0f);
    }
}

void ShrineManager::syncWithItems()
{
    ItemManager* items = Singleton<ItemManager>::instance;
    if (!items)
        return;
    const std::vector<ItemManager::ThisaurosRecord>& records = items->getThisaurosRecords();
    forEachActive([&records](Shrine* shrine) {
        const std::vector<Prompter*>& prompters = shrine->getThisaurosPrompters();
        // The shorter list sets the limit: with five prompters and three records, the last two
        // prompters are left as they are.
        const size_t count = std::min(prompters.size(), records.size());
        for (size_t k = 0; k < count; ++k)
        {
            Prompter* prompter = prompters[k];
            // What a prompter shows fades out, unless its record puts a text in its place.
            prompter->fadeOut();
            if (!records[k].collected)
                continue;
            // The base offset is unscaled: 0.5 along an axis at a largest scale of 2 becomes 1.
            // Starting from the base offset each time keeps repeated calls from multiplying the
            // scale up.
            prompter->setTextOffset(prompter->getBaseOffset() * shrine->getLargestScale());
            prompter->setText(0.0f, -1.0f, records[k].displayText, true, 0.0f);
        }
    });
}

void ShrineManager::startCentrepieces()
{
    forEachActive([](Shrine* shrine) {
        Milestone* wheel = shrine->getProgressWheel();
        // A wheel past Idle is left alone, so a second call does not throw it back to Gears.
        if (!wheel)
            shrine->wheelStartPending = true;
        else if (wheel->phase == Milestone::Idle)
            wheel->setPhase(Milestone::Gears);
    });
}

void ShrineManager::refreshCentrepieces()
{
    forEachActive([](Shrine* shrine) {
        if (Milestone* wheel = shrine->getProgressWheel())
            wheel->queuePresentation();
    });
}

bool ShrineManager::hasBusyCentrepiece() const
{
    // This needs its own loop, as forEachActive cannot stop at the first wheel that settles the
    // answer.
    for (const auto& entry : pool.getActive())
        if (const Milestone* wheel = asShrine(entry)->getProgressWheel(); wheel && wheel->pendingValue > 0)
            return true;
    return false;
}

Ogre::Vector3 ShrineManager::getCentre() const
{
    Ogre::Vector3 sum = Ogre::Vector3::ZERO;
    forEachActive([&sum](Shrine* shrine) {
        Ogre::Vector3 position;
        // The sacred offset is stored as read from the file, unlike the gate offsets, so the scale
        // is applied here.
        sum += shrine->getPosition(position) + shrine->getScale() * shrine->getSacredPositionOffset();
    });
    const size_t count = pool.getActive().size();
    // The test avoids a division by zero. Two shrines with sacred positions at x 10 and 20 give x
    // 15.
    return count ? sum / static_cast<float>(count) : Ogre::Vector3::ZERO;
}

/*
 * Implements the behaviour common to collectable items: loading, placement, attraction to the
 * ship, the marker ring, collection and respawn. The constructor and reset both go through
 * placementSetUp, which creates the ring model only at construction. onContact decides whether a
 * touch collects the item and then calls the hooks that derived classes override. A respawnPhase
 * of 0 or more means a respawn cycle is running: updateVisuals advances it, contacts are ignored
 * and the item does not expire after collection.
 */
#include "Game/World/Items/Item.h"

#include "Game/Presentation/AltarBackdrop.h"
#include "Game/Rules/GoalManager.h"
#include "Game/Rules/ScoreManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/Units/Players/Player.h"
#include "Game/Units/Core/Unit.h"
#include "Game/World/Items/ItemRules.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlFile.h"
#include "GameEngine/Physics/Component.h"
#include "GameEngine/Scene/MarkerProgram.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReadScope.h"

#include <algorithm>

namespace
{
// The scaled length of this pass when it draws a frame, else -1.
float scaledRenderStep()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    if (!clock || !clock->renderStep)
        return -1.0f;
    return clock->renderStepSeconds * clock->timeScale;
}
}

Item::Item(Player* owner, const std::string& path, const Ogre::Vector3* position,
           const Ogre::Quaternion* orientation)
    : Element(owner, path, position, orientation)
{
    const XmlReadScope reading(path); // what is built from the file names it in the log
    XmlDocument document;
    XmlElement* root = XmlFile::loadRoot(&document, path, "ITEM");
    // Without an ITEM root the item keeps its member defaults and skips the placement set-up.
    if (!root)
        return;
    if (XmlElement* data = root->firstChildElement("ItemData"))
    {
        data->queryStringAttribute("MarkerFileName", &markerFileName);
        data->queryVector3Attribute("AttachPosition", &attachPosition);
    }
    // Must follow the attributes, because the marker file name decides whether a ring is built.
    placementSetUp(true);
}

Item::~Item() = default;

void Item::placementSetUp(bool construction)
{
    // The owner's colour wins; an item without an owner keeps its own.
    Ogre::ColourValue colour;
    if (owner)
        colour = Ogre::ColourValue(owner->colour[0], owner->colour[1], owner->colour[2], owner->colour[3]);
    else
        getColour(colour);
    setColour(colour, true);
    collected = false;
    if (construction)
    {
        // -1 means that no respawn cycle is running.
        respawnPhase = -1.0f;
        respawnStart = GameClock::currentGameMs();
    }
    enableSimulation(isUnitOrProjectile());
    // Items are reported in contacts but never push anything.
    setNoContactResponse();
    // The ring has no parent node and does not follow the hull, so translate and ringStep have to
    // move it.
    if (construction && !markerFileName.empty())
    {
        const float m = getMeanScale();
        Ogre::Vector3 position;
        getPosition(position);
        markerModel = std::make_unique<ModelObject>(markerFileName, Ogre::Vector3(m, m, 1.0f), nullptr, position,
                                                    Ogre::Quaternion::IDENTITY);
    }
    if (markerModel)
        ringProgress = 0.0f;
    setAlpha(1.0f);
    // The item appears at a tenth of its size and grows to its initial scale.
    scaleFromTo(initialScale * 0.1f, initialScale, 2.0f);
}

void Item::reset(Player* newOwner, const Ogre::Vector3* position, const Ogre::Quaternion* orientation)
{
    Element::reset(newOwner, position, orientation);
    // A running respawn cycle goes on.
    placementSetUp(false);
}

void Item::saveTemplate(const std::string& path)
{
    writeTemplate(path, "ITEM");
}

void Item::saveData(XmlElement* root)
{
    Element::saveData(root);
    if (!root)
        return;
    XmlFile::addSeparator(root);
    XmlElement* data = XmlFile::addElement(root, "ItemData");
    data->setAttribute(std::string("MarkerFileName"), markerFileName);
    data->setVector3Attribute("AttachPosition", attachPosition);
    XmlFile::addSeparator(root);
}

void Item::update()
{
    Element::update();
    // Derived classes decide this; several are attracted only when they have mass.
    if (!isAttracted())
        return;
    const SessionManager* session = Singleton<SessionManager>::instance;
    Unit* unit = session ? session->playerUnit : nullptr;
    if (!unit || !unit->isMainHullAlive())
        return;
    Ogre::Vector3 own;
    Ogre::Vector3 target;
    getPosition(own);
    unit->getPosition(target);
    // The offset has length d, so dividing by its square leaves a force of 10000 * mass / d. Mass
    // cancels out: the acceleration is about 222 at 45 units and 1000 at 10. The test for more
    // than 0 avoids a division by zero when both positions coincide.
    const float d2 = own.squaredDistance(target);
    // Within 45 units; the pull grows as the item comes closer.
    if (d2 > 0.0f && d2 <= 2025.0f)
        applyForce((target - own) * (10000.0f * getMass() / d2));
}

void Item::updateVisuals()
{
    Element::updateVisuals();
    if (markerModel)
        ringStep();
    if (respawnPhase >= 0.0f)
        respawnStep();
}

void Item::ringStep()
{
    const float s = scaledRenderStep();
    // Passes that draw no frame return -1, which leaves the ring as it is.
    if (s < 0.0f)
        return;
    const Ogre::Vector3 current = markerModel->getLocalScale();
    // The ring grows by 30 units per second; the current size is read back from the model, whose x
    // and y scales hold it.
    float size = std::max({current.x, current.y, current.z}) + s * 30.0f;
    // At its largest size the ring jumps back to the resting size and starts again.
    if (size >= ringLargestSize)
        size = ringRestingSize;
    size = std::clamp(size, ringRestingSize, ringLargestSize);
    ringProgress = (size - ringRestingSize) / (ringLargestSize - ringRestingSize);
    markerModel->setLocalScale(Ogre::Vector3(size, size, 1.0f));
    // Fades out as the ring grows, so the jump back happens when it is invisible; after collection
    // it fades with the body instead.
    markerModel->setAlpha(collected ? getBodyAlpha() : 1.0f - ringProgress);

    Ogre::Vector3 position;
    getPosition(position);
    markerModel->setNodePosition(position);
    const AltarBackdrop* backdrop = Singleton<AltarBackdrop>::instance;
    // Without a backdrop the ring faces the world origin.
    const Ogre::Vector3 viewpoint = backdrop ? backdrop->getViewpoint() : Ogre::Vector3::ZERO;
    const Ogre::Quaternion orientation = markerModel->getNodeOrientation();
    // The turn brings the ring's Z axis onto the direction of the viewpoint; Y is the fallback
    // axis when they are opposite. The roll comes after it and spins the ring about the axis just
    // aimed.
    const Ogre::Quaternion turn = (orientation * Ogre::Vector3::UNIT_Z).getRotationTo(viewpoint - position,
                                                                                         Ogre::Vector3::UNIT_Y);
    markerModel->setNodeOrientation(turn * orientation);
    markerModel->roll(s * 3.0f);
}

void Item::respawnStep()
{
    // Measured in game time since the current half of the cycle began.
    const float t = static_cast<float>(GameClock::currentGameMs() - respawnStart) * 0.001f;
    if (respawnPhase < 0.5f)
    {
        // The first half lasts 10 s. The body fades out during the first second, up to phase 0.05
        // (at 0.5 s the phase is 0.025 and the alpha 0.5), and then stays hidden.
        respawnPhase = std::min(t / 20.0f, 0.5f);
        setAlphaTarget(1.0f - std::clamp(respawnPhase, 0.0f, 0.05f) / 0.05f);
        // The second half measures its own time, so the clock starts again here.
        if (respawnPhase >= 0.5f)
            respawnStart = GameClock::currentGameMs();
        return;
    }
    if (respawnPhase < 1.0f)
    {
        // The second half lasts 2 s: after 1 s the phase is 0.75, and alpha and scale are at half.
        respawnPhase = std::min(t * 0.25f + 0.5f, 1.0f);
        const float v = (respawnPhase - 0.5f) * 2.0f;
        setAlphaTarget(v);
        setScale(initialScale * v);
    }
    // Ends the cycle, and contacts can collect the item again.
    if (respawnPhase >= 1.0f)
        respawnPhase = -1.0f;
}

void Item::setAltarDisplay(int index, bool shown)
{
    altarDisplayIndex = index;
    altarDisplayShown = shown;
    std::vector<ModelObject*> parts;
    for (int h = 0; h < getHullCount(); ++h)
        if (Component* hull = getHull(h))
            parts.push_back(hull);
    if (markerModel)
        parts.push_back(markerModel.get());
    // Hulls come first and the ring last, so only the first two parts get the front layer: with
    // one hull that includes the ring, with two or more the ring goes to the back.
    for (size_t i = 0; i < parts.size(); ++i)
        parts[i]->setRenderLayer(i < 2 ? altarFrontLayer : altarBackLayer, true);
}

void Item::startRespawn()
{
    // Allows another pick-up, though onContact refuses it until the cycle has ended.
    collected = false;
    respawnPhase = 0.0f;
    respawnStart = GameClock::currentGameMs();
}

int Item::onContact(btCollisionShape*, ContactElement* other, btCollisionShape* otherPart, const Ogre::Vector3&)
{
    // An item that is respawning cannot be touched; 0 means the contact does not count.
    if (respawnPhase >= 0.0f)
        return 0;
    Element* element = dynamic_cast<Element*>(other);
    if (!element || !element->hasContactResponse())
        return 0;
    Unit* unit = element->asUnit();
    if (!unit)
        return 1; // counts, collects nothing
    // Only a unit with the same owner as the item collects it, and only once; further touches
    // still count as contacts.
    if (unit->getOwner() != owner || collected)
        return 1;
    // Set before the hooks, because a reaction may call startRespawn, which clears it again;
    // setting it later would block the next pick-up.
    collected = true;
    beforeCollected(element);
    onCollected(element, otherPart);
    playCollectSound();
    afterCollected();
    return 1;
}

void Item::playCollectSound()
{
    playEffect(94, 1.0f, 0.0f);
}

void Item::afterCollected()
{
    // Expires the item at once unless a reaction has started a respawn, in which case it stays and
    // returns.
    if (respawnPhase < 0.0f)
        setExpiry(0.0f);
}

void Item::setQueryFlags(uint32_t flags)
{
    // The ring is not one of the hulls, so this and the following overrides pass each change on to
    // it separately.
    Element::setQueryFlags(flags);
    if (markerModel)
        markerModel->setQueryFlags(flags);
}

void Item::setMaterialParameters(const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
                                 const std::vector<std::string>* names, bool resnapshot)
{
    Element::setMaterialParameters(diffuse, emissive, names, resnapshot);
    if (markerModel)
        markerModel->setColours(diffuse, emissive, names, resnapshot);
}

void Item::setMaterialColour(float factor, float red, float green, float blue, const std::vector<std::string>* names,
                             bool skipDiffuse, bool skipEmissive)
{
    Element::setMaterialColour(factor, red, green, blue, names, skipDiffuse, skipEmissive);
    if (markerModel)
        markerModel->blendColours(factor, red, green, blue, names, skipDiffuse, skipEmissive);
}

void Item::translate(const Ogre::Vector3& d)
{
    Element::translate(d);
    if (markerModel)
        markerModel->translate(d);
}

void Item::applyAlpha(float a)
{
    Element::applyAlpha(a);
    // Scales the ring's present alpha, so the fade from ringStep is kept.
    if (markerModel)
        markerModel->setAlpha(markerModel->getAlpha() * a);
}

bool Item::isSessionPlayerUnit(Element* element)
{
    const SessionManager* session = Singleton<SessionManager>::instance;
    Unit* unit = element ? element->asUnit() : nullptr;
    // Both sides are compared as units; a null element, a non-unit or a missing session or player
    // unit gives false.
    return unit && session && session->playerUnit && unit == session->playerUnit->asUnit();
}

void Item::sendGoalEvent(int code)
{
    if (GoalManager* goals = Singleton<GoalManager>::instance)
        goals->onEvent(code);
}

void Item::registerScore(int64_t points)
{
    if (ScoreManager* score = Singleton<ScoreManager>::instance)
        score->registerHit(points, false);
}

int64_t Item::standardAward()
{
    const GoalManager* goals = Singleton<GoalManager>::instance;
    // Without a goal manager the award is worked out for mode 0 and no columns advanced.
    return goals ? ItemRules::standardAward(goals->mode, goals->getColumnsAdvanced()) : ItemRules::standardAward(0, 0);
}

void Item::playEffect(int soundId, float volume, float pitchSpread)
{
    if (SoundManager* sound = Singleton<SoundManager>::instance)
        sound->playEffect(soundId, Ogre::Vector3::ZERO, volume, pitchSpread);
}

size_t Item::markerProgramCount() const
{
    const Component* hull = getMainHull();
    // Without a hull the count is 0, so loops over the programs do nothing.
    return hull ? hull->getMarkers().size() : 0;
}

void Item::startMarkerProgram(size_t index, int kind, int speed, int value)
{
    const Component* hull = getMainHull();
    if (!hull || index >= hull->getMarkers().size())
        return;
    MarkerProgram* program = hull->getMarkers()[index];
    // A program with a valid forced kind runs only when that kind is requested; a value outside 0
    // to highestKind forces nothing.
    const int forced = program->getForcedKind();
    if (forced >= 0 && forced <= MarkerProgram::highestKind && forced != kind)
        return;
    program->start(0.0f, kind, -1, speed);
    program->setAllMarkers(value);
}

void Item::startProgram14()
{
    for (size_t index = 0; index < markerProgramCount(); ++index)
        startMarkerProgram(index, 14, 2, 1);
}

void Item::startPrograms14To13()
{
    // The kinds repeat every three markers: markers 0 to 4 get 14, 15, 13, 14, 15.
    static const int kinds[3] = {14, 15, 13};
    for (size_t index = 0; index < markerProgramCount(); ++index)
        startMarkerProgram(index, kinds[index % 3], 2, 1);
}

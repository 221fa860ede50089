/*
 * Turns a human player's shot into a knock and shows the outcome with the hull markers. applyHit
 * filters the shots, knock informs the manager and queues light states, and updateVisuals plays
 * that queue one state at a time. The manager may call back into this knocker during a knock, to
 * clear its lit flag or queue another state. restart puts all of this back to the beginning, for a
 * new knocker and a pooled one alike.
 */
#include "Game/World/LevelStructures/Knocker.h"

#include "Game/Units/Players/Player.h"
#include "Game/World/Fields/Asteroid.h"
#include "Game/World/LevelStructures/KnockerManager.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlFile.h"
#include "GameEngine/Physics/Component.h"
#include "GameEngine/Physics/Structure.h"
#include "GameEngine/Scene/MarkerProgram.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReport.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReadScope.h"

#include <algorithm>

Knocker::Knocker(Player* owner, const std::string& path, const Ogre::Vector3* position,
                 const Ogre::Quaternion* orientation)
    : Element(owner, path, position, orientation)
{
    lightQueue.reserve(2);
    const XmlReadScope reading(path); // what is built from the file names it in the log
    XmlDocument document;
    if (XmlElement* root = XmlFile::loadRoot(&document, path, "KNOCKER"))
    {
        loadKnockerData(root);
        restart();
    }
}

Knocker::~Knocker() = default;

void Knocker::loadKnockerData(XmlElement* root)
{
    XmlElement* data = root->firstChildElement("KnockerData");
    if (!data)
    {
        // Without its block the knocker is a plain puzzle button.
        logFileLine(root, "no \"KnockerData\"; the knocker takes ability type 0");
        return;
    }
    data->queryIntAttribute("AbilityType", &abilityType);
    // A value from the file outside -1 to 10 is pulled to the nearest end, so 14 acts as 10, which
    // does nothing.
    abilityType = std::clamp(abilityType, lowestAbility, highestAbility);
}

void Knocker::saveTemplate(const std::string& path)
{
    writeTemplate(path, "KNOCKER");
}

void Knocker::saveData(XmlElement* root)
{
    Element::saveData(root);
    if (!root)
        return;
    XmlFile::addSeparator(root);
    // The element and attribute names must match those loadKnockerData reads, or a saved template
    // loses its ability type.
    XmlFile::addElement(root, "KnockerData")->setIntAttribute("AbilityType", abilityType);
    XmlFile::addSeparator(root);
}

void Knocker::reset(Player* newOwner, const Ogre::Vector3* position, const Ogre::Quaternion* orientation)
{
    Element::reset(newOwner, position, orientation);
    restart();
}

void Knocker::restart()
{
    enableSimulation(isUnitOrProjectile());
    clearCollisionFlags();
    lit = false;
    lightPhase = 0;
    lightStart = GameClock::currentGameMs();
    lightQueue.clear();
    // The knocker leaves its old puzzle here, so join it to a new one, or queue its starting
    // light, only after the reset.
    puzzle = nullptr;
    setAllMarkers(abilityType >= 2 && abilityType <= 9);
}

// Changes only what the hulls show; the lit flag is left to the caller.
void Knocker::setAllMarkers(bool on)
{
    forEachHull([on](Component* hull) {
        for (MarkerProgram* program : hull->getMarkers())
            if (program)
                program->setAllMarkers(on ? MarkerProgram::stateOn : MarkerProgram::stateOff);
    });
}

float Knocker::applyHit(Element* source, float, btCollisionShape*, const Ogre::ColourValue*, int)
{
    // A shot without an owning player is nobody's knock.
    Player* shooter = source ? source->getOwner() : nullptr;
    const bool human = shooter && shooter->asHumanPlayer();
    // A state stays in the queue while it is shown, so further shots are ignored until its half
    // second has passed.
    if (human && lightQueue.empty() && !anyLinkHasCount())
        knock();
    return 0.0f;
}

void Knocker::knock()
{
    KnockerManager* manager = Singleton<KnockerManager>::instance;
    // The flip must come before pressButton, which applies the state it finds: with button 3 on, a
    // knock turns it off and pressButton then sets the sound to 0.
    if (abilityType >= 0 && abilityType <= 9 && manager)
        manager->toggleButtonState(abilityType);
    // Without a manager, types up to 9 still count as accepted, so the knocker's light keeps
    // working.
    const bool accepted = manager ? manager->pressButton(abilityType) : abilityType <= 9;
    if (!accepted)
        return;
    switch (abilityType)
    {
    case 0:
        // The light goes first because a knock that completes the puzzle queues "off" for its
        // members: the queue becomes on, off, and both are shown in turn.
        if (!lit)
            queueLight(true);
        if (puzzle && manager)
            manager->knock(this, getPuzzleElement());
        break;
    case 1:
        // Once lit, a type-1 knocker ignores knocks until clearLit or restart, as it never queues
        // an off state.
        if (lit)
            return;
        queueLight(true);
        if (puzzle && manager)
            manager->knock(this, getPuzzleElement());
        break;
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
        queueLight(!lit);
        break;
    default:
        break;
    }
}

Element* Knocker::getPuzzleElement() const
{
    // Null both without a puzzle and for a puzzle without an element.
    return puzzle ? puzzle->element : nullptr;
}

void Knocker::queueLight(bool on)
{
    if ((abilityType == 1 && !on) || lightQueue.size() > 1)
        return;
    lightQueue.push_back(on);
}

void Knocker::updateVisuals()
{
    Element::updateVisuals();
    // Phase 0 waits for a state, phase 1 shows the front one, and phase 2 holds it. Each call
    // handles one phase, so a second queued state appears on the call after the first one's hold
    // ends.
    switch (lightPhase)
    {
    case 0:
        if (!lightQueue.empty())
            lightPhase = 1;
        break;
    case 1:
        if (lightQueue.empty())
        {
            lightPhase = 0;
            break;
        }
        lit = lightQueue.front();
        setAllMarkers(lit);
        lightStart = GameClock::currentGameMs();
        lightPhase = 2;
        break;
    case 2:
        if (GameClock::currentGameMs() - lightStart >= stateMilliseconds)
        {
            // The front state leaves only after its hold, which keeps applyHit blocked until then.
            if (!lightQueue.empty())
                lightQueue.erase(lightQueue.begin());
            lightPhase = lightQueue.empty() ? 0 : 1;
        }
        break;
    default:
        lightPhase = 0;
        break;
    }
}

int Knocker::onContact(btCollisionShape*, ContactElement* other, btCollisionShape*, const Ogre::Vector3&)
{
    Element* element = dynamic_cast<Element*>(other);
    if (!element)
        return 1;
    // This return comes before the asteroid test, so an asteroid without contact response is not
    // destroyed.
    if (!element->hasContactResponse())
        return 0;
    // An asteroid placed inside a knocker that is still appearing makes way at once.
    if (isMaterialising())
        if (Asteroid* asteroid = element->asAsteroid())
            asteroid->destroyAfter(0.0f);
    return 1;
}

/*
 * Builds the modules named in an element's file and passes the element's operations on to them.
 * Construction runs loadSystems, whose setters hand each new module to adopt; that stores it
 * twice, as an owning pointer in systems and as a plain typed pointer for queries. Logic steps
 * arrive through update and frames through updateVisuals, and both give a module the current
 * controller before it steps. The forwarding methods loop over systems and mostly call the Element
 * version as well, before or after the loop. The short queries go through one typed pointer and
 * give a neutral answer when it is null.
 */
#include "Game/World/Elements/Compound.h"

#include "Game/Rules/GoalManager.h"
#include "Game/Units/Modules/ModuleHealers.h"
#include "Game/Units/Modules/ModuleMovementAI.h"
#include "Game/Units/Modules/ModuleMovementPropellers.h"
#include "Game/Units/Modules/ModuleReactors.h"
#include "Game/Units/Modules/ModuleWeaponryWeaponsAI.h"
#include "Game/Units/Modules/ModuleWeaponryWeaponsHuman.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/Subsystems/Input/ControllerList.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlFile.h"
#include "GameEngine/Physics/Hull.h"
#include "GameEngine/Physics/Structure.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReadScope.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReport.h"

namespace
{
// A section's "Number" above 0; a section without it counts as empty. The module built for a
// section checks its count against its entries; a section that builds no module says here when
// it holds entries or a negative count.
bool hasEntries(XmlElement* root, const char* section)
{
    XmlElement* block = root->firstChildElement(section);
    if (!block)
        return false;
    int number = 0;
    // A positive count is accepted here without looking at the entries themselves.
    if (block->queryIntAttribute("Number", &number) == XmlElement::queryFound && number > 0)
        return true;
    // Reached with a count of zero or below, or none. A section without "Number" that holds two
    // elements logs 0 against 2, while an empty section with "Number" 0 stays silent.
    const int held = countElements(block->firstChildElementAny(), nullptr);
    if (number < 0 || held > 0)
        logFileLine(block, "\"" + block->value() + "\" names " + std::to_string(number) + " entries but holds " +
                               std::to_string(held) + " elements; no module is built for it");
    return false;
}
}

// The Element base has already read this file for the hulls, so it is loaded a second time for the
// modules. The document dies when the constructor returns, so a module must not keep pointers into
// root.
Compound::Compound(Player* owner, const std::string& path, const Ogre::Vector3* position,
                   const Ogre::Quaternion* orientation)
    : Element(owner, path, position, orientation)
{
    const XmlReadScope reading(path); // what is built from the file names it in the log
    XmlDocument document;
    if (XmlElement* root = XmlFile::loadRoot(&document, path, nullptr))
        loadSystems(root);
    // resetState already asked for this, but no module existed then and virtual calls still
    // stopped at Element. Now applyAlpha reaches the modules too, provided this is a render step.
    setAlpha(1.0f);
}

Compound::~Compound()
{
    // Deletes the modules while the hulls and the Element part still exist. The typed pointers own
    // nothing and are only cleared afterwards, so a module's destructor must not reach another
    // module through them.
    systems.clear();
    reactors = nullptr;
    healers = nullptr;
    weaponry = nullptr;
    movement = nullptr;
}

// The order of the sections here becomes the order in systems, and so the order in which modules
// are controlled, updated and reset: movement, reactors, healers, weaponry.
void Compound::loadSystems(XmlElement* root)
{
    if (!root)
        return;
    if (hasEntries(root, "MOVEMENTPROPELLERS"))
        setMovement(new ModuleMovementPropellers(this, root));
    // The AI sections need only be present; no "Number" is asked of them. If both movement
    // sections build a module, both are owned and stepped, but movement then points to this later
    // one.
    if (root->firstChildElement("MOVEMENTAI"))
        setMovement(new ModuleMovementAI(this, root));
    if (hasEntries(root, "REACTORS"))
        setReactors(new ModuleReactors(this, root));
    if (hasEntries(root, "HEALERS"))
        setHealers(new ModuleHealers(this, root));
    if (hasEntries(root, "WEAPONRYWEAPONSHUMAN"))
        setWeaponry(new ModuleWeaponryWeaponsHuman(this, root));
    if (root->firstChildElement("WEAPONRYWEAPONSAI"))
        setWeaponry(new ModuleWeaponryWeaponsAI(this, root));
}

// Takes ownership. A module already in the field is neither deleted nor removed from systems; it
// only loses its typed pointer. The system must not be null, because the forEachSystem callbacks
// call it unchecked, and must not be adopted twice, because it would then have two owners.
template <typename System>
void Compound::adopt(System*& field, System* system)
{
    field = system;
    systems.emplace_back(system);
}

void Compound::setReactors(ModuleReactors* system)
{
    adopt(reactors, system);
}

void Compound::setHealers(ModuleHealers* system)
{
    adopt(healers, system);
}

void Compound::setWeaponry(ModuleWeaponry* system)
{
    adopt(weaponry, system);
}

void Compound::setMovement(ModuleMovement* system)
{
    adopt(movement, system);
}

void Compound::saveData(XmlElement* root)
{
    Element::saveData(root);
    if (!root)
        return;
    // Only the typed systems are written: the first of two movement or weaponry sections is not.
    for (Module* system : {static_cast<Module*>(reactors), static_cast<Module*>(healers),
                           static_cast<Module*>(weaponry), static_cast<Module*>(movement)})
        if (system)
        {
            // This order differs from the build order. That does not matter when reading back,
            // since loadSystems finds each section by its name.
            system->save(root);
            XmlFile::addSeparator(root);
        }
}

void Compound::reset(Player* newOwner, const Ogre::Vector3* position, const Ogre::Quaternion* orientation)
{
    // The modules are reset first, while the element still has its old owner and place. The
    // controller is left alone, so a reset compound keeps the list it was given.
    forEachSystem([](Module* system) { system->reset(); });
    Element::reset(newOwner, position, orientation);
}

void Compound::update()
{
    // Runs first because an expiry may destroy the element in it. The check below then sees the
    // result in the same step, and the modules of a dead compound get neither controls nor an
    // update.
    Element::update();
    if (!isMainHullAlive())
        return;
    forEachSystem([this](Module* system) {
        // Each module is controlled and updated before the next one is touched, so later modules
        // see the finished step of earlier ones. The controller is null until one is set and is
        // passed on as it is.
        system->control(controller);
        system->update();
    });
}

void Compound::updateVisuals()
{
    Element::updateVisuals();
    if (!isMainHullAlive())
        return;
    const GameClock* clock = Singleton<GameClock>::instance;
    // Without a clock this is false: the modules still get their frame controls but no
    // updateFrame.
    const bool render = clock && clock->renderStep;
    forEachSystem([this, render](Module* system) {
        system->controlFrame(controller);
        if (render)
            system->updateFrame();
    });
}

// The modules go before the hulls. On a compound that is no longer alive only the Element part
// runs, where the destroyed flag keeps the hulls from being torn down a second time.
void Compound::destroy(bool withEffects)
{
    if (isAlive())
        forEachSystem([withEffects](Module* system) { system->destroy(withEffects); });
    Element::destroy(withEffects);
}

float Compound::applyHit(Element* source, float amount, btCollisionShape* part, const Ogre::ColourValue* hitColour,
                         int mode)
{
    float taken = 0.0f;
    // Every module is asked, even after one has taken the hit, and the answers are summed. Answers
    // of 0, 12 and 0 return 12 and skip the hulls; only a sum of exactly 0 lets the hit through to
    // Element.
    forEachSystem([&](Module* system) { taken += system->applyHit(source, amount, part, hitColour, mode); });
    // A system that took the hit ends it: the hulls take no damage and no kill is reported.
    if (taken != 0.0f)
        return taken;
    return Element::applyHit(source, amount, part, hitColour, mode);
}

void Compound::notifyStructure()
{
    if (!isAlive())
        return;
    forEachSystem([](Module* system) { system->notifyStructure(); });
    Element::notifyStructure();
}

// Unlike applyHit, nothing a module does here holds the hit back from the Element part.
void Compound::propagateHit(ContactElement* attacker, Component* source, Component* hull, float depth, int mode)
{
    forEachSystem([&](Module* system) { system->propagateHit(attacker, source, hull, depth, mode); });
    Element::propagateHit(attacker, source, hull, depth, mode);
}

void Compound::setTextColour(const Ogre::ColourValue& value)
{
    forEachSystem([&value](Module* system) { system->setTextColour(value); });
    Element::setTextColour(value);
}

void Compound::setStructureEnabled(bool enabled)
{
    forEachSystem([enabled](Module* system) { system->setStructureEnabled(enabled); });
    Element::setStructureEnabled(enabled);
}

void Compound::setColour(const Ogre::ColourValue& value, bool apply)
{
    // The systems colour themselves; the hulls are not coloured here.
    if (apply)
        forEachSystem([&value](Module* system) { system->setColour(value); });
    // Stored even when apply is false, because getColour and the effect bursts read this field.
    colour = value;
}

void Compound::setQueryFlags(uint32_t flags)
{
    Element::setQueryFlags(flags);
    forEachSystem([flags](Module* system) { system->setQueryFlags(flags); });
}

void Compound::activateVitalLayer()
{
    forEachSystem([](Module* system) { system->activateVitalLayer(); });
    Element::activateVitalLayer();
}

void Compound::clearVitalLayer()
{
    forEachSystem([](Module* system) { system->clearVitalLayer(); });
    Element::clearVitalLayer();
}

void Compound::setMaterialParameters(const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
                                     const std::vector<std::string>* names, bool resnapshot)
{
    Element::setMaterialParameters(diffuse, emissive, names, resnapshot);
    forEachSystem([&](Module* system) { system->setMaterialParameters(diffuse, emissive, names, resnapshot); });
}

void Compound::setMaterialColour(float factor, float red, float green, float blue,
                                 const std::vector<std::string>* names, bool skipDiffuse, bool skipEmissive)
{
    Element::setMaterialColour(factor, red, green, blue, names, skipDiffuse, skipEmissive);
    forEachSystem([&](Module* system) {
        system->setMaterialColour(factor, red, green, blue, names, skipDiffuse, skipEmissive);
    });
}

void Compound::translate(const Ogre::Vector3& d)
{
    forEachSystem([&d](Module* system) { system->translate(d); });
    Element::translate(d);
}

void Compound::applyAlpha(float a)
{
    forEachSystem([a](Module* system) { system->applyAlpha(a); });
    Element::applyAlpha(a);
}

void Compound::setRenderLayer(int layer)
{
    renderLayer = layer;
    if (Structure* hulls = builtStructure())
        for (Hull* hull : hulls->getHulls())
            hull->setRenderLayer(layer, false);
    forEachSystem([layer](Module* system) { system->setRenderLayer(layer); });
}

// Three sources in turn: the element's own position without movement, the behaviour's position if
// there is one, else the position of the movement's owner. The result is both written to out and
// returned. getMovementTargetPosition relies on this.
Ogre::Vector3 Compound::getCentrePosition(Ogre::Vector3& out) const
{
    if (!movement)
        return getPosition(out);
    if (const MovementBehaviour* behaviour = movement->getBehaviour())
    {
        out = behaviour->getPosition();
        return out;
    }
    return movement->getOwner()->getPosition(out);
}

Element* Compound::getWeaponryTarget()
{
    return weaponry ? weaponry->getTarget() : nullptr;
}

// The compound's own operations.

int Compound::getPrimaryWeaponCount()
{
    // Stays null both without weaponry and when asHuman gives nothing, so one test covers the two
    // cases. The weapon queries below use the same pattern.
    ModuleWeaponryWeaponsHuman* human = weaponry ? weaponry->asHuman() : nullptr;
    return human ? human->getPrimaryAvailableCount() : 0;
}

void Compound::setWeaponCounts(int count)
{
    if (ModuleWeaponryWeaponsHuman* human = weaponry ? weaponry->asHuman() : nullptr)
        human->setAvailableCountAll(count);
}

// getReloadProgress0 to getReloadProgress3 pass groups 0 to 3. A caller cannot tell a missing
// weaponry from a progress of 0.
float Compound::reloadProgress(int group)
{
    ModuleWeaponryWeaponsHuman* human = weaponry ? weaponry->asHuman() : nullptr;
    return human ? human->getReloadProgress(group) : 0.0f;
}

float Compound::weaponGauge(int group)
{
    ModuleWeaponryWeaponsHuman* human = weaponry ? weaponry->asHuman() : nullptr;
    return human ? human->getChargeLevel(group) : 0.0f;
}

// Reads the charge progress, whereas weaponGauge reads the charge level.
float Compound::findWeaponAnswer(int a)
{
    ModuleWeaponryWeaponsHuman* human = weaponry ? weaponry->asHuman() : nullptr;
    return human ? human->getChargeProgress(a) : 0.0f;
}

unsigned Compound::getLargestWeaponAnswer()
{
    ModuleWeaponryWeaponsHuman* human = weaponry ? weaponry->asHuman() : nullptr;
    return human ? static_cast<unsigned>(human->getMaxCannonCount()) : 0;
}

float Compound::controllerQuery(int k)
{
    return controller ? controller->getValue(k) : 0.0f;
}

// Human weaponry needs at least one available primary weapon to count as active; weaponry of
// another kind counts as active by merely existing.
bool Compound::hasActiveWeapon()
{
    if (!weaponry)
        return false;
    if (ModuleWeaponryWeaponsHuman* human = weaponry->asHuman())
        return human->getPrimaryAvailableCount() != 0;
    return true;
}

void Compound::resetWeaponry()
{
    if (weaponry)
        weaponry->reset();
}

// The 0 returned without weaponry reads the same as a shot fired just now.
float Compound::getSecondsSinceLastShot()
{
    return weaponry ? weaponry->getSecondsSinceAnyFire() : 0.0f;
}

float Compound::secondsSinceMovementStamp()
{
    if (!movement)
        return 0.0f;
    // Milliseconds to seconds: a stamp of 12000 read at 14500 gives 2.5.
    return static_cast<float>(GameClock::currentGameMs() - movement->getCommandStamp()) * 0.001f;
}

float Compound::movementValue()
{
    return movement ? movement->getCommandValue() : 0.0f;
}

void Compound::setMovementValues(float a, float b)
{
    if (movement)
        movement->setCommand(a, b);
}

Element* Compound::movementQuery()
{
    return movement ? movement->getTarget() : nullptr;
}

void Compound::setMovementTarget(Element* target, float a, float b)
{
    if (movement)
        movement->setTarget(target, a, b);
}

bool Compound::movementFlag()
{
    return movement && movement->getBehaviourFlag();
}

Element* Compound::movementObject()
{
    return movement ? movement->getBehaviourObject() : nullptr;
}

void Compound::setWeaponryTarget(Element* target)
{
    if (weaponry)
        weaponry->setTarget(target);
}

Ogre::Vector3 Compound::getGuidancePoint(Ogre::Vector3& out)
{
    GoalManager* goals = Singleton<GoalManager>::instance;
    if (goals && goals->missionManager.hasCurrentMission())
        return goals->getTargetPosition(out);
    Ogre::Vector3 position;
    getPosition(position);
    // From position (10, 0, 0) with direction (0, 0, 1) this gives (10, 0, 1000).
    out = position + getDirection() * 1000.0f;
    return out;
}

void Compound::setReactorsStopped(bool stopped)
{
    // The request is not remembered here, so a reactors module set later does not pick it up.
    if (reactors)
        reactors->setStopped(stopped);
}

void Compound::setReactorsExtraSpeed(float speed)
{
    if (reactors)
        reactors->setExtraSpeed(speed);
}

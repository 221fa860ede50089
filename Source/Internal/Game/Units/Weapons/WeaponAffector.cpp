/*
 * Asks the shared affector manager for area effects and keeps a borrowed pointer to the last one
 * made. fire() sends a request for each cannon of the current turn, attaches the result to the
 * owner and passes it to hold(), which keeps the weapon's pointer and the affector's holder in
 * step. After that, step() lets go of an affector that is fully grown or follows another element,
 * resetState() lets go and fades it out, and dropAffector() clears the pointer when the manager
 * calls. isEngaged() reads nothing but this pointer.
 */
#include "Game/Units/Weapons/WeaponAffector.h"

#include "Game/Units/Weapons/WeaponFactory.h"
#include "Game/World/Elements/Element.h"
#include "Game/World/Fields/AffectorManager.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"

WeaponAffector::WeaponAffector(XmlElement* element, ComponentOwner* owner) : WeaponWithCannons(element, owner)
{
    loadAffectorData(element);
    weaponType = WeaponFactory::affector;
}

WeaponAffector::~WeaponAffector()
{
    // The affector outlives the weapon: it must not warn a weapon that is gone.
    hold(nullptr);
}

void WeaponAffector::loadAffectorData(XmlElement* element)
{
    XmlElement* data = element ? element->firstChildElement("WeaponAffectorData") : nullptr;
    if (!data)
        return;
    data->queryFloatAttribute("AffectorPower", &affectorPower);
    data->queryIntAttribute("AffectorType", &volleyAffectorType);
}

void WeaponAffector::saveWeaponData(XmlElement* element)
{
    if (!element)
        return;
    saveTurretData(element);
    XmlElement* data = new XmlElement("WeaponAffectorData");
    data->setFloatAttribute("AffectorPower", affectorPower);
    data->setIntAttribute("AffectorType", volleyAffectorType);
    element->linkEndChild(data);
}

void WeaponAffector::reset()
{
    WeaponWithCannons::reset();
    resetState();
    resetFiringTurn();
}

void WeaponAffector::setActive(bool withEffects)
{
    resetState();
    WeaponWithCannons::setActive(withEffects);
}

void WeaponAffector::refresh()
{
    WeaponWithCannons::refresh();
    resetState();
}

void WeaponAffector::resetState()
{
    if (!currentAffector)
        return;
    Affector* ending = currentAffector;
    // Let go before vanish(), so that whatever the manager does with the ending affector finds
    // this weapon no longer registered as its holder.
    hold(nullptr);
    ending->vanish(endFadeSeconds);
}

void WeaponAffector::hold(Affector* affector)
{
    if (currentAffector == affector)
        return;
    // The holder is cleared only if it is still this weapon; an affector that has meanwhile been
    // given another holder keeps it.
    if (currentAffector && currentAffector->getHolder() == this)
        currentAffector->setHolder(nullptr);
    currentAffector = affector;
    if (currentAffector)
        currentAffector->setHolder(this);
}

void WeaponAffector::dropAffector(Affector* affector)
{
    // No setHolder() here: the call comes from the manager's side, so just the weapon's pointer
    // goes. A call about an older affector leaves the current one held.
    if (affector == currentAffector)
        currentAffector = nullptr;
}

void WeaponAffector::step()
{
    WeaponWithCannons::step();
    if (!currentAffector)
        return;
    const bool growing = currentAffector->isPermanent() || currentAffector->getFadeFactor() < 1.0f;
    const Element* owner = getOwnerElementOf();
    // Letting go does not end the affector: it runs on by itself, and the weapon merely stops
    // counting as engaged.
    if (!growing || !owner || currentAffector->getFollowed() != owner)
        hold(nullptr);
}

void WeaponAffector::fire()
{
    if (!isReady())
        return;
    Weapon::fire();
    stampFire();
    Element* owner = getOwnerElementOf();
    AffectorManager* affectors = Singleton<AffectorManager>::instance;
    const Ogre::ColourValue colour = getOwnerColour();
    const Ogre::Quaternion weaponOrientation = getWorldOrientation();
    for (int index = 0; index < cannonCount(); ++index)
    {
        const WeaponCannon& cannon = *getCannon(index);
        if (!cannon.firesInTurn(firingTurn))
            continue;
        // The cannon's roll and any dispersion play no part: the affector looks along the cannon.
        const Ogre::Vector3 direction = weaponOrientation * cannon.firingDirection;
        // UNIT_Y is the fallback axis for a direction exactly opposite to UNIT_Z, where the
        // shortest rotation has no axis of its own.
        const Ogre::Quaternion orientation = Ogre::Vector3::UNIT_Z.getRotationTo(direction, Ogre::Vector3::UNIT_Y);
        const Ogre::Vector3 position = getMuzzlePosition(index);
        AffectorRequest request;
        request.requester = owner;
        request.exclusionMode = volleyExclusionMode;
        request.type = volleyAffectorType;
        // The request points at locals of this function, so they must live until createAffector()
        // has returned.
        request.position = &position;
        request.orientation = &orientation;
        request.startScale = volleyScale;
        request.power = affectorPower;
        request.colour = &colour;
        request.createWhenNoneFree = true;
        // A kind the manager does not know creates nothing: the last affector made stays held.
        if (Affector* affector = affectors ? affectors->createAffector(request) : nullptr)
        {
            if (owner)
                owner->attach(affector, false, false, false, nullptr, nullptr);
            // With several cannons in one turn each new affector replaces the one before, which
            // loses its holder but stays attached to the owner.
            hold(affector);
        }
        if (SoundManager* sound = Singleton<SoundManager>::instance)
            sound->playEffect(launchSound, getWorldPosition(), launchVolume, 0.0f);
    }
    advanceFiringTurn();
}

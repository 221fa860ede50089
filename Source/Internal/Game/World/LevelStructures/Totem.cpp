/*
 * Builds standing stones from a TOTEM file and carries out their rules for souls, guarded extras,
 * keys, damage and contacts. The constructor loads the settings and calls restart, and reset calls
 * it as well; since restart clears the guarded extra and the key, both have to be set after the
 * stone is created or reset. consumeSoul counts the souls down and asks for destruction at zero.
 * The guarded extra is dropped from updateVisuals once the main hull is dead, whereas the key is
 * dropped inside destroy, before the compound's own destruction.
 */
#include "Game/World/LevelStructures/Totem.h"

#include "Game/Rules/BackupManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/Units/Modules/Module.h"
#include "Game/Units/Modules/ModuleWeaponry.h"
#include "Game/Units/Players/Player.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/World/Fields/Asteroid.h"
#include "Game/World/LevelStructures/DropServices.h"
#include "Game/World/Elements/GlyphNumeral.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/HighlightAnimator.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlFile.h"
#include "GameEngine/Physics/Component.h"
#include "GameEngine/Physics/Hull.h"
#include "GameEngine/Physics/PhysicalObject.h"
#include "GameEngine/Physics/Structure.h"
#include "GameEngine/Physics/VitalHull.h"
#include "GameEngine/Scene/MarkerProgram.h"
#include "GameEngine/Scene/Prompter.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReport.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReadScope.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int extraKind = 3;
constexpr int keyKind = 13;

Player* sessionPlayer()
{
    const SessionManager* session = Singleton<SessionManager>::instance;
    return session ? session->player : nullptr;
}
}

Totem::Totem(Player* owner, const std::string& path, const Ogre::Vector3* position,
             const Ogre::Quaternion* orientation)
    : Compound(owner, path, position, orientation)
{
    const XmlReadScope reading(path); // what is built from the file names it in the log
    XmlDocument document;
    if (XmlElement* root = XmlFile::loadRoot(&document, path, "TOTEM"))
    {
        loadTotemData(root);
        restart();
    }
}

Totem::~Totem() = default;

void Totem::loadTotemData(XmlElement* root)
{
    if (XmlElement* data = root->firstChildElement("TotemData"))
        data->queryVector3Attribute("SacredPositionOffset", &sacredPositionOffset);
    else
        logFileLine(root, "no \"TotemData\"; the stone's gate offset stays zero");
    if (XmlElement* souls = root->firstChildElement("SoulsData"))
        souls->queryIntAttribute("SoulsCost", &soulsCost);
    // For these three elements mere presence switches the flag on; no attribute of theirs is read.
    damageChannelling = root->firstChildElement("DamageChanneling") != nullptr;
    neutralColour = root->firstChildElement("UseNeutralColour") != nullptr;
    antagonistColour = root->firstChildElement("UseAntagonistColour") != nullptr;
    if (XmlElement* autoDestruction = root->firstChildElement("AutoDestruction"))
    {
        float distance = 0.0f;
        autoDestruction->queryFloatAttribute("Distance", &distance);
        // The distance is at least the stone's largest scale: a Distance of 5 on a stone whose
        // largest scale is 8 becomes 8 and is stored as 64. Without the block the square stays -1,
        // which hasActivationDistance reports as none.
        distance = std::max(distance, getLargestScale());
        activationDistanceSquared = distance * distance;
        int kind = -1;
        autoDestruction->queryIntAttribute("SpawnerType", &kind);
        // Kinds outside 0 to 2 become -1. The stone then still reacts to its activation distance,
        // but TotemManager::checkTotems raises no spawner for it.
        spawnerKind = kind >= 0 && kind <= 2 ? kind : -1;
    }
}

void Totem::saveTemplate(const std::string& path)
{
    writeTemplate(path, "TOTEM");
}

void Totem::saveData(XmlElement* root)
{
    Compound::saveData(root);
    if (!root)
        return;
    XmlFile::addSeparator(root);
    XmlFile::addElement(root, "TotemData")->setVector3Attribute("SacredPositionOffset", sacredPositionOffset);
    if (soulsCost != 0)
    {
        XmlFile::addSeparator(root);
        XmlFile::addElement(root, "SoulsData")->setUnsignedAttribute("SoulsCost", static_cast<unsigned>(soulsCost));
    }
    const std::pair<bool, const char*> markers[] = {{damageChannelling, "DamageChanneling"},
                                                    {neutralColour, "UseNeutralColour"},
                                                    {antagonistColour, "UseAntagonistColour"}};
    // Each flag is saved as an empty element and left out when false, because loadTotemData takes
    // presence alone for true.
    for (const auto& marker : markers)
        if (marker.first)
        {
            XmlFile::addSeparator(root);
            XmlFile::addElement(root, marker.second);
        }
    // The test also keeps the -1 that stands for no activation distance away from the square root
    // below.
    if (activationDistanceSquared > 0.0f)
    {
        XmlFile::addSeparator(root);
        XmlElement* block = XmlFile::addElement(root, "AutoDestruction");
        block->setFloatAttribute("Distance", std::sqrt(activationDistanceSquared));
        block->setIntAttribute("SpawnerType", spawnerKind);
    }
}

void Totem::reset(Player* newOwner, const Ogre::Vector3* position, const Ogre::Quaternion* orientation)
{
    Compound::reset(newOwner, position, orientation);
    restart();
}

void Totem::restart()
{
    enableSimulation(isUnitOrProjectile());
    clearCollisionFlags();
    soulsRemaining = soulsCost;
    // Cleared so that a stone reused from the pool does not drop the extra or the key of its
    // previous use.
    guardedExtra = -1;
    keyTarget = nullptr;
    keyExtra = 0;
    if (Component* main = getMainHull())
    {
        const std::vector<MarkerProgram*>& programs = main->getMarkers();
        if (programs.size() < 2)
            for (MarkerProgram* program : programs)
            {
                const int forced = program ? program->getForcedKind() : -1;
                // A program is started when its forced kind is 1 or lies outside 0 to highestKind;
                // one forced to another kind within that range is left as it is.
                if (!program || (forced >= 0 && forced <= MarkerProgram::highestKind && forced != 1))
                    continue;
                const int speed = forced == 1 ? program->getForcedSpeed() : 1;
                program->start(0.2f, 1, MarkerProgram::defaultRepetitions(1), speed);
            }
    }
    if (soulsRemaining > 0)
        showSouls();
}

void Totem::showSouls()
{
    if (Prompter* shown = getPrompter())
        shown->setText(0.0f, -1.0f, toGlyphNumeral(soulsRemaining), true, 0.0f);
}

// With a cost of 3, the third call brings the count to zero and requests the destruction. Further
// calls do not lower the count or repeat the request, but they still colour the stone and flash
// it.
void Totem::consumeSoul(const Ogre::ColourValue& colour)
{
    if (soulsRemaining > 0)
    {
        --soulsRemaining;
        if (SoundManager* sound = Singleton<SoundManager>::instance)
            sound->playEffect(soulSound, Ogre::Vector3::ZERO, 1.0f);
        if (soulsRemaining == 0)
        {
            // Both branches of destroyAfter come to the same 20 seconds here, since the delay
            // passed in is the one damage-channelling stones use anyway.
            destroyAfter(channelledDelay);
            if (guardedExtra >= 0)
                if (BackupManager* backups = Singleton<BackupManager>::instance)
                    backups->selectFreeBackup();
        }
    }
    showSouls();
    setColour(colour, true);
    if (HighlightAnimator* highlights = Singleton<HighlightAnimator>::instance)
        highlights->addElementGlowFlash(1.0f, this, colour);
}

void Totem::update()
{
    Compound::update();
    // The search for the nearest unit is skipped for stones without an active weapon.
    if (!hasActiveWeapon())
        return;
    UnitManager* units = Singleton<UnitManager>::instance;
    Ogre::Vector3 position;
    getPosition(position);
    const Player* owner = getOwner();
    // A stone without an owner searches as team -1, and without a unit manager the weaponry's
    // target is set to null.
    setWeaponryTarget(units ? units->findNearestUnitElement(owner ? owner->getTeam() : -1, position) : nullptr);
}

void Totem::updateVisuals()
{
    Compound::updateVisuals();
    if (isMainHullAlive() || guardedExtra < 0)
        return;
    Ogre::Quaternion orientation;
    getOrientation(orientation);
    DropServices::current().createItem(sessionPlayer(), extraKind, getCentre(), orientation, guardedExtra);
    // Clearing the extra makes the drop happen once; otherwise each later frame with a dead main
    // hull would create another item.
    guardedExtra = -1;
}

Ogre::Vector3 Totem::getCentre() const
{
    Ogre::Vector3 centre;
    const Structure* hulls = builtStructure();
    if (!hulls || hulls->getHullCount() < 2)
        return getPosition(centre);
    centre = Ogre::Vector3::ZERO;
    for (const Hull* hull : hulls->getHulls())
        centre += hull->getWorldPosition();
    // Each hull counts the same whatever its size: three hulls at x = 0, 1 and 5 give a centre at
    // x = 2.
    return centre / static_cast<float>(hulls->getHullCount());
}

void Totem::destroy(bool withEffects)
{
    // The key has to be handled before Compound::destroy, while the stone can still be found
    // alive. A stone that is already dead, or one destroyed without effects, drops no key.
    if (isAlive() && withEffects && keyTarget)
    {
        Ogre::Vector3 position;
        Ogre::Quaternion orientation;
        getPosition(position);
        getOrientation(orientation);
        DropServices& drops = DropServices::current();
        Element* key = drops.createItem(sessionPlayer(), keyKind, position, orientation, 0);
        // The link needs both the created item and a known record, since the record's text is
        // handed over with it.
        if (key && drops.hasRecord(keyExtra))
            drops.setKey(key, keyTarget, keyExtra, drops.getRecordText(keyExtra));
    }
    Compound::destroy(withEffects);
}

void Totem::destroyAfter(float seconds)
{
    // A damage-channelling stone ignores the requested time: destroyAfter(0) from
    // TotemManager::destroyDungeonTotems still leaves it standing for 20 seconds, and it then ends
    // through killAfter.
    if (damageChannelling)
        killAfter(channelledDelay);
    else
        Element::destroyAfter(seconds);
}

float Totem::applyHit(Element* source, float amount, btCollisionShape* part, const Ogre::ColourValue* hitColour,
                      int mode)
{
    // The weaponry is asked first. Any non-zero amount it takes ends the hit there, and the
    // stone's hulls are left out of it.
    if (ModuleWeaponry* arms = getWeaponry())
    {
        const float taken = arms->applyHit(source, amount, part, hitColour, mode);
        if (taken != 0.0f)
            return taken;
    }
    if (!damageChannelling)
        return hasVitalHulls() ? Compound::applyHit(source, amount, part, hitColour, mode) : 0.0f;
    // Each pass overwrites vital, so after the loop it holds the first vital hull in hull order,
    // or null when there is none; in that case the hit takes nothing.
    const Structure* hulls = builtStructure();
    VitalHull* vital = nullptr;
    if (hulls)
        for (Hull* hull : hulls->getHulls())
            if ((vital = hull->asVitalHull()) != nullptr)
                break;
    if (!vital)
        return 0.0f;
    // The struck part is replaced by the vital hull's shape, so the hit counts against that hull
    // wherever the stone was touched.
    const float taken = Compound::applyHit(source, amount, vital->getShape(), hitColour, mode);
    if (HighlightAnimator* highlights = Singleton<HighlightAnimator>::instance)
    {
        highlights->finishElementEffects(this);
        const Ogre::ColourValue own = colour;
        if (mode == 0)
            highlights->addElementGlowFlash(1.0f, this, own);
        else if (mode == 1)
        {
            // The tint shows the share of life lost; a main hull without a maximum life has no
            // share to show and takes no tint (not a full one).
            const Component* main = getMainHull();
            const float maximum = main ? main->getMaximumLife() : 0.0f;
            // The life is read after the hit has been applied: 150 left of 200 gives a ratio of
            // 0.75 and a tint of 0.25. A maximum above 0 also proves that main is not null, which
            // the call to getLife relies on.
            const float ratio = maximum > 0.0f ? std::clamp(main->getLife() / maximum, 0.0f, 1.0f) : 1.0f;
            highlights->addElementColourSet(1.0f - ratio, this, own);
        }
    }
    return taken;
}

int Totem::onContact(btCollisionShape* ownPart, ContactElement* other, btCollisionShape* otherPart,
                     const Ogre::Vector3& point)
{
    Component* hull = findHull(ownPart);
    if (!hull)
        return 1;
    Element* holder = static_cast<Element*>(hull->getOwner());
    // A hull may belong to another element, which then answers first, and a non-zero answer from
    // it settles the contact. The comparison with this prevents the stone from calling itself
    // without end.
    if (holder && holder != this && holder->onContact(ownPart, other, otherPart, point))
        return 1;
    Element* element = dynamic_cast<Element*>(other);
    if (!element)
        return 1;
    if (!element->hasContactResponse())
        return 0;
    // While the stone is still materialising, an asteroid touching it is destroyed at once, and
    // the contact is still answered with 1.
    if (isMaterialising())
        if (Asteroid* asteroid = element->asAsteroid())
            asteroid->destroyAfter(0.0f);
    return 1;
}

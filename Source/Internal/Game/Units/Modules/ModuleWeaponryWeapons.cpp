/*
 * Reads a unit file's weapons, owns them and files them by priority into a fixed set of groups.
 * Each logic step runs the AI behaviour first, if it is in charge, and then the weapons; render
 * steps animate them. Queries about range, distance, charge and launch velocity scan the groups
 * and reduce the answers to one value, with a special value such as -1 where there is none. Vital
 * layers switch whole groups on and off.
 */
#include "Game/Units/Modules/ModuleWeaponryWeapons.h"

#include "Game/Units/Core/Unit.h"
#include "Game/Units/Modules/AIModuleWeaponry.h"
#include "Game/Units/Modules/SectionWalk.h"
#include "Game/Units/Weapons/Weapon.h"
#include "Game/Units/Weapons/WeaponFactory.h"
#include "Game/World/Elements/Compound.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlFile.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReport.h"

#include <algorithm>

namespace
{
// The section the weapon list reads: the AI one when the file has it.
const char* sectionOf(XmlElement* root)
{
    // The human section is chosen only if it exists and the AI one does not; a null root or a file
    // with neither yields the AI name.
    if (root && !root->firstChildElement("WEAPONRYWEAPONSAI") && root->firstChildElement("WEAPONRYWEAPONSHUMAN"))
        return "WEAPONRYWEAPONSHUMAN";
    return "WEAPONRYWEAPONSAI";
}
}

ModuleWeaponryWeapons::ModuleWeaponryWeapons(Compound* owner, XmlElement* root, const std::string& section)
    : ModuleWeaponry(owner, section)
{
    loadWeapons(root);
}

// This body runs before the base destructor deletes the behaviour, so the behaviour outlives the
// weapons.
ModuleWeaponryWeapons::~ModuleWeaponryWeapons()
{
    for (Group& group : groups)
    {
        for (Weapon* weapon : group)
            delete weapon;
        group.clear();
    }
}

void ModuleWeaponryWeapons::loadWeapons(XmlElement* root)
{
    computerControlled = true;
    behaviour = nullptr;
    // clear() drops the raw pointers without deleting the weapons, so the lists must own nothing
    // at this point, as is the case during construction.
    for (Group& group : groups)
    {
        group.clear();
        group.reserve(groupReserve);
    }
    // This local hides the string member of the same name for the rest of the method; the tag read
    // depends on the file, not on that member.
    XmlElement* section = root ? root->firstChildElement(sectionOf(root)) : nullptr;
    if (!section)
        return;
    XmlElement* child = SectionWalk::firstElement(section);
    const int number = SectionWalk::checkedCount(section, child, "weapons", "Weapon");
    // An unknown type builds nothing but uses up its child; the count never runs past them. An
    // element of another name is no weapon: it is passed over without using up the count, so
    // that the weapons after it are still read.
    XmlElement* stranger = nullptr;
    // With a count of 2 and the children Weapon, Other, Weapon, index goes 1, 1, 2 and both
    // weapons are read.
    for (int index = 0; index < number && child; child = SectionWalk::nextElement(child))
    {
        if (child->value() != "Weapon")
        {
            // Only the first stranger is kept, so a section yields one log line however many there
            // are.
            stranger = stranger ? stranger : child;
            continue;
        }
        ++index;
        int type = -1;
        child->queryIntAttribute("WeaponType", &type);
        if (Weapon* weapon = WeaponFactory::createWeapon(type, child, owner))
            addWeapon(weapon);
    }
    if (stranger)
        logFileLine(stranger, "\"" + section->value() + "\" holds elements other than \"Weapon\" (the first is \"" +
                                  stranger->value() + "\"); they are passed over");
}

// Takes ownership in every case: the weapon is either stored in its group or deleted, so a caller
// must not use the pointer afterwards without knowing its priority was valid.
void ModuleWeaponryWeapons::addWeapon(Weapon* weapon)
{
    if (!weapon)
        return;
    const int priority = weapon->getPriority();
    // Must come before the cast to size_t below, where a negative priority would turn into a huge
    // index.
    if (priority < 0 || priority >= groupCount)
    {
        logReadLine("Weaponry of " + section + ": a weapon of WeaponPriority " + std::to_string(priority) +
                        " (groups are 0 to 4) is left out",
                    2);
        delete weapon;
        return;
    }
    groups[static_cast<size_t>(priority)].push_back(weapon);
}

// No bounds check: group must be from 0 to groupCount - 1 and index below the size of that group.
Weapon* ModuleWeaponryWeapons::getWeapon(int group, int index) const
{
    return groups[static_cast<size_t>(group)][static_cast<size_t>(index)];
}

int ModuleWeaponryWeapons::getWeaponCount() const
{
    int count = 0;
    for (const Group& group : groups)
        count += static_cast<int>(group.size());
    return count;
}

int ModuleWeaponryWeapons::getMaxCannonCount()
{
    int largest = 0;
    forEachWeapon([&largest](Weapon* weapon) { largest = std::max(largest, weapon->getCannonCount()); });
    return largest;
}

// Searches from the last group to the first, and backwards within each, so the highest-priority
// number and the latest-added weapon win. The first answer other than -1 is returned, even if it
// is 0.
float ModuleWeaponryWeapons::getChargeProgress(int kind)
{
    for (int group = groupCount - 1; group >= 0; --group)
    {
        const Group& weapons = groups[static_cast<size_t>(group)];
        for (auto weapon = weapons.rbegin(); weapon != weapons.rend(); ++weapon)
        {
            const float progress = (*weapon)->getChargeProgress(kind);
            if (progress != -1.0f)
                return progress;
        }
    }
    return -1.0f;
}

float ModuleWeaponryWeapons::getSecondsSinceAnyFire()
{
    // The start value is both the ceiling and the answer when there are no weapons.
    float smallest = 1000.0f;
    forEachWeapon([&smallest](Weapon* weapon) { smallest = std::min(smallest, weapon->getSecondsSinceFire()); });
    return smallest;
}

// Answers the squared distance from the target to the nearest weapon, so a weapon 30 units away
// gives 900. The two empty cases differ: 0 without a target, -1 with a target but no weapons.
float ModuleWeaponryWeapons::getTargetDistanceSquared()
{
    Element* target = getTarget();
    if (!target)
        return 0.0f;
    if (getWeaponCount() == 0)
        return -1.0f;
    Ogre::Vector3 position;
    target->getPosition(position);
    // A squared distance cannot be negative, so a negative value here means that no weapon has
    // been measured yet.
    float smallest = -1.0f;
    forEachWeapon([&](Weapon* weapon) {
        const float distance = position.squaredDistance(weapon->getWorldPosition());
        if (smallest < 0.0f || distance < smallest)
            smallest = distance;
    });
    return smallest;
}

// Ranges 200 and 500 give 500, while 200 and -1 give -1 at once. Without weapons the result is 0,
// not -1.
float ModuleWeaponryWeapons::getMaxRange()
{
    float largest = 0.0f;
    for (const Group& group : groups)
        for (Weapon* weapon : group)
        {
            const float range = weapon->getRange();
            if (range < 0.0f)
                return -1.0f;
            largest = std::max(largest, range);
        }
    return largest;
}

// Only groups 0 and 1 are searched, group 0 first; the first non-zero velocity is taken, not the
// fastest.
Ogre::Vector3 ModuleWeaponryWeapons::getLaunchVelocity()
{
    for (int group = 0; group < 2; ++group)
        for (Weapon* weapon : groups[static_cast<size_t>(group)])
            if (weapon->getLaunchVelocity() != Ogre::Vector3::ZERO)
                return weapon->getLaunchVelocity();
    return Ogre::Vector3::ZERO;
}

// Same search as getLaunchVelocity but passing over missile launchers, so the two differ when a
// launcher comes first.
Ogre::Vector3 ModuleWeaponryWeapons::getDirectLaunchVelocity()
{
    for (int group = 0; group < 2; ++group)
        for (Weapon* weapon : groups[static_cast<size_t>(group)])
            if (!weapon->launchesMissiles() && weapon->getLaunchVelocity() != Ogre::Vector3::ZERO)
                return weapon->getLaunchVelocity();
    return Ogre::Vector3::ZERO;
}

bool ModuleWeaponryWeapons::launchesMissiles()
{
    bool any = false;
    forEachWeapon([&any](Weapon* weapon) { any = any || weapon->launchesMissiles(); });
    return any;
}

void ModuleWeaponryWeapons::reset()
{
    forEachWeapon([](Weapon* weapon) {
        weapon->reset();
        // Restores full opacity, undoing what an earlier applyAlpha left on the weapon.
        weapon->setAlpha(1.0f);
    });
}

void ModuleWeaponryWeapons::save(XmlElement* root)
{
    if (!root)
        return;
    // The tag follows the kind of this object, through the virtual asAI(), and not the section
    // name passed to the constructor.
    XmlElement* section =
        XmlFile::addElement(root, asAI() ? "WEAPONRYWEAPONSAI" : "WEAPONRYWEAPONSHUMAN");
    section->setUnsignedAttribute("Number", static_cast<unsigned>(getWeaponCount()));
    forEachWeapon([section](Weapon* weapon) { weapon->saveWeaponData(XmlFile::addElement(section, "Weapon")); });
}

void ModuleWeaponryWeapons::update()
{
    if (computerControlled && behaviour)
    {
        Unit* unit = owner ? owner->asUnit() : nullptr;
        // Braking pauses only the behaviour; the weapons below still step. An owner that is not a
        // unit never counts as braking.
        if (!unit || !unit->isBraking())
            behaviour->step();
    }
    forEachWeapon([](Weapon* weapon) { weapon->step(); });
}

void ModuleWeaponryWeapons::updateFrame()
{
    // Without a clock each call is treated as a render step.
    const GameClock* clock = Singleton<GameClock>::instance;
    if (clock && !clock->renderStep)
        return;
    forEachWeapon([](Weapon* weapon) {
        weapon->frameStep();
        if (weapon->getMobilityType() != -1)
            weapon->animateMobileObjects();
    });
}

void ModuleWeaponryWeapons::destroy(bool withEffects)
{
    forEachWeapon([withEffects](Weapon* weapon) { weapon->setActive(withEffects); });
}

// Finds the weapon by the identity of its collision shape. If several hittable weapons share that
// shape, each takes the full amount and the results are added up.
float ModuleWeaponryWeapons::applyHit(Element* source, float amount, btCollisionShape* part,
                                      const Ogre::ColourValue* hitColour, int mode)
{
    if (!part)
        return 0.0f;
    const Ogre::ColourValue colour = hitColour ? *hitColour : Ogre::ColourValue::White;
    float taken = 0.0f;
    forEachWeapon([&](Weapon* weapon) {
        if (weapon->getShape() == part && weapon->canBeHit())
            taken += weapon->applyDamage(source, amount, colour, mode);
    });
    return taken;
}

void ModuleWeaponryWeapons::applyAlpha(float alpha)
{
    forEachWeapon([alpha](Weapon* weapon) { weapon->setAlpha(alpha); });
}

void ModuleWeaponryWeapons::setColour(const Ogre::ColourValue& colour)
{
    forEachWeapon([&colour](Weapon* weapon) { weapon->AliveObject::setColour(colour); });
}

void ModuleWeaponryWeapons::setMaterialParameters(const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
                                                  const std::vector<std::string>* names, bool resnapshot)
{
    forEachWeapon([&](Weapon* weapon) { weapon->setColours(diffuse, emissive, names, resnapshot); });
}

void ModuleWeaponryWeapons::setMaterialColour(float factor, float red, float green, float blue,
                                              const std::vector<std::string>* names, bool skipDiffuse,
                                              bool skipEmissive)
{
    forEachWeapon([&](Weapon* weapon) {
        weapon->blendColours(factor, red, green, blue, names, skipDiffuse, skipEmissive);
    });
}

void ModuleWeaponryWeapons::setQueryFlags(uint32_t flags)
{
    forEachWeapon([flags](Weapon* weapon) { weapon->setQueryFlags(flags); });
}

void ModuleWeaponryWeapons::activateVitalLayer()
{
    const int layer = owner ? owner->getCurrentVitalLayer() : 0;
    for (int group = 0; group < groupCount; ++group)
    {
        // Group 0 stays on at any layer. At layer 2, groups 2 and up are on as well and group 1 is
        // off.
        const bool enabled = group == 0 || group >= layer;
        for (Weapon* weapon : groups[static_cast<size_t>(group)])
            weapon->setEnabled(enabled);
    }
}

// Switches off groups 1 up to and including the current layer, and leaves the others as they are.
// At layer 2 that is groups 1 and 2, whereas activateVitalLayer would leave group 2 on.
void ModuleWeaponryWeapons::clearVitalLayer()
{
    const int layer = owner ? owner->getCurrentVitalLayer() : 0;
    for (int group = 1; group < groupCount && group <= layer; ++group)
        for (Weapon* weapon : groups[static_cast<size_t>(group)])
            weapon->setEnabled(false);
}

// Places each weapon along the aim direction at its present distance from the parent node's
// origin. With an unrotated hull, an identity aim and a distance of 3, it lands at (0, 0, 3); any
// sideways offset is replaced, only the length survives.
void ModuleWeaponryWeapons::aimMounts(const Ogre::Quaternion& aim)
{
    forEachWeapon([&aim](Weapon* weapon) {
        const Component* hull = weapon->getParentHull();
        const Ogre::Quaternion hullOrientation = hull ? hull->getWorldOrientation() : Ogre::Quaternion::IDENTITY;
        const float distance = weapon->getNodePosition().length();
        // The inverse hull orientation cancels the hull's own turn, since the aim is given in
        // world space but the node position is relative.
        weapon->setNodePosition((hullOrientation.Inverse() * aim) * Ogre::Vector3::UNIT_Z * distance);
        weapon->setWorldOrientation(aim);
    });
}

// Turns position and orientation from their current values, so repeated calls add up, unlike
// aimMounts, which sets an absolute aim. The owner's orientation is part of the rotation, so even
// an identity turn moves the mounts when the owner is rotated.
void ModuleWeaponryWeapons::turnMounts(const Ogre::Quaternion& turn)
{
    Ogre::Quaternion ownerOrientation = Ogre::Quaternion::IDENTITY;
    if (owner)
        owner->getOrientation(ownerOrientation);
    const Ogre::Quaternion rotation = ownerOrientation * turn;
    forEachWeapon([&rotation](Weapon* weapon) {
        weapon->setNodePosition(rotation * weapon->getNodePosition());
        weapon->setNodeOrientation(rotation * weapon->getNodeOrientation());
    });
}

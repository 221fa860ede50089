#pragma once
// What knockers, totems and dungeons ask of the item and spawner managers: items dropped at a
// place (extras, keys, puzzle rewards), the thisauros records that extras stand for, the key's
// target, and enemy nests. The default services pass these on to the item and spawner managers
// (logging each request when a manager is missing); tests install services of their own to see
// what was asked.

#include <OgreQuaternion.h>
#include <OgreUTFString.h>
#include <OgreVector.h>

class Element;
class Player;

class DropServices
{
public:
    static constexpr int defaultRecordCount = 12;

    virtual ~DropServices() = default;

    // The item of the kind placed at the pose for the owner (index: the thisauros record of an
    // extra); null when none was built.
    virtual Element* createItem(Player* owner, int kind, const Ogre::Vector3& position,
                                const Ogre::Quaternion& orientation, int index);
    // Whether the index names a thisauros record, and whether that record is collected.
    virtual bool hasRecord(int index) const;
    virtual bool isRecordCollected(int index) const;
    virtual Ogre::UTFString getRecordText(int index) const;
    // Tells a key item which element it opens, with its record and text.
    virtual void setKey(Element* key, Element* target, int recordIndex, const Ogre::UTFString& text);
    // An enemy nest of the kind (0 to 2) at the pose; null when none was built.
    virtual Element* createSpawner(int kind, const Ogre::Vector3& position, const Ogre::Quaternion& orientation);
    // The nest's units, their count and the squared distance at which it wakes.
    virtual void setSpawnerUnits(Element* spawner, int unitType, int count, float activationDistanceSquared);

    // The services in use: the installed ones, else the logging defaults.
    static DropServices& current();
    // Installs services (not owned); null goes back to the defaults.
    static void install(DropServices* services);
};

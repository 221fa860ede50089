#pragma once
// Builds and keeps the shrines of a level: places them from their templates by kind, colours
// their altar lights in the current area's colour and, in story play, puts up the gates beside
// them. It rebuilds their progress wheels at level set-up, fills their thisauros prompters from
// the item manager's thisauros records, starts the wheels and queues their presentations, and
// answers the shrines' centre and whether a wheel has set off the final boss fight.

#include "Game/World/Elements/PooledElementManager.h"

#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <string>

class Shrine;

class ShrineManager : public PooledElementManager
{
public:
    static constexpr int32_t poolCapacity = 5;
    // The goal mode of story play, the only one with gates beside the shrines.
    static constexpr int32_t storyMode = 0;

    ShrineManager() : PooledElementManager(poolCapacity) {}
    ~ShrineManager() override;
    ShrineManager(const ShrineManager&) = delete;
    ShrineManager& operator=(const ShrineManager&) = delete;

    // "..//XML//Shrines//" + the kind's name + ".xml": 0 "Shrine0", 1 "Shrine1", 2 "ShrineNerit",
    // 3 "3", 4 "4"; any other kind has an empty name.
    static std::string templatePath(int kind);

    // A pooled shrine of the kind placed again, or a new one from its template; coloured, with
    // its gates in story play. Null when the template builds no shrine (logged).
    Shrine* createShrine(int kind, const Ogre::Vector3& position, const Ogre::Quaternion& orientation);
    // Every shrine, active or free, builds its wheel (once); the free ones fade to nothing.
    void restartShrines();
    // At a play state's start: every shrine, active or free, rebuilds its progress wheel; the
    // free ones are made invisible.
    void resetShrines();
    // Shows the collected thisauros on every active shrine's prompters, record k on prompter k.
    void syncWithItems();
    // Starts every active shrine's wheel, or marks the start pending where no wheel stands yet.
    void startCentrepieces();
    // Every active shrine's wheel queues its presentation.
    void refreshCentrepieces();
    // Whether an active shrine's wheel has set off the final boss fight (pending value above 0).
    bool hasBusyCentrepiece() const;
    // The mean sacred position of the active shrines; zero without one.
    Ogre::Vector3 getCentre() const;

private:
    void colourShrine(Shrine* shrine) const;
    void placeGates(Shrine* shrine) const;
    template <typename Function>
    void forEachActive(Function function) const;
};

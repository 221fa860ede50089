#pragma once
// The cockpit: the HUD pieces that hang in front of the camera during play and show the state of
// the player's ship. It owns the spirit model, the orbit display, the compass arrows and the bonus
// rings (when built with the full set) and the seven weapon-charge icons, which it shows in a
// column whenever the boost's or a weapon's charge drops from full. The HUD manager holds the one
// cockpit, updates it once per pass and resets it.

#include "Game/Presentation/HudWeaponIcon.h"
#include "Game/World/Elements/ObjectPool.h"

#include <OgreColourValue.h>
#include <OgreVector.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class HudBonusRings;
class HudCompassArrows;
class HudOrbitDisplay;
class HudSpiritModel;
class ModelObject;

class HudCockpit
{
public:
    HudCockpit(const std::string& fontName, const std::string& materialSchemeName, ModelObject* parent,
               ModelObject* orbitParent, const Ogre::Vector3& compassPosition, const Ogre::Vector3& iconColumnPosition,
               const Ogre::Vector3& spiritPosition, float size, const Ogre::ColourValue& colour, bool full);
    ~HudCockpit();
    HudCockpit(const HudCockpit&) = delete;
    HudCockpit& operator=(const HudCockpit&) = delete;

    // Once per pass; works on render steps only.
    void update();
    // Every piece back to its idle look, every icon hidden.
    void reset();

    // The charge of an icon type on the session's player ship: type 0 the boost, type i the
    // weapon of index i - 1; -1 when the ship has no such weapon (or there is no ship).
    static float readCharge(int type);
    // Where the update reads the charges (the player ship's unless a driver gives its own).
    std::function<float(int)> chargeReader = &HudCockpit::readCharge;

    HudSpiritModel* spiritModel = nullptr;     // owned
    HudOrbitDisplay* orbitDisplay = nullptr;   // owned
    HudCompassArrows* compassArrows = nullptr; // owned
    HudBonusRings* bonusRings = nullptr;       // owned
    std::array<float, HudWeaponIcon::typeCount> chargeLevels{};
    ObjectPool<HudWeaponIcon> iconPool{HudWeaponIcon::typeCount};
    std::vector<int32_t> pendingTypes;

private:
    void showPendingIcon();
    void stepIcons();
};

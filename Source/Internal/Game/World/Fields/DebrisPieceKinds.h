#pragma once
// The four classes of debris piece: scattered rocks and scraps (families 0, 3, 4), expanding
// shells (2), puffs (1, 7) and camera-facing flashes (5, 6).

#include "Game/World/Fields/DebrisPiece.h"

#include <OgreQuaternion.h>

class DebrisScatter : public DebrisPiece
{
public:
    DebrisScatter(const std::vector<std::string>& meshNames, const Ogre::Vector3& position, int modelCount, float spread,
                  float scale, float duration);
    const std::vector<Ogre::Vector3>& getDirections() const { return directions; }

protected:
    // unitDirections: the puff's directions are left at length 1.
    DebrisScatter(const std::vector<std::string>& meshNames, const Ogre::Vector3& position, int modelCount, float spread,
                  float scale, float duration, bool unitDirections);
    void drawModelValues(bool restarting) override;
    void animate(float t, float step, float timeScale) override;

    // Each model's direction of flight (length 1 to 1.5; the puff's are unit) and spin rate.
    std::vector<Ogre::Vector3> directions;
    std::vector<float> spins;
    bool unitDirections = false;
};

class DebrisPuff : public DebrisScatter
{
public:
    DebrisPuff(const std::vector<std::string>& meshNames, const Ogre::Vector3& position, int modelCount, float spread,
               float scale, float duration);

protected:
    void animate(float t, float step, float timeScale) override;
};

class DebrisShell : public DebrisPiece
{
public:
    DebrisShell(const std::vector<std::string>& meshNames, const Ogre::Vector3& position, int modelCount, float spread,
                float scale, float duration);

protected:
    void drawModelValues(bool restarting) override;
    void animate(float t, float step, float timeScale) override;
};

class DebrisFlash : public DebrisPiece
{
public:
    DebrisFlash(const std::vector<std::string>& meshNames, const Ogre::Vector3& position, int modelCount, float spread,
                float scale, float duration);

protected:
    void drawModelValues(bool) override {}
    void animate(float t, float step, float timeScale) override;
};

// The orientation of the current scene's first camera rig (forward along its +Z); identity
// without one.
Ogre::Quaternion firstRigOrientation();

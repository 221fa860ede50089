#pragma once
// A unit flown by the AI. For now the part every unit needs of it: the unit type it was loaded
// as, the boss test, its agent and the recolouring of every reset; its behaviours come with the
// AI units.

#include "Game/Units/Core/Unit.h"

#include <memory>

class UnitAgent;

class UnitAI : public Unit
{
public:
    UnitAI(Player* owner, const std::string& path, const Ogre::Vector3* position,
           const Ogre::Quaternion* orientation, int unitType);
    ~UnitAI() override;

    void reset(Player* owner, const Ogre::Vector3* position, const Ogre::Quaternion* orientation) override;
    UnitAI* asUnitAI() override { return this; }
    int getUnitType() const override { return unitType; }
    void respawn(const Ogre::Vector3& position, const Ogre::Quaternion& orientation,
                 const Ogre::Vector3& direction) override;
    void setShowcaseMode(bool value) override { showcase = value; }
    bool isInputEnabled() const override { return inputEnabled; }
    void setInputEnabled(bool value) override { inputEnabled = value; }
    void setSelected(bool) override {}

    // Types 5, 6, 7, 15, 16, 18 and 19 are bosses.
    virtual bool isBoss() const;
    UnitAgent* getAgent() const { return agent.get(); }

private:
    int unitType;
    std::unique_ptr<UnitAgent> agent;
    bool showcase = false;
    bool inputEnabled = true;
};

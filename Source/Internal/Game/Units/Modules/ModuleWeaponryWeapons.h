#pragma once
// The weapon list both weaponry kinds share: five priority groups of owned weapons built by the
// weapon factory from the unit file's weaponry section ("WEAPONRYWEAPONSAI" first, else
// "WEAPONRYWEAPONSHUMAN"), stepped, drawn, damaged, coloured and saved together.

#include "Game/Units/Modules/ModuleWeaponry.h"

#include <OgreQuaternion.h>

#include <array>
#include <vector>

class Weapon;

class ModuleWeaponryWeapons : public ModuleWeaponry
{
public:
    static constexpr int groupCount = 5;
    static constexpr size_t groupReserve = 30;
    using Group = std::vector<Weapon*>;

    ModuleWeaponryWeapons(Compound* owner, XmlElement* root, const std::string& section);
    ~ModuleWeaponryWeapons() override;

    // Module operations.
    void reset() override;
    void save(XmlElement* root) override;
    void update() override;
    void updateFrame() override;
    float applyHit(Element* source, float amount, btCollisionShape* part, const Ogre::ColourValue* hitColour,
                   int mode) override;
    void destroy(bool withEffects) override;
    void applyAlpha(float alpha) override;
    void setColour(const Ogre::ColourValue& colour) override;
    void setMaterialParameters(const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
                               const std::vector<std::string>* names, bool resnapshot) override;
    void setMaterialColour(float factor, float red, float green, float blue, const std::vector<std::string>* names,
                           bool skipDiffuse, bool skipEmissive) override;
    void setQueryFlags(uint32_t flags) override;
    void translate(const Ogre::Vector3&) override {}
    // The hull layers: group 0 always fires; the layer s enables the groups from s up and
    // disables groups 1 to s - 1 (on), or disables groups 1 to s (off).
    void activateVitalLayer() override;
    void clearVitalLayer() override;

    // Weaponry operations.
    float getSecondsSinceAnyFire() override;
    float getTargetDistanceSquared() override;
    float getMaxRange() override;
    Ogre::Vector3 getLaunchVelocity() override;
    Ogre::Vector3 getDirectLaunchVelocity() override;
    bool launchesMissiles() override;

    // Files the weapon in the group of its priority (owned from here on). A priority outside 0
    // to 4 files nothing: the weapon is deleted and logged.
    virtual void addWeapon(Weapon* weapon);
    // No range check on either index.
    virtual Weapon* getWeapon(int group, int index) const;
    virtual int getMaxCannonCount();
    // Groups from 4 down, each from its last weapon: the first charge progress of the kind that
    // is not -1; -1 when none.
    virtual float getChargeProgress(int kind);
    virtual const std::array<Group, groupCount>& getGroups() const { return groups; }

    // The human aim: each weapon keeps its distance from its parent hull's centre and points
    // along aim.
    virtual void aimMounts(const Ogre::Quaternion& aim);
    virtual void turnMounts(const Ogre::Quaternion& turn);

    int getWeaponCount() const;
    // Every weapon of groups 0 to 4 in group and file order.
    template <typename Function>
    void forEachWeapon(Function function) const
    {
        for (const Group& group : groups)
            for (Weapon* weapon : group)
                function(weapon);
    }

protected:
    // The weapon factory: builds every weapon of the section.
    void loadWeapons(XmlElement* root);

    std::array<Group, groupCount> groups;
};

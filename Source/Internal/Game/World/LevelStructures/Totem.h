#pragma once
// A standing stone built on the compound: it may carry weaponry, guard an extra (a thisauros it
// drops when its main hull dies), hold the key to another element, raise a nest when the players
// come near, and take souls: while souls remain its prompter counts them down in glyph numerals.
// Dungeons are laid out of totems; stones that channel damage pass hits to their first vital
// hull and outlive every destruction request by 20 s.

#include "Game/World/Elements/Compound.h"

class Totem : public Compound
{
public:
    static constexpr float channelledDelay = 20.0f;
    static constexpr int soulSound = 93;

    Totem(Player* owner, const std::string& path, const Ogre::Vector3* position,
          const Ogre::Quaternion* orientation);
    ~Totem() override;

    void reset(Player* owner, const Ogre::Vector3* position, const Ogre::Quaternion* orientation) override;
    void saveTemplate(const std::string& path) override;
    void saveData(XmlElement* root) override;
    // The compound's step; armed stones aim at the nearest unit of another player.
    void update() override;
    // The compound's frame work; a stone guarding an extra drops it once its main hull died.
    void updateVisuals() override;
    // A living key stone destroyed with effects drops its key first.
    void destroy(bool withEffects) override;
    void destroyAfter(float seconds) override;
    float applyHit(Element* source, float amount, btCollisionShape* part, const Ogre::ColourValue* hitColour,
                   int mode) override;
    int onContact(btCollisionShape* ownPart, ContactElement* other, btCollisionShape* otherPart,
                  const Ogre::Vector3& point) override;
    Totem* asTotem() override { return this; }
    int getCollisionGroup() const override { return getMass() != 0.0f ? 9 : 10; }
    bool isSwallowable() override { return false; }

    // A soul paid in the payer's colour.
    void consumeSoul(const Ogre::ColourValue& colour);
    bool usesAntagonistColour() const { return antagonistColour; }
    bool usesNeutralColour() const { return neutralColour; }
    bool hasActivationDistance() const { return activationDistanceSquared > 0.0f; }
    float getActivationDistanceSquared() const { return activationDistanceSquared; }
    int getSpawnerKind() const { return spawnerKind; }

    void restart();
    // The main hull's position for a stone of one hull, else the mean of its hulls' positions.
    Ogre::Vector3 getCentre() const;

    const Ogre::Vector3& getSacredPositionOffset() const { return sacredPositionOffset; }
    int getGuardedExtra() const { return guardedExtra; }
    void setGuardedExtra(int extra) { guardedExtra = extra; }
    int getSoulsCost() const { return soulsCost; }
    int getSoulsRemaining() const { return soulsRemaining; }
    bool channelsDamage() const { return damageChannelling; }
    Element* getKeyTarget() const { return keyTarget; }
    int getKeyExtra() const { return keyExtra; }
    void setKey(Element* target, int extra)
    {
        keyTarget = target;
        keyExtra = extra;
    }

private:
    void loadTotemData(XmlElement* root);
    void showSouls();

    Ogre::Vector3 sacredPositionOffset = Ogre::Vector3::ZERO;
    int guardedExtra = -1;
    int soulsCost = 0;
    int soulsRemaining = 0;
    bool damageChannelling = false;
    bool neutralColour = false;
    bool antagonistColour = false;
    Element* keyTarget = nullptr; // not owned
    int keyExtra = 0;
    float activationDistanceSquared = -1.0f;
    int spawnerKind = -1;
};

#pragma once
// A physical object with life: current and maximum life, armour, a colour that hits blend toward
// the hitter's colour, highlight flashes when hit, and the destruction sequence with its effect
// bursts. Base of components, and so of hulls and every ship module.

#include "GameEngine/Physics/DestructionEffects.h"
#include "GameEngine/Physics/EffectsMask.h"
#include "GameEngine/Physics/PhysicalObject.h"

#include <OgreColourValue.h>

#include <cstdint>
#include <string>

class ContactElement;

class AliveObject : public PhysicalObject
{
public:
    explicit AliveObject(XmlElement* element);
    ~AliveObject() override = default;

    void reset() override;
    virtual void destroy(bool withEffects);
    virtual void loadAliveObjectData(XmlElement* element);
    virtual void saveAliveObjectData(XmlElement* parent);
    virtual bool isAlive() const { return life != 0.0f; }
    virtual bool isDestroyed() const { return destroyed; }
    virtual float getLife() const { return life; }
    // Clamped to [0, maximum] when there is a maximum above 0.
    virtual void setLife(float value);
    virtual float getMaximumLife() const { return maximumLife; }
    virtual void setMaximumLife(float value);
    virtual void onDamaged(ContactElement* source, int mode);
    virtual bool hasMaximumLife() const { return maximumLife > 0.0f; }
    virtual bool canBeHit() const { return shape != nullptr && hasMaximumLife(); }
    // Takes amount / mean scale of life (at most what is left); answers the life taken.
    virtual float applyDamage(ContactElement* source, float amount, const Ogre::ColourValue& hitColour, int mode);
    virtual void heal(float amount);
    virtual void kill(bool force);
    virtual Ogre::ColourValue getColour() const { return colour; }
    virtual void setColour(const Ogre::ColourValue& value) { colour = value; }
    virtual void blendColour(const Ogre::ColourValue& target, float t);
    virtual void highlight(int kind, AliveObject* source);
    virtual void highlightLife(AliveObject* source);
    virtual void highlightLoss(AliveObject* source);
    virtual void highlightPop(AliveObject* source);
    // life / maximum, 1 when there is no maximum above 0.
    virtual float getLifeRatio() const;
    virtual void spawnKillEffects();
    virtual void spawnDestroyEffects();
    virtual void spawnEffects(uint32_t mask, float multiplier);
    virtual void spawnAllEffects();

    float getArmour() const { return armour; }
    float getDestructionDelay() const { return destructionDelay; }
    uint32_t getEffectsMaskKill() const { return effectsMaskKill; }
    uint32_t getEffectsMaskDestroy() const { return effectsMaskDestroy; }
    float getEffectMultiplierKill() const { return effectMultiplierKill; }
    float getEffectMultiplierDestroy() const { return effectMultiplierDestroy; }

protected:
    DestructionEffects destructionEffects()
    {
        return {destructionDelay, effectMultiplierKill, effectMultiplierDestroy, effectsMaskKill, effectsMaskDestroy};
    }
    // What reset gives back: full life, not destroyed, the neutral colour.
    void restoreLife();

    float life = 0.0f;
    float maximumLife = 0.0f;
    float armour = 0.0f;
    float destructionDelay = 0.0f;
    float effectMultiplierKill = 1.0f;
    float effectMultiplierDestroy = 1.0f;
    uint32_t effectsMaskKill = 0;
    uint32_t effectsMaskDestroy = 0;
    bool destroyed = false;
    Ogre::ColourValue colour = Ogre::ColourValue(0.0f, 0.0f, 0.0f, 1.0f);
};

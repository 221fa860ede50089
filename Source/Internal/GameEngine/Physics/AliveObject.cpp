/*
 * Carries an object's life from loading through damage to destruction. applyDamage and heal divide
 * by the mean scale and store the result through setLife; a hit that ends the life goes on to
 * kill, which spawns the effects of the kill mask. spawnEffects calls destroy when its mask holds
 * the vanish or pop bit, so kill can lead to destroy and destroy can re-enter itself. reset undoes
 * the life, the destroyed flag and the colour.
 */
#include "GameEngine/Physics/AliveObject.h"

#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/HighlightAnimator.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"

#include <algorithm>

namespace
{
const char* const layoutBlanks = "                  "; // 18
}

AliveObject::AliveObject(XmlElement* element) : PhysicalObject(element)
{
    // Must come before restoreLife, which copies the loaded maximum into life. During construction
    // this virtual call runs this class's version, not a subclass's override.
    loadAliveObjectData(element);
    restoreLife();
    // Ray queries tell alive objects apart by these flags.
    setQueryFlags(2);
}

void AliveObject::restoreLife()
{
    life = maximumLife;
    destroyed = false;
    colour = Ogre::ColourValue(0.0f, 0.0f, 0.0f, 1.0f);
}

void AliveObject::reset()
{
    PhysicalObject::reset();
    restoreLife();
}

void AliveObject::loadAliveObjectData(XmlElement* element)
{
    XmlElement* data = element ? element->firstChildElement("AliveObjectData") : nullptr;
    if (!data)
        return;
    data->queryFloatAttribute("ObjectMaximumLife", &maximumLife);
    data->queryFloatAttribute("ObjectArmor", &armour);
    destructionEffects().read(data);
}

void AliveObject::saveAliveObjectData(XmlElement* parentElement)
{
    if (!parentElement)
        return;
    savePhysicalObjectData(parentElement);
    XmlElement* data = new XmlElement("AliveObjectData");
    data->setFloatAttribute("ObjectMaximumLife", maximumLife);
    data->setFloatAttribute("ObjectArmor", armour);
    data->setAttribute("$", layoutBlanks);
    destructionEffects().write(data, layoutBlanks);
    // The parent element owns data from here on, so it is not deleted in this method.
    parentElement->linkEndChild(data);
}

void AliveObject::setLife(float value)
{
    // With a maximum of 100, 130 is stored as 100 and -5 as 0; without a maximum the value is
    // stored as given.
    life = maximumLife > 0.0f ? std::clamp(value, 0.0f, maximumLife) : value;
}

void AliveObject::setMaximumLife(float value)
{
    maximumLife = value;
    // Lowering the maximum to 60 cuts a life of 80 to 60; raising it does not heal.
    if (isAlive() && maximumLife < life)
        life = maximumLife;
}

void AliveObject::onDamaged(ContactElement*, int) {}

float AliveObject::applyDamage(ContactElement* source, float amount, const Ogre::ColourValue& hitColour, int mode)
{
    if (!isAlive())
        return 0.0f;
    const float meanScale = getMeanScale();
    // An amount of 30 at mean scale 2 takes 15 life. A mean scale of 0 cannot be divided by, so
    // the amount then counts unscaled.
    float taken = meanScale != 0.0f ? amount / meanScale : amount;
    // Life changes go through setLife, so that kinds which react to it (a vital hull drops its
    // lock-on mark at life 0) see the hit that ends them too.
    if (taken >= life)
    {
        taken = life;
        setLife(0.0f);
    }
    else
        setLife(life - taken);
    if (taken > 0.0f)
    {
        // The colour moves at most 0.6 of the way to the hit colour: losing 25 of a maximum of 100
        // blends by 0.15.
        const float share = maximumLife > 0.0f ? std::clamp(taken / maximumLife, 0.0f, 1.0f) : 1.0f;
        blendColour(hitColour, 0.6f * share);
        onDamaged(source, mode);
        // Life is checked again after onDamaged, because an override may have changed it. kill
        // needs force here: life is normally 0 already, and without force it would return before
        // spawning its effects.
        if (isAlive())
            highlight(mode, this);
        else
            kill(true);
    }
    return taken;
}

void AliveObject::heal(float amount)
{
    if (!hasMaximumLife())
        return;
    const float meanScale = getMeanScale();
    setLife(life + (meanScale != 0.0f ? amount / meanScale : amount));
}

void AliveObject::kill(bool force)
{
    if (!force && !isAlive())
        return;
    setLife(0.0f);
    spawnKillEffects();
}

void AliveObject::destroy(bool withEffects)
{
    // A living object spawns the effects of both masks; a dead one only those of the destroy mask,
    // and only while its alpha is above 0.
    if (isAlive())
    {
        // Life must be 0 before the effects start: spawnEffects may call destroy(false), and that
        // inner call must find the object dead.
        setLife(0.0f);
        if (withEffects)
            spawnAllEffects();
    }
    else if (withEffects && getAlpha() > 0.0f)
        spawnDestroyEffects();
    if (body)
    {
        // Both steps are checked first, since an inner destroy call may already have done them.
        if (hasContactResponse())
            setNoContactResponse();
        if (!isSimulationDisabled())
            disableSimulation();
    }
    destroyed = true;
}

void AliveObject::blendColour(const Ogre::ColourValue& target, float t)
{
    setColour(colour + (target - colour) * t);
}

void AliveObject::highlight(int kind, AliveObject* source)
{
    // Kinds other than 0 and 1 show no highlight.
    if (kind == 0)
        highlightLife(source);
    else if (kind == 1)
        highlightLoss(source);
}

void AliveObject::highlightLife(AliveObject* source)
{
    if (HighlightAnimator* animator = Singleton<HighlightAnimator>::instance)
    {
        animator->finishObjectEffects(this);
        animator->addObjectGlowFlash(source->getLifeRatio(), this, source->getColour());
    }
}

void AliveObject::highlightLoss(AliveObject* source)
{
    if (HighlightAnimator* animator = Singleton<HighlightAnimator>::instance)
    {
        animator->finishObjectEffects(this);
        // At 30 of 100 life this passes 0.7, where highlightLife passes 0.3.
        animator->addObjectColourSet(1.0f - source->getLifeRatio(), this, source->getColour());
    }
}

void AliveObject::highlightPop(AliveObject* source)
{
    if (HighlightAnimator* animator = Singleton<HighlightAnimator>::instance)
    {
        animator->finishObjectEffects(this);
        animator->addObjectScalePop(this, source->getColour());
    }
}

float AliveObject::getLifeRatio() const
{
    // Without a maximum, life is not measured against one: the object counts as whole.
    return maximumLife > 0.0f ? life / maximumLife : 1.0f;
}

void AliveObject::spawnKillEffects()
{
    spawnEffects(effectsMaskKill, effectMultiplierKill);
}

void AliveObject::spawnDestroyEffects()
{
    spawnEffects(effectsMaskDestroy, effectMultiplierDestroy);
}

void AliveObject::spawnEffects(uint32_t mask, float multiplier)
{
    if (mask == 0)
        return;
    if (mask & EffectsMask::vanishBit)
        setAlpha(0.0f);
    if (mask & EffectsMask::popBit)
        highlightPop(this);
    spawnMaskBursts(mask, multiplier,
                    {getOwnerElement(), getWorldPosition(), getWorldOrientation(), getMeanScale(), getColour(), this});
    // Comes after the bursts, which are given the object's pose and colour. Passing true could
    // recurse without end: a dead object with alpha above 0 and the pop bit in its destroy mask
    // would return here each time.
    if (mask & (EffectsMask::vanishBit | EffectsMask::popBit))
        destroy(false);
}

void AliveObject::spawnAllEffects()
{
    // Joining the masks spawns a bit set in both just once. The larger multiplier serves the
    // joined mask: 1 and 2.5 give 2.5.
    const float multiplier = std::max(effectMultiplierKill, effectMultiplierDestroy);
    spawnEffects(effectsMaskKill | effectsMaskDestroy, multiplier);
}

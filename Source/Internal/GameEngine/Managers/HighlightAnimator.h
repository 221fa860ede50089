#pragma once
// Plays short feedback animations on scene objects and world elements: a vanish pop (the
// object swells by a quarter while fading out), glow flashes that blend its colours toward a
// flash colour and back, black-to-white colour flashes and one-shot colour blends. Records are
// kept by value in two lists and stepped on render steps. Logic thread only.

#include <OgreColourValue.h>
#include <OgreVector.h>

#include <string>
#include <vector>

class ModelObject;

// What the animator uses of a world element; world elements implement it. The value passed to
// the colour application and to the blend is the element's own names list (may be null).
class HighlightableElement
{
public:
    virtual ~HighlightableElement() = default;
    virtual float getHighlightAlpha() = 0;
    virtual void setHighlightAlpha(float alpha) = 0;
    virtual Ogre::Vector3 getHighlightScale() = 0;
    virtual void setHighlightScale(const Ogre::Vector3& scale) = 0;
    virtual void applyHighlightColour(const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
                                      const std::vector<std::string>* value) = 0;
    virtual void blendHighlight(float t, float red, float green, float blue, const std::vector<std::string>* value,
                                bool skipDiffuse, bool skipEmissive) = 0;
    virtual const std::vector<std::string>* getHighlightValue() = 0;
};

// One animation record. The step is shared; the seven operations reach the target.
class HighlightEffect
{
public:
    enum Kind
    {
        NotSet = -1,
        VanishPop = 0,
        GlowFlash = 1,
        Flash = 2,
        ColourFlash = 3, // element records only
        ColourSet = 4,
        Finished = 5
    };

    virtual ~HighlightEffect() = default;

    virtual float getValue() = 0;
    virtual void setValue(float alpha) = 0;
    virtual Ogre::Vector3 getBaseScale() = 0;
    virtual void setScale(const Ogre::Vector3& scale) = 0;
    virtual void setColour(const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
                           const std::vector<std::string>* value) = 0;
    virtual void blend(float t, float red, float green, float blue, const std::vector<std::string>* names,
                       bool skipDiffuse, bool skipEmissive) = 0;
    virtual const std::vector<std::string>* extra() = 0;

    // One step of d seconds by kind; false for a kind this record does not play.
    bool step(float d, bool allowColourFlash);
    // Vanish pop set-up: finished at once when the target is already invisible.
    void setUpVanishPop(const Ogre::ColourValue& flashColour);

    int kind = NotSet;
    int spare = 0;
    float value = 1.0f;
    float intensity = 1.0f;
    bool rising = false;
    Ogre::Vector3 baseScale = Ogre::Vector3::UNIT_SCALE;
    Ogre::ColourValue colour = Ogre::ColourValue::White;

private:
    void stepVanishPop(float d);
    float advanceFlash(float d, float fallRate, float floor);
    void stepFlash(float d, float fallRate);
    void stepColourFlash(float d);
};

class ObjectEffect : public HighlightEffect
{
public:
    explicit ObjectEffect(ModelObject* target);

    float getValue() override;
    void setValue(float alpha) override;
    Ogre::Vector3 getBaseScale() override;
    void setScale(const Ogre::Vector3& scale) override;
    void setColour(const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
                   const std::vector<std::string>* value) override;
    void blend(float t, float red, float green, float blue, const std::vector<std::string>* names, bool skipDiffuse,
               bool skipEmissive) override;
    const std::vector<std::string>* extra() override { return nullptr; }

    ModelObject* target;
    // A second object that takes the same colour blends (a physical object's companion).
    ModelObject* companion;
};

class ElementEffect : public HighlightEffect
{
public:
    explicit ElementEffect(HighlightableElement* target) : target(target) {}

    float getValue() override { return target->getHighlightAlpha(); }
    void setValue(float alpha) override { target->setHighlightAlpha(alpha); }
    Ogre::Vector3 getBaseScale() override { return target->getHighlightScale(); }
    void setScale(const Ogre::Vector3& scale) override { target->setHighlightScale(scale); }
    void setColour(const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
                   const std::vector<std::string>* value) override
    {
        target->applyHighlightColour(diffuse, emissive, value);
    }
    void blend(float t, float red, float green, float blue, const std::vector<std::string>* names, bool skipDiffuse,
               bool skipEmissive) override
    {
        target->blendHighlight(t, red, green, blue, names, skipDiffuse, skipEmissive);
    }
    const std::vector<std::string>* extra() override { return target->getHighlightValue(); }

    HighlightableElement* target;
};

class HighlightAnimator
{
public:
    HighlightAnimator();

    void addObjectScalePop(ModelObject* target, const Ogre::ColourValue& colour);
    void addObjectGlowFlash(float intensity, ModelObject* target, const Ogre::ColourValue& colour);
    void addElementGlowFlash(float intensity, HighlightableElement* element, const Ogre::ColourValue& colour);
    void addElementFlash(HighlightableElement* element, const Ogre::ColourValue& colour);
    void addObjectColourSet(float value, ModelObject* target, const Ogre::ColourValue& colour);
    void addElementColourSet(float value, HighlightableElement* element, const Ogre::ColourValue& colour);
    // Element code's own glow flash, flash and colour flash records (kinds 1, 2 and 3).
    void appendElementEffect(int kind, HighlightableElement* element, const Ogre::ColourValue& colour);

    // Before a target is reset or deleted: its records (also those that name it as companion)
    // end and every finished record goes.
    void finishObjectEffects(const ModelObject* target);
    void finishElementEffects(const HighlightableElement* element);

    // Per render step, objects first.
    void updateObjectEffects();
    void updateElementEffects();

    // Empties both effect lists (every state reset, and when control returns to the players).
    void clear();

    std::size_t objectEffectCount() const { return objectEffects.size(); }
    std::size_t elementEffectCount() const { return elementEffects.size(); }
    const std::vector<ObjectEffect>& getObjectEffects() const { return objectEffects; }
    const std::vector<ElementEffect>& getElementEffects() const { return elementEffects; }

private:
    std::vector<ObjectEffect> objectEffects;
    std::vector<ElementEffect> elementEffects;
};

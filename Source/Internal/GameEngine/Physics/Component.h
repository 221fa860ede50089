#pragma once
// An alive object that belongs to an element and may hang on one of the element's hulls, whose
// body then carries its shapes and mass. Besides its physics it carries light-pattern marker
// programs ("MarkersSets") and decorative child models ("MobileObjects") that its hull animates.
// Base of the hull and of every ship module and weapon.

#include "GameEngine/Physics/AliveObject.h"
#include "GameEngine/Scene/MarkerOwner.h"

#include <cstdint>
#include <vector>

class ComponentOwner;
class MarkerProgram;

class Component : public AliveObject, public MarkerOwner
{
public:
    Component(XmlElement* element, ComponentOwner* owner);
    ~Component() override;

    void reset() override;
    void destroy(bool withEffects) override;
    virtual void loadComponentData(XmlElement* element);
    virtual void saveComponentData(XmlElement* parent);
    Component* asComponent() override { return this; }
    ContactElement* getOwnerElement() const override;
    void onDamaged(ContactElement* source, int mode) override;
    void kill(bool force) override;
    virtual void attachToParentHull();
    virtual void detachFromParentHull();
    virtual bool isSupported() const;
    virtual bool isConnected() const;
    virtual Ogre::Vector3 getLocalDirection() const;
    virtual Ogre::Vector3 getWorldDirection() const;
    virtual Ogre::Vector3 getWorldUp() const;
    virtual void setDirection(const Ogre::Vector3& direction);
    virtual void syncVisuals();
    void update() override {}
    // A component's look reaches its marker programs and its mobile objects too.
    void setAlpha(float a) override;
    void setAlphaKeepDepth(float a) override;
    void setColours(const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
                    const std::vector<std::string>* names, bool makeDefault) override;
    void blendColours(float t, float red, float green, float blue, const std::vector<std::string>* names,
                      bool skipDiffuse, bool skipEmissive) override;
    virtual int getHullIndexParent() const { return hullIndexParent; }
    // Names the owner's hull i as parent hull; an index naming no hull gives none (-1).
    virtual void setHullIndexParent(int index);
    virtual Component* asHull() { return nullptr; }

    void resetMarkers();
    // The registry deleted every marker program: the component drops its pointers to them.
    void forgetMarkerPrograms() override;
    // The body alpha of the owner element, or the component's own alpha without one.
    float getMarkerBodyAlpha() const override;
    Component* getParentHull() const { return parentHull; }
    ComponentOwner* getOwner() const { return ownerElement; }
    const Ogre::Vector3& getLocalDirectionData() const { return localDirection; }
    const std::vector<MarkerProgram*>& getMarkers() const { return markers; }
    bool getHasMarkers() const { return hasMarkers; }
    int getMobilityType() const { return mobilityType; }
    float getMobilityBlend() const { return mobilityBlend; }
    const std::vector<ModelObject*>& getMobileObjects() const { return mobileObjects; }

protected:
    void applyDirectionAndParent();
    void readMarkersSets(XmlElement* element);
    void readMobileObjects(XmlElement* element);

    ComponentOwner* ownerElement = nullptr;
    Component* parentHull = nullptr;
    int hullIndexParent = -1;
    Ogre::Vector3 localDirection = Ogre::Vector3::ZERO;
    bool hasMarkers = false;
    std::vector<MarkerProgram*> markers; // owned by the marker registry
    int mobilityType = -1;
    float mobilityBlend = 1.0f;
    uint32_t mobilityTime = 0;
    std::vector<ModelObject*> mobileObjects; // owned
    // Each mobile object's scale relative to the component as built: the rest pose of the
    // animations that squash them (they already carry the component's own scale through it).
    std::vector<Ogre::Vector3> mobileRestScales;
};

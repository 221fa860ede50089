#pragma once
// A system of a compound: one of the module containers read from a unit file (movement,
// reactors, healers, weaponry). The compound drives every system through this interface; the
// base does nothing, and each container overrides what it takes part in.

#include <OgreColourValue.h>
#include <OgreVector.h>

#include <string>
#include <vector>

class Compound;
class Component;
class ContactElement;
class ControllerList;
class Element;
class btCollisionShape;
class XmlElement;

class Module
{
public:
    // Section is the tag the container reads from its unit file's root.
    Module(Compound* owner, const std::string& section);
    virtual ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    virtual void reset();
    // Appends the system's section to root.
    virtual void save(XmlElement* root);
    virtual void update();
    virtual void updateFrame();
    virtual void control(ControllerList* controller);
    virtual void controlFrame(ControllerList* controller);
    // A non-zero answer means the system took the hit.
    virtual float applyHit(Element* source, float amount, btCollisionShape* part, const Ogre::ColourValue* hitColour,
                           int mode);
    virtual void destroy(bool withEffects);
    virtual void notifyStructure();
    virtual void propagateHit(ContactElement* attacker, Component* source, Component* hull, float depth, int mode);
    virtual void setTextColour(const Ogre::ColourValue& colour);
    virtual void setQueryFlags(uint32_t flags);
    // The render layer (0 to 13) of the system's parts.
    virtual void setRenderLayer(int layer);
    virtual void applyAlpha(float alpha);
    virtual void setColour(const Ogre::ColourValue& colour);
    virtual void activateVitalLayer();
    virtual void clearVitalLayer();
    virtual void setMaterialParameters(const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
                                       const std::vector<std::string>* names, bool resnapshot);
    virtual void setMaterialColour(float factor, float red, float green, float blue,
                                   const std::vector<std::string>* names, bool skipDiffuse, bool skipEmissive);
    virtual void translate(const Ogre::Vector3& d);
    // The computer-controlled flag: while set, a module that holds a behaviour lets it drive.
    virtual void setStructureEnabled(bool enabled);
    virtual bool isComputerControlled() const { return computerControlled; }

    Compound* getOwner() const { return owner; }
    const std::string& getSection() const { return section; }

protected:
    Compound* owner;
    std::string section;
    bool computerControlled = true;
};

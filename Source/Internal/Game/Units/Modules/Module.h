#pragma once
// A system of a compound: one of the module containers read from a unit file (movement,
// reactors, healers, weaponry). The compound drives every system through this interface. The
// base does nothing; containers that keep a debug log (the weaponry) write each call that reaches
// the base with its arguments to the engine's log, the calls made every step (logic and frame steps, their control
// steps, the alpha of fades) once per system so the log stays readable. The built containers
// switch that logging off.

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
    // Section is the tag the container reads from the root; a container that keeps no debug log
    // passes logged false.
    Module(Compound* owner, XmlElement* root, const std::string& section, bool logged = true);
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
    void log(const std::string& call) const;
    // Logs a per-step call the first time only.
    void logFirst(const std::string& call, bool& logged) const;

    Compound* owner;
    std::string section;
    bool computerControlled = true;
    bool quiet = false;
    bool updateLogged = false;
    bool frameLogged = false;
    bool controlLogged = false;
    bool controlFrameLogged = false;
    bool alphaLogged = false;
};

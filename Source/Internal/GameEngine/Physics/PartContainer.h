#pragma once
// The common base of the containers of an element's parts (its structure of hulls and the set of
// links between them): reset, save, the logic and frame updates, destruction and scaling, with
// the owner element and an enabled flag.

#include <OgreVector.h>

#include <string>
#include <vector>

class ComponentOwner;
class XmlElement;

class PartContainer
{
public:
    explicit PartContainer(ComponentOwner* owner) : owner(owner) {}
    virtual ~PartContainer() = default;

    PartContainer(const PartContainer&) = delete;
    PartContainer& operator=(const PartContainer&) = delete;

    virtual void reset() = 0;
    virtual void save(XmlElement* parent) = 0;
    // Every logic step.
    virtual void update() = 0;
    // Every frame.
    virtual void updateVisuals() = 0;
    virtual void destroy(bool withEffects) = 0;
    virtual void setScale(const Ogre::Vector3& factor) = 0;
    // setScale with v divided componentwise by the owner element's current scale.
    virtual void setScaleRelative(const Ogre::Vector3& v);

    ComponentOwner* getOwner() const { return owner; }
    bool isEnabled() const { return enabled; }
    void setEnabled(bool on) { enabled = on; }

    // The first "Number" child elements of list, whatever their tag. A missing "Number" reads none,
    // and a list holding fewer children gives what it holds; both logged with what.
    static std::vector<XmlElement*> countedChildren(XmlElement* list, const std::string& what);

protected:
    ComponentOwner* owner = nullptr; // not owned
    bool enabled = true;
};

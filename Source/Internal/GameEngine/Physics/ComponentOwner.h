#pragma once
// What a component asks of the element it belongs to, beyond the contact questions: passing a hit
// on, and the hulls of the element's structure; and what the structure asks of its owner: vital
// layers opened and cleared, a lost vital hull, the destruction after a delay, the pose that rope
// anchors are given in and the body alpha. The game's element class implements it; the operations
// with a body here are the element base's defaults.

#include "GameEngine/Physics/ContactElement.h"

#include <OgreQuaternion.h>
#include <OgreVector.h>

class Component;
class Structure;

class ComponentOwner : public ContactElement
{
public:
    // A hit on part (hanging on hull) of this element, from source, with a damage factor. By
    // default, a hit on a hull is the hull event that walks down the structure's linked hulls
    // (the depth in factor); other hits go no further.
    virtual void propagateHit(ContactElement* source, Component* part, Component* hull, float factor, int mode);
    // The hulls of the element's structure, hull 0 the main hull; none without a structure.
    virtual int getHullCount() const;
    virtual Component* getHull(int index);
    // Whether a hull, or the hull of an index, is still connected to the main hull; true without
    // a structure.
    virtual bool isHullConnected(const Component* hull) const;
    virtual bool isHullIndexConnected(int index) const;

    // The element's structure; null while it has none.
    virtual Structure* getStructure() { return nullptr; }
    const Structure* getStructure() const { return const_cast<ComponentOwner*>(this)->getStructure(); }
    // Vital layers: by default the structure's own operations.
    virtual void activateVitalLayer();
    virtual void clearVitalLayer();
    // A human player's hit destroyed one of the vital hulls; nothing by default.
    virtual void onVitalHullLost(Component*) {}
    // The element is finished: destroyed after the given seconds; nothing by default.
    virtual void destroyAfter(float) {}
    virtual float getDestructionDelay() const;
    // The element's pose and scale (the main hull's), zero and identity without hulls.
    virtual Ogre::Vector3 getPosition() const;
    virtual Ogre::Quaternion getOrientation() const;
    virtual Ogre::Vector3 getScale() const;
    // The main hull's model alpha, 0 without hulls.
    virtual float getBodyAlpha() const;

};

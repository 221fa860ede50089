#pragma once
// A link joins two hulls of one structure: the first hull is the parent side, the second the
// child side. The kinds (rigid, rope, cloth, movable) share the common "LinkData": the hull
// indices, whether the link breaks when its hulls die, and the effects it plays when it breaks.

#include "GameEngine/Physics/DestructionEffects.h"

#include <OgreColourValue.h>
#include <OgreVector.h>

#include <cstdint>
#include <string>

class ComponentOwner;
class Hull;
class Structure;
class XmlElement;

class Link
{
public:
    static constexpr int rigidType = 0;
    static constexpr int ropeType = 1;
    static constexpr int clothType = 2;
    static constexpr int movableType = 3;

    // Reads "LinkType" and "LinkData" from the link element; an index naming no hull of the
    // structure becomes -1 (the link attaches nothing on that side).
    Link(ComponentOwner* owner, Structure* structure, XmlElement* element);
    virtual ~Link() = default;

    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    virtual void reset() {}
    virtual void load(XmlElement*) {}
    // "LinkType" and "LinkData" by default.
    virtual void save(XmlElement* element) { saveLinkData(element); }
    // Logic step and frame step.
    virtual void update() {}
    virtual void updateFrame() {}
    ComponentOwner* getOwner() const { return owner; }
    int getHullIndexFirst() const { return hullIndexFirst; }
    int getHullIndexSecond() const { return hullIndexSecond; }
    bool isDestructible() const { return destructible != 0; }
    virtual bool isConnected() const = 0;
    virtual bool hasHulls() const { return true; }
    virtual float getRopeMass() const { return 0.0f; }
    virtual void connect() = 0;
    virtual void disconnect(bool withEffects) = 0;
    virtual void connectIfNeeded();
    virtual void disconnectIfConnected();
    virtual void setScale(const Ogre::Vector3&) {}
    // The mean of the hulls' mean world scales (1 without hulls).
    virtual float getMeanScale() const;
    // The point between the hulls, weighted by their scales.
    virtual Ogre::Vector3 getPosition() const;
    virtual Ogre::ColourValue getMeanColour() const;
    virtual void translate(const Ogre::Vector3&) {}
    virtual void setColour(const Ogre::ColourValue&) {}
    // The movable link's movement queries and setters; other kinds answer false and do nothing.
    virtual bool hasIterationsLeft(int) const { return false; }
    virtual bool anyIterationsLeft() const { return false; }
    virtual bool hasPositiveIterations(int) const { return false; }
    virtual bool anyPositiveIterations() const { return false; }
    virtual void setIterations(int, int) {}
    virtual void setAllIterations(int) {}
    virtual void setLinkType(int type) { linkType = type; }
    // Connected: the kill and destroy effects together; otherwise the destroy effects.
    virtual void playBreakEffects();
    virtual void playKillEffects();
    virtual void playDestroyEffects();
    virtual void playEffects(uint32_t mask, float multiplier);
    virtual void playAllEffects();

    int getLinkType() const { return linkType; }
    float getDestructionDelay() const { return destructionDelay; }
    float getEffectMultiplierKill() const { return effectMultiplierKill; }
    float getEffectMultiplierDestroy() const { return effectMultiplierDestroy; }
    uint32_t getEffectsMaskKill() const { return effectsMaskKill; }
    uint32_t getEffectsMaskDestroy() const { return effectsMaskDestroy; }
    // The last effects played (mask 0: none yet), for whoever watches the link break.
    uint32_t getLastEffectsMask() const { return lastEffectsMask; }
    float getLastEffectsMultiplier() const { return lastEffectsMultiplier; }

protected:
    void loadLinkData(XmlElement* element);
    void saveLinkData(XmlElement* element);
    // The hull of an index; null for -1.
    Hull* hullAt(int index) const;
    Hull* firstHull() const { return hullAt(hullIndexFirst); }
    Hull* secondHull() const { return hullAt(hullIndexSecond); }
    bool bothIndices() const { return hullIndexFirst >= 0 && hullIndexSecond >= 0; }

    ComponentOwner* owner = nullptr;  // not owned
    Structure* structure = nullptr;   // not owned
    int linkType = -1;
    int hullIndexFirst = 0;
    int hullIndexSecond = 0;
    int destructible = 0;
    float destructionDelay = 0.0f;
    float effectMultiplierKill = 1.0f;
    float effectMultiplierDestroy = 1.0f;
    uint32_t effectsMaskKill = 0;
    uint32_t effectsMaskDestroy = 0;
    uint32_t lastEffectsMask = 0;
    float lastEffectsMultiplier = 0.0f;
    // The data file the link was read from (empty when none): a link joins at every reset, long
    // after the file was read, and what it says then about the file's indexes names the file.
    std::string sourcePath;
    // Whether the link has said so already: a structure resets again and again.
    bool refusalLogged = false;

private:
    DestructionEffects destructionEffects()
    {
        return {destructionDelay, effectMultiplierKill, effectMultiplierDestroy, effectsMaskKill, effectsMaskDestroy};
    }
    // Logs against the file of source when the index names no hull.
    int checkedIndex(const XmlElement* source, int index, const char* name) const;
};

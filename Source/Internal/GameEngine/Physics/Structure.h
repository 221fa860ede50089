#pragma once
// The rigid parts an element is made of: its hulls (hull 0 the main hull, whose pose and life are
// the element's) and the links between them. The element forwards its body operations here, and
// the structure fans them out to every hull, to the main hull, to one hull or to the link set.
// It also runs the vital layers: hulls with a vital core are grouped in numbered layers, only the
// highest surviving layer is exposed, and losing the last vital hull (or hull 0) finishes the
// element.
//
// An empty structure (no "HULL" block) has no main hull: the main-hull queries answer zero and
// the main-hull operations do nothing.

#include "GameEngine/Physics/PartContainer.h"

#include <OgreColourValue.h>
#include <OgreQuaternion.h>

#include <cstdint>
#include <string>
#include <vector>

class btCollisionShape;
class ContactElement;
class Component;
class Hull;
class LinkSet;
class VitalHull;

class Structure : public PartContainer
{
public:
    // Reads the "HULL" child of root: its first "Number" children, whatever their tag, make one
    // hull each by "HullType" (0 plain, 1 vital; other types make none and are still counted),
    // then the "LINKS" element inside "HULL" makes the link set.
    Structure(ComponentOwner* owner, XmlElement* root);
    // The link set first, then the hulls in index order.
    ~Structure() override;

    // What the constructor reads, into a structure the owner already holds: a hull's parent
    // hull index ("HullIndexParent") then finds the hulls read before it through the owner.
    void readHulls(ComponentOwner* owner, XmlElement* root);

    void addHull(Hull* hull);
    // Appends "HULL" with one "Hull" per hull, then the links.
    void save(XmlElement* parent) override;
    // Moves every free hull (and the ropes) by p minus the main hull's position.
    void setPosition(const Ogre::Vector3& p);
    // Turns every free hull rigidly about the main hull so that the main hull's orientation is q.
    void setOrientation(const Ogre::Quaternion& q);

    // Links off, hulls reset, hulls laid out around the main hull again, links on, vital layers.
    void reset() override;
    // The links' logic step (movable links move their hulls).
    void update() override;
    // On render steps only: cores, marker programs, mobile objects, then the ropes' chains.
    void updateVisuals() override;
    void destroy(bool withEffects) override;
    // The hull event: a hit on hull from source walks down the hulls linked below it; a dead
    // source takes the hull with it.
    void propagateHullHit(ContactElement* attacker, Component* source, Component* hull, float depth, int mode);
    // Scales every free hull about the main hull; nothing at all for exactly (1, 1, 1).
    void setScale(const Ogre::Vector3& factor) override;
    void setQueryFlags(std::uint32_t flags);
    void setAlpha(float a);
    void setAlphaKeepDepth(float a);
    void setColour(const Ogre::ColourValue& colour);
    void activateVitalLayer();
    void clearVitalLayer();
    void setMaterialParameters(const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
                               const std::vector<std::string>* names, bool makeDefault);
    void setMaterialColour(float factor, float red, float green, float blue, const std::vector<std::string>* names,
                           bool skipDiffuse, bool skipEmissive);
    void translate(const Ogre::Vector3& d);
    void refreshVitalLayers();
    void connectLinks();
    void disconnectLinks(bool withEffects);
    bool isHullIndexConnected(int index) const;
    bool isHullConnected(const Component* hull) const;
    void clearForces();
    void stop();
    void setLinearVelocity(int index, const Ogre::Vector3& v);
    void setAngularVelocity(int index, const Ogre::Vector3& v);
    // Every hull's mass plus the ropes'.
    float getTotalMass() const;
    bool isSimulationDisabled() const;
    void enableSimulation(bool alwaysActive);
    // Every hull body in the world takes its element's current collision group.
    void refreshCollisionGroups();
    void disableSimulation();
    void clearCollisionFlags();
    void setNoContactResponse();
    void setKinematic();
    void setStatic();
    void setCharacter();
    float getLife() const;
    void setLife(float value);
    float getMaximumLife() const;
    void setMaximumLife(float value);
    // The last hull whose shape is shape or a compound holding it; null when none.
    Hull* findHullByShape(const btCollisionShape* shape) const;
    void heal(float amount);
    void kill(bool force);
    void updateVitalLayer();
    void dropVitalLayersAbove(int layer);
    void breakHullLinks(Component* hull, bool withEffects);
    void onHullDestroyed(ContactElement* attacker, Component* hull, bool withEffects);
    float getAlpha() const;
    // True unless some hull with an entity has an alpha above 0.
    bool isInvisible() const;
    void destroyTrails();
    // The main hull's trails and the links take the colour; with store the links keep it as the
    // colour their flashes blend from and return to.
    void setTrailColour(const Ogre::ColourValue& colour, bool store);
    void flashHulls();
    bool hasIterationsLeft(int link, int movement) const;
    bool linkHasIterationsLeft(int link) const;
    bool anyIterationsLeft() const;
    bool hasPositiveIterations(int link, int movement) const;
    bool linkHasPositiveIterations(int link) const;
    bool anyPositiveIterations() const;
    void setIterations(int link, int movement, int n);
    void setLinkIterations(int link, int n);
    void setAllIterations(int n);

    // The hull's index; 0 when it is not one of the hulls.
    int hullIndex(const Component* hull) const;
    int getHullCount() const { return static_cast<int>(hulls.size()); }
    // The hull of an index; null for an index naming none.
    Hull* getHull(int index) const;
    // Hull 0; null for an empty structure.
    Hull* getMainHull() const { return getHull(0); }
    const std::vector<Hull*>& getHulls() const { return hulls; }
    const std::vector<VitalHull*>& getVitalHulls() const { return vitalHulls; }
    LinkSet* getLinkSet() const { return linkSet; }
    int getCurrentVitalLayer() const { return currentVitalLayer; }
    bool hasOnlyLayerZeroVitals() const { return onlyLayerZeroVitals; }
    // Hull children that made no hull (a "HullType" other than 0 and 1).
    int getSkippedHulls() const { return skippedHulls; }

private:
    // The highest layer among the vital hulls that are alive and can be hit; 0 when none.
    int highestLiveLayer() const;
    // Hulls without a model parent (hull 0 included).
    template <typename Operation> void forFreeHulls(Operation operation);

    LinkSet* linkSet = nullptr; // owned
    int currentVitalLayer = 0;
    bool onlyLayerZeroVitals = true;
    std::vector<Hull*> hulls;            // owned
    std::vector<VitalHull*> vitalHulls;  // not owned (also in hulls)
    int skippedHulls = 0;
};

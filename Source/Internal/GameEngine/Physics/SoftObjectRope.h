#pragma once
// A Bullet soft-body rope between two points, optionally anchored at its ends to rigid bodies, in
// the physics manager's soft-and-rigid world, drawn as a billboard chain from the graphics
// manager's pool that follows the simulated nodes on every render step. Rope links hang one
// between two hulls; the hook weapon's rope manager keeps them in a pool.

#include "GameEngine/Managers/Subsystems/BillboardChainPool.h"

#include <OgreColourValue.h>
#include <OgreVector.h>

#include <vector>

class btRigidBody;
class btSoftBody;
class XmlElement;

class SoftObjectRope
{
public:
    // Chains of more nodes than this come from the long-chain pool.
    static constexpr int shortChainNodes = 20;
    // The most rope elements a file may give: a rope of 102 nodes is long beyond any in the game.
    static constexpr int maximumRopeElements = 100;
    // Width of the two end caps of the chain, times the width factor.
    static constexpr float capWidth = 0.050000012f;
    static constexpr float nodeMass = 0.1f;

    // A rope of ropeElements + 2 nodes from endFirst to endSecond, anchored to the bodies given
    // (either may be null), of total mass ropeMass, in the world and with its chain taken.
    SoftObjectRope(const Ogre::Vector3& endFirst, const Ogre::Vector3& endSecond, btRigidBody* bodyFirst,
                   btRigidBody* bodySecond, int ropeType, int ropeElements, float ropeMass);
    virtual ~SoftObjectRope();

    SoftObjectRope(const SoftObjectRope&) = delete;
    SoftObjectRope& operator=(const SoftObjectRope&) = delete;

    // "SoftObjectRopeData": "RopeType", "RopeElements", "RopeMass".
    virtual void loadSoftObjectRopeData(XmlElement* element);
    virtual void saveSoftObjectRopeData(XmlElement* element) const;
    // Logic step: nothing; the world moves the rope.
    virtual void update() {}
    // Frame step: the chain follows the nodes (render steps only).
    virtual void updateChain();
    virtual float getFade() const { return fade; }
    virtual void setFade(float f) { fade = f; }
    virtual void translate(const Ogre::Vector3& d);
    virtual SoftObjectRope* asRope() { return this; }
    virtual void addToWorld();
    virtual void removeFromWorld();
    // Scales the rope; its total mass grows with the largest component.
    virtual void setScale(const Ogre::Vector3& factor);
    virtual void setColour(const Ogre::ColourValue& c) { colour = c; }
    // The colour the rope's chain is drawn in (before its fade).
    const Ogre::ColourValue& getColour() const { return colour; }
    // The sum of the links' rest lengths.
    virtual float getLength() const;
    virtual void setLength(float length);
    virtual void scaleRestLengths(float factor);
    virtual void clearAirForces();
    // The solver preset of the rope type (0, 1, 2; others keep Bullet's defaults).
    virtual void applyRopeType();
    virtual void appendAnchor(int node, btRigidBody* body, bool disableCollision, float influence);
    virtual void anchorFirst(btRigidBody* body, bool disableCollision, float influence);
    virtual void anchorLast(btRigidBody* body, bool disableCollision, float influence);
    // The last anchor takes place i. The node of a removed anchor takes part in soft-rigid
    // collision again (Bullet leaves anchored nodes out of it).
    virtual void removeAnchor(int i);
    virtual void removeAllAnchors();

    // The node positions of the triangular spacing: segments shortest at the ends, longest in the
    // middle (four nodes: 1 : 2 : 1).
    static std::vector<Ogre::Vector3> nodePositions(const Ogre::Vector3& endFirst, const Ogre::Vector3& endSecond,
                                                    int nodeCount);

    btSoftBody* getSoftBody() const { return softBody; }
    int getRopeType() const { return ropeType; }
    int getRopeElements() const { return ropeElements; }
    float getRopeMass() const { return ropeMass; }
    int getNodeCount() const;
    bool isLongChain() const { return longChain == 1; }
    int getChainIndex() const { return chainIndex; }
    float getWidthFactor() const { return widthFactor; }
    const std::vector<ChainElement>& getChainElements() const { return chainElements; }

private:
    void createSoftBody();
    void buildChain();
    // Where the chain ends at a node: on the anchoring body when the node is anchored.
    Ogre::Vector3 chainEnd(int node) const;
    void setTotalMass();
    int chainKind() const;

    btSoftBody* softBody = nullptr; // owned
    btRigidBody* bodyFirst = nullptr;
    btRigidBody* bodySecond = nullptr;
    int ropeType = 0;
    int chainIndex = -1;
    int longChain = -1;
    int ropeElements = 0;
    float ropeMass = 0.0f;
    float widthFactor = 1.0f;
    float fade = 1.0f;
    Ogre::Vector3 endFirst = Ogre::Vector3::ZERO;
    Ogre::Vector3 endSecond = Ogre::Vector3::ZERO;
    Ogre::ColourValue colour = Ogre::ColourValue::White;
    std::vector<ChainElement> chainElements;
    bool inWorld = false;
};

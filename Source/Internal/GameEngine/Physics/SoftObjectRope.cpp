/*
 * Lays a line of soft-body nodes joined by links between two points and mirrors it in a billboard
 * chain. Construction makes the body, anchors it, sets mass and preset, enters it in the world and
 * builds the chain last, because the chain reads the nodes, the anchors and the width factor. From
 * then on updateChain rewrites the same elements in place. The shared state is softBody, which
 * stays null when there was no soft-body world info at construction; the public operations on it
 * then do nothing and the queries give zero.
 */
#include "GameEngine/Physics/SoftObjectRope.h"

#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/PhysicsManager.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Physics/PhysicalObject.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReport.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <BulletSoftBody/btSoftBody.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>

#include <algorithm>

namespace
{
btVector3 toBullet(const Ogre::Vector3& v)
{
    return btVector3(v.x, v.y, v.z);
}

Ogre::Vector3 toOgre(const btVector3& v)
{
    return Ogre::Vector3(v.x(), v.y(), v.z());
}

// The alpha of the game object whose body this is (physical objects carry themselves as the
// body's user pointer); 0 without body or object.
float ownerAlpha(const btRigidBody* body)
{
    // The cast is unchecked, so a body given to a rope must carry a PhysicalObject or null as its
    // user pointer.
    const PhysicalObject* owner = body ? static_cast<const PhysicalObject*>(body->getUserPointer()) : nullptr;
    return owner ? owner->getAlpha() : 0.0f;
}

btSoftRigidDynamicsWorld* physicsWorld()
{
    PhysicsManager* physics = Singleton<PhysicsManager>::instance;
    return physics ? physics->getWorld() : nullptr;
}

// What differs between rope types: one count used for all four solver iteration settings, the
// collision flags, and the factor on the chain's widths.
struct RopePreset
{
    int iterations;
    int collisions;
    float widthFactor;
};
}

SoftObjectRope::SoftObjectRope(const Ogre::Vector3& endFirst, const Ogre::Vector3& endSecond, btRigidBody* bodyFirst,
                               btRigidBody* bodySecond, int ropeType, int ropeElements, float ropeMass)
    : bodyFirst(bodyFirst)
    , bodySecond(bodySecond)
    , ropeType(ropeType)
    , ropeElements(ropeElements)
    , ropeMass(ropeMass)
    , endFirst(endFirst)
    , endSecond(endSecond)
{
    createSoftBody();
}

SoftObjectRope::~SoftObjectRope()
{
    // The body must leave the world before it is deleted, since the world holds a plain pointer to
    // it.
    if (softBody)
    {
        removeFromWorld();
        delete softBody;
        softBody = nullptr;
    }
    if (chainIndex != -1)
    {
        // The chain goes back under the kind it was taken with, so longChain must not change while
        // chainIndex is held.
        if (GraphicsManager* graphics = Singleton<GraphicsManager>::instance)
            graphics->releaseBillboardChain(chainKind(), chainIndex);
        chainIndex = -1;
    }
    chainElements.clear();
}

// With 4 nodes the gaps are 1, 2, 1 and the nodes lie at shares 0, 0.25, 0.75 and 1 of the way;
// with 5 the gaps are 1, 2, 2, 1. Summing whole numbers makes the last share exactly 1.
std::vector<Ogre::Vector3> SoftObjectRope::nodePositions(const Ogre::Vector3& endFirst,
                                                         const Ogre::Vector3& endSecond, int nodeCount)
{
    // Gap i (between nodes i - 1 and i) grows by one up to the middle and shrinks after it.
    const auto gap = [nodeCount](int i) { return i <= nodeCount / 2 ? i : nodeCount - i; };
    int total = 0;
    for (int i = 1; i < nodeCount; ++i)
        total += gap(i);
    std::vector<Ogre::Vector3> positions;
    int reached = 0;
    for (int i = 0; i < nodeCount; ++i)
    {
        if (i > 0)
            reached += gap(i);
        // A single node has no gaps, so total is 0; it then sits at endFirst instead of dividing
        // by zero.
        const float share = total > 0 ? static_cast<float>(reached) / static_cast<float>(total) : 0.0f;
        positions.push_back(endFirst + (endSecond - endFirst) * share);
    }
    return positions;
}

void SoftObjectRope::createSoftBody()
{
    // At least the two end nodes are needed, and a node count below zero would turn into a huge
    // size in the cast for the masses.
    if (ropeElements < 0)
    {
        logReadLine("Rope with " + std::to_string(ropeElements) + " elements: built with none", 1);
        ropeElements = 0;
    }
    PhysicsManager* physics = Singleton<PhysicsManager>::instance;
    if (!physics || !physics->getSoftBodyWorldInfo())
    {
        logLine("Rope without a physics world: nothing is simulated or drawn", 1);
        return;
    }
    // ropeElements counts the inner nodes only: 3 elements give 5 nodes and 4 links.
    const int n = ropeElements + 2;
    std::vector<btVector3> points;
    for (const Ogre::Vector3& position : nodePositions(endFirst, endSecond, n))
        points.push_back(toBullet(position));
    const std::vector<btScalar> masses(static_cast<size_t>(n), nodeMass);
    softBody = new btSoftBody(physics->getSoftBodyWorldInfo(), n, points.data(), masses.data());
    // Bullet takes each link's rest length from the distance between its nodes now, so the uneven
    // spacing carries over into the rest lengths.
    for (int i = 1; i < n; ++i)
        softBody->appendLink(i - 1, i);
    // An anchor stores the node's present place relative to the body, so the bodies must already
    // stand where the rope is to hold them.
    if (bodyFirst)
        anchorFirst(bodyFirst, false, 1.0f);
    if (bodySecond)
        anchorLast(bodySecond, false, 1.0f);
    setTotalMass();
    applyRopeType();
    addToWorld();
    // Must be settled before buildChain, which picks the pool by it. 20 nodes (18 elements) still
    // count as short, 21 as long.
    longChain = n > shortChainNodes ? 1 : 0;
    buildChain();
}

// Needs a body. Bullet scales all node masses by one factor, so equal nodes stay equal: a mass of
// 2 over 10 nodes gives 0.2 each.
void SoftObjectRope::setTotalMass()
{
    if (ropeMass > 0.0f)
        softBody->setTotalMass(ropeMass);
    else
        logReadLine("Rope mass " + std::to_string(ropeMass) + " is not above 0: the nodes keep " +
                    std::to_string(nodeMass) + " each",
                1);
}

void SoftObjectRope::applyRopeType()
{
    if (!softBody)
        return;
    // Material 0 is the one Bullet gives to links appended without a material, so these
    // stiffnesses reach every link of the rope.
    btSoftBody::Material* material = softBody->m_materials[0];
    material->m_kLST = material->m_kAST = material->m_kVST = 1.0f;
    btSoftBody::Config& config = softBody->m_cfg;
    config.kPR = config.kVC = config.kDF = config.kMT = 0.0f;
    config.kCHR = config.kKHR = config.kSHR = config.kAHR = 1.0f;
    config.timescale = 1.0f;
    static const RopePreset presets[3] = {{1, 0, 1.0f}, {16, 0, 1.0f}, {16, btSoftBody::fCollision::SDF_RS, 0.3f}};
    // Another type stops here: the settings above are applied, but iterations, collision flags,
    // air forces and width factor stay as they are.
    if (ropeType < 0 || ropeType > 2)
        return;
    const RopePreset& preset = presets[ropeType];
    config.kDP = 0.01f;
    config.kDG = 0.01f;
    config.kLF = 0.0f;
    config.viterations = config.piterations = config.diterations = config.citerations = preset.iterations;
    config.collisions = preset.collisions;
    // Widths are fixed when the chain is built, so a later change of type alters the simulation
    // but not the drawn width.
    widthFactor = preset.widthFactor;
}

// Lays out a cap, one element per node and another cap, so node i is element i + 1; updateChain
// relies on this order. Widths follow a parabola: 4 nodes get 0.05, 0.3875, 0.5 and 0.3875, each
// times the width factor.
void SoftObjectRope::buildChain()
{
    fade = 1.0f;
    const int n = getNodeCount();
    // Half the node count as a float: with an odd count the widest point lies between two nodes.
    const float half = static_cast<float>(n) / 2.0f;
    const auto element = [this](const Ogre::Vector3& position, float width) {
        return ChainElement(
            Ogre::BillboardChain::Element(position, width * widthFactor, 0.0f, colour, Ogre::Quaternion::IDENTITY));
    };
    chainElements.clear();
    chainElements.push_back(element(chainEnd(0), capWidth));
    for (int i = 0; i < n; ++i)
    {
        const float offset = static_cast<float>(i) - half;
        chainElements.push_back(element(toOgre(softBody->m_nodes[i].m_x), 0.5f - 0.45f * offset * offset / (half * half)));
    }
    chainElements.push_back(element(chainEnd(n - 1), capWidth));
    if (GraphicsManager* graphics = Singleton<GraphicsManager>::instance)
    {
        chainIndex = graphics->acquireBillboardChain(chainKind());
        graphics->updateBillboardChain(chainKind(), chainIndex, chainElements);
    }
}

int SoftObjectRope::chainKind() const
{
    return longChain == 1 ? RibbonTrailKind::Long : RibbonTrailKind::Short;
}

int SoftObjectRope::getNodeCount() const
{
    return softBody ? softBody->m_nodes.size() : 0;
}

// Needs a body and a valid node index. Solving may leave an anchored node a little off its body,
// so the cap uses the anchor point in the body's current transform and the drawn rope stays
// attached.
Ogre::Vector3 SoftObjectRope::chainEnd(int node) const
{
    const btSoftBody::Node* target = &softBody->m_nodes[node];
    for (int i = 0; i < softBody->m_anchors.size(); ++i)
    {
        const btSoftBody::Anchor& anchor = softBody->m_anchors[i];
        if (anchor.m_node == target && anchor.m_body)
            return toOgre(anchor.m_body->getWorldTransform() * anchor.m_local);
    }
    return toOgre(target->m_x);
}

void SoftObjectRope::updateChain()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    const int n = getNodeCount();
    // The node count is 0 without a body, and chainElements is then empty, so this test also
    // guards front() and back() below.
    if (!clock || !clock->renderStep || n == 0)
        return;
    fade = std::min(fade, std::max(1.0f, std::max(ownerAlpha(bodyFirst), ownerAlpha(bodySecond))));
    // Ogre multiplies all four channels: a fade of 0.5 halves alpha and darkens the colour too.
    const Ogre::ColourValue shown = colour * fade;
    chainElements.front().position = chainEnd(0);
    for (int i = 0; i < n; ++i)
        chainElements[static_cast<size_t>(i) + 1].position = toOgre(softBody->m_nodes[i].m_x);
    chainElements.back().position = chainEnd(n - 1);
    for (ChainElement& element : chainElements)
        element.colour = shown;
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    if (graphics && chainIndex != -1)
        graphics->updateBillboardChain(chainKind(), chainIndex, chainElements);
}

// Changes only the stored values; a body already built keeps its nodes, masses and solver
// settings.
void SoftObjectRope::loadSoftObjectRopeData(XmlElement* element)
{
    XmlElement* data = element ? element->firstChildElement("SoftObjectRopeData") : nullptr;
    if (!data)
        return;
    data->queryIntAttribute("RopeType", &ropeType);
    data->queryIntAttribute("RopeElements", &ropeElements, 0, maximumRopeElements);
    data->queryFloatAttribute("RopeMass", &ropeMass, 0.0f, PhysicalObject::maximumMass);
}

void SoftObjectRope::saveSoftObjectRopeData(XmlElement* element) const
{
    if (!element)
        return;
    XmlElement* data = new XmlElement("SoftObjectRopeData");
    data->setIntAttribute("RopeType", ropeType);
    data->setUnsignedAttribute("RopeElements", static_cast<unsigned>(ropeElements));
    data->setFloatAttribute("RopeMass", ropeMass);
    element->linkEndChild(data);
}

// Moves the nodes only: endFirst and endSecond keep their construction values, and the drawn chain
// catches up at the next updateChain.
void SoftObjectRope::translate(const Ogre::Vector3& d)
{
    if (softBody)
        softBody->translate(toBullet(d));
}

void SoftObjectRope::addToWorld()
{
    btSoftRigidDynamicsWorld* world = physicsWorld();
    // The inWorld flag makes repeated calls harmless, as the body must not be added twice.
    if (!softBody || !world || inWorld)
        return;
    world->addSoftBody(softBody);
    inWorld = true;
}

void SoftObjectRope::removeFromWorld()
{
    btSoftRigidDynamicsWorld* world = physicsWorld();
    if (!softBody || !world || !inWorld)
        return;
    world->removeSoftBody(softBody);
    inWorld = false;
}

void SoftObjectRope::setScale(const Ogre::Vector3& factor)
{
    if (!softBody)
        return;
    // Bullet multiplies the node coordinates themselves, so scaling is about the world origin: by
    // 2, a node at x = 10 goes to x = 20.
    softBody->scale(toBullet(factor));
    // A factor of (1, 2, 3) triples the mass; saveSoftObjectRopeData then writes the grown value.
    ropeMass *= std::max(factor.x, std::max(factor.y, factor.z));
    setTotalMass();
}

float SoftObjectRope::getLength() const
{
    float length = 0.0f;
    if (softBody)
        for (int i = 0; i < softBody->m_links.size(); ++i)
            length += softBody->m_links[i].m_rl;
    return length;
}

// One ratio for all links keeps their proportions: from 4 to 6 each grows by 1.5. A rope set to
// length 0 cannot be lengthened again this way, because there is no ratio to work from.
void SoftObjectRope::setLength(float length)
{
    const float current = getLength();
    if (current > 0.0f)
        scaleRestLengths(length / current);
}

void SoftObjectRope::scaleRestLengths(float factor)
{
    if (!softBody)
        return;
    for (int i = 0; i < softBody->m_links.size(); ++i)
    {
        btSoftBody::Link& link = softBody->m_links[i];
        link.m_rl *= factor;
        // The solver compares against this cached square of the rest length; left stale, it would
        // pull the links to their old length.
        link.m_c1 = link.m_rl * link.m_rl;
    }
}

void SoftObjectRope::clearAirForces()
{
    if (!softBody)
        return;
    // Lasts until applyRopeType runs with a type from 0 to 2, which sets drag again.
    softBody->m_cfg.kDP = softBody->m_cfg.kDG = softBody->m_cfg.kLF = 0.0f;
}

void SoftObjectRope::appendAnchor(int node, btRigidBody* body, bool disableCollision, float influence)
{
    if (!softBody || !body || node < 0 || node >= softBody->m_nodes.size())
        return;
    softBody->appendAnchor(node, body, disableCollision, influence);
}

void SoftObjectRope::anchorFirst(btRigidBody* body, bool disableCollision, float influence)
{
    appendAnchor(0, body, disableCollision, influence);
}

void SoftObjectRope::anchorLast(btRigidBody* body, bool disableCollision, float influence)
{
    // Without a body this passes node -1, which appendAnchor refuses.
    appendAnchor(getNodeCount() - 1, body, disableCollision, influence);
}

void SoftObjectRope::removeAnchor(int i)
{
    if (!softBody || i < 0 || i >= softBody->m_anchors.size())
        return;
    // Taken before the swap, after which slot i holds a different anchor. Indices are not stable:
    // removing 0 from A, B, C leaves C, B.
    btSoftBody::Node* node = softBody->m_anchors[i].m_node;
    softBody->m_anchors.swap(i, softBody->m_anchors.size() - 1);
    softBody->m_anchors.pop_back();
    // Bullet keeps anchored nodes out of soft-rigid collision and never clears the mark itself.
    for (int k = 0; k < softBody->m_anchors.size(); ++k)
        if (softBody->m_anchors[k].m_node == node)
            return;
    node->m_battach = 0;
}

void SoftObjectRope::removeAllAnchors()
{
    if (!softBody)
        return;
    // The marks are cleared first because the nodes are reached through the anchors.
    for (int k = 0; k < softBody->m_anchors.size(); ++k)
        softBody->m_anchors[k].m_node->m_battach = 0;
    softBody->m_anchors.clear();
}

/*
 * Keeps one OGRE scene node, with an optional entity on it, in step with an object's own record of
 * parent, pose, scale and alpha. Each scene change is applied at once when the render thread is
 * idle and otherwise goes as a command to the delayed-function queue. The parent link changes as
 * soon as an attachment is asked for, while holder and parentNode follow only when the attachment
 * reaches the scene, so the two can differ in between. An entity starts at alpha 0, and its node
 * enters the graph only once a larger alpha is applied. Construction must fill in mesh name, scale
 * and pose before the node is made, and destruction first cancels effects and queued commands and
 * waits for the render thread.
 */
#include "GameEngine/Scene/ModelObject.h"

#include "GameEngine/DelayedFunctionQueue.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/SceneChange.h"
#include "GameEngine/Managers/HighlightAnimator.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Scene/Scene.h"
#include "GameEngine/Scene/SubEntitySet.h"
#include "GameEngine/Scene/ModelObjectCommands.h"
#include "GameEngine/Scene/Trail.h"
#include "GameEngine/Scene/TrailManager.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReport.h"

#include <OgreEntity.h>
#include <OgreMatrix3.h>
#include <OgreException.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace
{
// Whether a pose value can go to the scene: OGRE refuses NaN with an assertion, and infinite
// values spoil every bound computed from them. A refused value leaves the node as it was; the
// first few refusals are logged (a broken pose repeats every frame).
bool refused(const std::string& meshFileName, const char* what)
{
    // One counter serves all models and both kinds of refusal, so after ten lines in total every
    // further refusal is silent.
    static std::atomic<int> lines{0};
    if (lines.fetch_add(1) < 10)
        logReadLine("Model \"" + meshFileName + "\": a " + what + " that is not finite is refused; the model stays as it was", 1);
    // The constant false lets the usable overloads log and refuse in one expression: the right
    // side of their || runs only when a component is not finite.
    return false;
}

bool usable(const Ogre::Vector3& v, const std::string& meshFileName)
{
    return (std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) || refused(meshFileName, "position or scale");
}

bool usable(const Ogre::Quaternion& q, const std::string& meshFileName)
{
    return (std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z)) ||
           refused(meshFileName, "rotation");
}

// Divides component by component and answers 0 where the divisor is 0, so a flattened parent
// yields no infinite scale. For example (6, 4, 2) by (2, 0, 4) gives (3, 0, 0.5).
Ogre::Vector3 divide(const Ogre::Vector3& a, const Ogre::Vector3& b)
{
    return Ogre::Vector3(b.x != 0.0f ? a.x / b.x : 0.0f, b.y != 0.0f ? a.y / b.y : 0.0f, b.z != 0.0f ? a.z / b.z : 0.0f);
}

// A node's world transform walked up from the root. OGRE caches derived transforms and refreshes
// a child only when the frame updates the graph, so a parent moved since then would be missed.
void worldTransform(const Ogre::Node* node, Ogre::Vector3& position, Ogre::Quaternion& orientation, Ogre::Vector3& scale)
{
    // The walk ends at a node without a parent. That is normally the scene root, but a node taken
    // out of the graph also ends it, and then its local pose is the answer.
    const Ogre::Node* hanging = node->getParent();
    if (!hanging)
    {
        position = node->getPosition();
        orientation = node->getOrientation();
        scale = node->getScale();
        return;
    }
    worldTransform(hanging, position, orientation, scale);
    // Position comes first because it needs the parent's orientation and scale, which the next two
    // lines overwrite. With an unrotated parent at x 10 and scale 2, a child at x 1 lands at 10 +
    // 2 * 1 = 12.
    position = position + orientation * (scale * node->getPosition());
    orientation = orientation * node->getOrientation();
    scale = scale * node->getScale();
}

// The tolerance is absolute and applies per component. A NaN compares false, so a broken value
// never counts as equal and still reaches the usable check.
bool nearlyEqual(const Ogre::Vector3& a, const Ogre::Vector3& b)
{
    return std::fabs(a.x - b.x) < 1e-5f && std::fabs(a.y - b.y) < 1e-5f && std::fabs(a.z - b.z) < 1e-5f;
}
}

// Without a clock, changes are applied directly; with one, they are deferred for as long as
// renderIdle is false.
bool ModelObject::sceneChangesDeferred()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    return clock && !clock->renderIdle;
}

// Callers must test the result: with no queue the change is logged and given up, not applied
// directly, because the render thread is drawing at that moment.
DelayedFunctionQueue* ModelObject::changeQueue()
{
    DelayedFunctionQueue* queue = Singleton<DelayedFunctionQueue>::instance;
    if (!queue)
        logLine("Scene change dropped: no delayed-function queue while the render thread draws", 1);
    return queue;
}

// Looked up afresh on each call, so the destructor can compare the answer with the stored
// sceneManager and tell whether its scene is still the current one.
Ogre::SceneManager* ModelObject::currentSceneManager()
{
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    Scene* scene = graphics ? graphics->getCurrentScene() : nullptr;
    return scene ? scene->getSceneManager() : nullptr;
}

ModelObject::ModelObject(const std::string& meshFileName, const Ogre::Vector3& scale, ModelObject* parent,
                         const Ogre::Vector3& position, const Ogre::Quaternion& orientation)
    : parent(parent), scale(scale), position(position), orientation(orientation), meshFileName(meshFileName),
      sourcePath(readSourcePath())
{
    createMesh();
}

// Such an object starts without a parent. The data is read before createMesh, which uses the mesh
// name, scale and pose to build the node.
ModelObject::ModelObject(XmlElement* element) : sourcePath(xmlSourcePath(element))
{
    if (sourcePath.empty())
        sourcePath = readSourcePath();
    readData(element);
    createMesh();
}

ModelObject::~ModelObject()
{
    // No highlight effect may step an object that is gone.
    if (HighlightAnimator* highlights = Singleton<HighlightAnimator>::instance)
        highlights->finishObjectEffects(this);
    // Nothing queued for this object may run once it is gone.
    if (DelayedFunctionQueue* queue = Singleton<DelayedFunctionQueue>::instance)
    {
        queue->discardFor(this);
        if (node)
            queue->discardFor(node);
    }
    // The entity, node and material clones may be in the frame the render thread is drawing:
    // wait for that frame to end before freeing them.
    claimSceneFromRenderThread();

    destroyTrails();
    // The scene manager may already be gone at shutdown; it then took node and entity with it.
    const bool sceneAlive = node && sceneManager && sceneManager == currentSceneManager();
    // No object may keep pointing at this one or hang from its node once it is gone.
    if (sceneAlive)
        releaseChildren();
    else
        for (ModelObject* child : children)
        {
            // Here only the links are cut. The children's nodes are left alone, and parentNode is
            // cleared so that no child keeps the address of a node that may be gone.
            if (child->parent == this)
                child->parent = nullptr;
            if (child->holder == this)
                child->holder = nullptr;
            child->parentNode = nullptr;
        }
    children.clear();
    // Both lists are searched because parent and holder are different objects while a move from
    // one to the other is still queued.
    for (ModelObject* related : {parent, holder})
        if (related)
            related->children.erase(std::remove(related->children.begin(), related->children.end(), this),
                                    related->children.end());
    parent = holder = nullptr;
    delete materialSet;
    materialSet = nullptr;
    // Without a living scene, node and entity must not be touched, so only the object's own data
    // has been released by now.
    if (!sceneAlive)
        return;
    if (entity)
    {
        entity->detachFromParent();
        sceneManager->destroyEntity(entity);
        entity = nullptr;
    }
    // A hidden node hangs nowhere, so there may be nothing to remove it from.
    if (Ogre::Node* hanging = node->getParent())
        hanging->removeChild(node);
    sceneManager->destroySceneNode(node);
    node = nullptr;
}

// Builds the node at once and leaves the rest to the queue if the render thread is drawing. The
// entity comes before the attachment, because attachChildNow looks at the child's material set to
// decide whether the node stays in the graph.
void ModelObject::createMesh()
{
    sceneManager = currentSceneManager();
    if (!sceneManager)
    {
        logLine("Model object \"" + meshFileName + "\" made without a scene: it has no scene node", 1);
        // The node stays null, and the methods that change it test for that and do nothing.
        return;
    }
    node = sceneManager->createSceneNode();
    baseScale = scale;
    if (parent)
    {
        parentNode = parent->getNode();
        // The given scale counts as the size in the world at this moment, and parentScale
        // remembers the parent's size to divide by. A scale of 6 under a parent of world scale 2
        // gives a local scale of 3.
        parentScale = parent->getWorldScale();
        holder = parent;
        parent->adoptChild(this);
        // The new node is in no graph yet, so it can take its pose relative to the parent now.
        node->setPosition(position);
        node->setOrientation(orientation);
    }
    else
    {
        parentNode = sceneManager->getRootSceneNode();
        node->setPosition(position);
        node->setOrientation(orientation);
    }
    if (!meshFileName.empty())
    {
        if (!sceneChangesDeferred())
            createEntity();
        else if (DelayedFunctionQueue* queue = changeQueue())
            queue->push(new CreateEntityCommand(this));
    }
    else
    {
        // Only an object without a mesh is hung under the root here. One with a mesh waits for
        // applyAlphaSteps to hang it when its alpha leaves 0.
        if (!parent)
            reattachNode();
        // There is no material set to fade, so applyAlphaSteps never changes these values and the
        // object counts as fully opaque.
        appliedAlpha = alpha = 1.0f;
    }
    if (parent && parent->getNode())
    {
        if (!sceneChangesDeferred())
            parent->attachChildNow(this, position, orientation);
        else if (DelayedFunctionQueue* queue = changeQueue())
            queue->pushAttachChild(parent, this, position, orientation);
        parentScale = parent->getWorldScale();
    }
    // Must follow the attachment, which divides whatever scale the node has by the parent's world
    // scale. This sets the exact local scale over that result.
    scaleNode(getLocalScale(), false);
    setVisible(true);
}

// Repeated calls do nothing once an entity exists. If the mesh cannot be loaded, entity and
// materialSet stay null and the node remains usable as a plain position in the scene.
void ModelObject::createEntity()
{
    if (!node || meshFileName.empty() || entity)
        return;
    try
    {
        entity = sceneManager->createEntity(meshFileName);
    }
    catch (const Ogre::Exception& exception)
    {
        logSourceLine(sourcePath, "Mesh \"" + meshFileName + "\" could not be loaded; the object stays without a model: " +
                                      exception.getDescription(), 1);
        entity = nullptr;
        return;
    }
    if (GraphicsManager* graphics = Singleton<GraphicsManager>::instance)
        entity->setCastShadows(graphics->shadowsEnabled);
    // Lets code that holds only the OGRE entity find the object it belongs to.
    entity->getUserObjectBindings().setUserAny(Ogre::Any(this));
    node->attachObject(entity);
    materialSet = new SubEntitySet(entity);
    // A new model starts invisible, in agreement with its node still being kept out of the graph.
    materialSet->applyAlpha(0.0f);
}

// A null element is handled like an absent block: it is logged and the members keep the values
// they had.
void ModelObject::readData(XmlElement* element)
{
    XmlElement* data = element ? element->firstChildElement("ObjectData") : nullptr;
    if (!data)
    {
        logFileLine(element, "model data without an \"ObjectData\" block; defaults kept");
        return;
    }
    if (const std::string* name = data->attribute("ModelFileName"))
        meshFileName = *name;
    data->queryVector3Attribute("Scale", &scale, smallestScale, largestScale);
    data->queryVector3Attribute("Position", &position);
    data->queryQuaternionAttribute("Orientation", &orientation);
}

// Writes the members, not the node's current pose. setNodePosition and setNodeOrientation leave
// position and orientation untouched, so those are saved as constructed or read, while scale
// follows setLocalScale.
void ModelObject::writeData(XmlElement* element)
{
    if (!element)
        return;
    XmlElement* data = new XmlElement("ObjectData");
    data->setAttribute(std::string("ModelFileName"), meshFileName);
    data->setVector3Attribute("Scale", scale);
    // The "$" attributes hold nothing but spaces, and readData does not look at them.
    data->setAttribute("$", "             ");
    data->setVector3Attribute("Position", position);
    data->setAttribute("$", "             ");
    data->setQuaternionAttribute("Orientation", orientation);
    element->linkEndChild(data);
}

void ModelObject::reset()
{
    // The effects end first, so that no later step of theirs undoes the restore.
    if (HighlightAnimator* highlights = Singleton<HighlightAnimator>::instance)
        highlights->finishObjectEffects(this);
    restoreColours();
    if (trails)
        for (Trail* trail : *trails)
            trail->reset();
    // scaleNode can change the node without touching the scale member, so the member still holds
    // the size to go back to.
    scaleNode(getLocalScale(), false);
}

// The parent's node takes precedence because parent is already up to date while an attachment is
// queued. parentNode, which is then still the old node, serves top-level objects and parents
// without a node.
Ogre::SceneNode* ModelObject::hangingNode() const
{
    return parent && parent->getNode() ? parent->getNode() : parentNode;
}

// A queued attachment passes here twice, once when it is asked for and once when it runs, and the
// search keeps the child from being listed twice.
void ModelObject::adoptChild(ModelObject* child)
{
    if (std::find(children.begin(), children.end(), child) == children.end())
        children.push_back(child);
}

// A child stays listed while either link points here. The former holder of a child with a queued
// move thus still knows it, and can release its node if it is destroyed before the move runs.
void ModelObject::forgetChildUnlessRelated(ModelObject* child)
{
    if (child->parent != this && child->holder != this)
        children.erase(std::remove(children.begin(), children.end(), child), children.end());
}

// Turns the children into top-level objects that keep their place, rotation and size in the world.
// It works directly on the nodes, so the destructor calls it only after claiming the scene from
// the render thread.
void ModelObject::releaseChildren()
{
    if (children.empty())
        return;
    Ogre::Vector3 ownPosition, ownScale;
    Ogre::Quaternion ownOrientation;
    worldTransform(node, ownPosition, ownOrientation, ownScale);
    const Ogre::Vector3 ownWorldScale = getWorldScale();
    Ogre::SceneNode* root = sceneManager->getRootSceneNode();
    const std::vector<ModelObject*> released = children;
    for (ModelObject* child : released)
    {
        if (child->parent == this)
        {
            // Turns a size relative to this object into a world size. A child stored as 6 with
            // parentScale 2 has local scale 3; if this object has since grown to 4, the child
            // becomes 6 * 4 / 2 = 12.
            child->scale = child->scale * divide(ownWorldScale, child->parentScale);
            child->parentScale = Ogre::Vector3::UNIT_SCALE;
            child->parent = nullptr;
        }
        // A child held by another object has its node there, so its pose is not this object's to
        // change.
        if (child->holder != this)
            continue;
        child->holder = nullptr;
        child->parentNode = root;
        Ogre::SceneNode* childNode = child->node;
        if (!childNode)
            continue;
        Ogre::Vector3 worldPosition, worldScale;
        Ogre::Quaternion worldOrientation;
        // The world transform is read before the node is removed, since the walk upward would
        // otherwise stop at the child itself.
        if (childNode->getParent() == node)
        {
            worldTransform(childNode, worldPosition, worldOrientation, worldScale);
            node->removeChild(childNode);
        }
        else
        {
            // Hidden, or its attachment is still queued: its node holds the pose relative to
            // this object all the same.
            worldPosition = ownPosition + ownOrientation * (ownScale * childNode->getPosition());
            worldOrientation = ownOrientation * childNode->getOrientation();
            worldScale = child->getWorldScale();
        }
        // From here the node belongs directly under the root or nowhere, so its world values are
        // also its local ones.
        childNode->setScale(worldScale);
        childNode->setPosition(worldPosition);
        childNode->setOrientation(worldOrientation);
        // An object with a mesh but no material set has no entity yet and counts as hidden; one
        // without a mesh is never hidden. A hidden node stays out of the graph, and parentNode
        // makes a later alpha above 0 hang it under the root.
        const bool hidden =
            child->materialSet ? child->materialSet->getAppliedAlpha() == 0.0f : !child->meshFileName.empty();
        if (!hidden && !childNode->getParent())
            root->addChild(childNode);
    }
}

// The node to hang from is settled when the call is made, not when the queued command runs.
void ModelObject::reattachNode()
{
    if (!node)
        return;
    if (!sceneChangesDeferred())
        NodeChildCommand::reattach(hangingNode(), node);
    else if (DelayedFunctionQueue* queue = changeQueue())
        queue->pushReattachNode(this, hangingNode(), node);
}

void ModelObject::detachNode()
{
    if (node)
        detachNodeFrom(hangingNode(), node);
}

// The node to detach from is passed in because attachChildNow and detachChildNow name it
// themselves. The parameter hides the member of the same name.
void ModelObject::detachNodeFrom(Ogre::SceneNode* parentNode, Ogre::SceneNode* childNode)
{
    if (!sceneChangesDeferred())
        NodeChildCommand::detach(parentNode, childNode);
    else if (DelayedFunctionQueue* queue = changeQueue())
        queue->pushDetachNode(this, parentNode, childNode);
}

// Attaches with a pose relative to this object. The logical link changes at once even if the scene
// change waits, so scale queries answer for the new parent straight away.
void ModelObject::attachChild(ModelObject* child, const Ogre::Vector3& localPosition,
                              const Ogre::Quaternion& localOrientation)
{
    if (!child || !node || !child->getNode())
        return;
    if (!sceneChangesDeferred())
        attachChildNow(child, localPosition, localOrientation);
    else if (DelayedFunctionQueue* queue = changeQueue())
        queue->pushAttachChild(this, child, localPosition, localOrientation);
    // After a direct attachment this is already the present object and the last step does nothing.
    // After a queued one it is the old parent, which keeps the child listed while it is still the
    // holder.
    ModelObject* former = child->parent;
    child->parent = this;
    // The child's scale member is left as it is and from now on is measured against this object's
    // world size.
    child->parentScale = getWorldScale();
    adoptChild(child);
    if (former && former != this)
        former->forgetChildUnlessRelated(child);
}

// Keeps the child where it stands by working out the relative pose that leads back to its world
// pose. With this object unrotated at x 10 and scale 2, a child at x 16 gets (16 - 10) / 2 = 3,
// and 10 + 2 * 3 is 16 again.
void ModelObject::attachChildInPlace(ModelObject* child)
{
    if (!child)
        return;
    const Ogre::Quaternion inverse = getWorldOrientation().Inverse();
    const Ogre::Quaternion relativeOrientation = inverse * child->getWorldOrientation();
    const Ogre::Vector3 relativePosition =
        divide(inverse * (child->getWorldPosition() - getWorldPosition()), getWorldScale());
    attachChild(child, relativePosition, relativeOrientation);
}

// The scene half of an attachment, run directly or for the queue. Only here do holder and
// parentNode move to this object.
void ModelObject::attachChildNow(ModelObject* child, const Ogre::Vector3& localPosition,
                                 const Ogre::Quaternion& localOrientation)
{
    if (!child || !node || !child->node)
        return;
    // An OGRE node can have only one parent, so it must leave the present one before addChild.
    if (Ogre::Node* hanging = child->node->getParent())
    {
        if (hanging == sceneManager->getRootSceneNode())
            hanging->removeChild(child->node);
        else if (hanging != node)
            hanging->removeChild(child->node);
    }
    // The node's scale is taken as a world size and divided by this object's, so 6 under a world
    // scale of 2 becomes 3.
    if (const Ogre::Vector3 heldScale = child->node->getScale() * divide(Ogre::Vector3::UNIT_SCALE, getWorldScale());
        usable(heldScale, child->meshFileName))
        child->node->setScale(heldScale);
    if (!child->node->getParent())
        node->addChild(child->node);
    ModelObject* former = child->holder;
    child->parent = this;
    child->parentNode = node;
    child->holder = this;
    adoptChild(child);
    if (former && former != this)
        former->forgetChildUnlessRelated(child);
    // Position and rotation are checked separately: a value that is not finite leaves that one
    // part as it was, and the attachment still stands.
    if (usable(localPosition, child->meshFileName))
        child->node->setPosition(localPosition);
    if (usable(localOrientation, child->meshFileName))
        child->node->setOrientation(localOrientation);
    const bool hidden = child->materialSet ? child->materialSet->getAppliedAlpha() == 0.0f
                                           : (!meshFileName.empty() && !entity);
    // Only the node leaves the graph. Parent, holder and parentNode remain, so the first alpha
    // above 0 hangs it under this node again.
    if (hidden)
        child->detachNodeFrom(node, child->node);
}

// Sets a child free at its present place in the world.
void ModelObject::detachChild(ModelObject* child)
{
    if (!child || !node || !child->node)
        return;
    // Read while the child still hangs here; once the links are cut, its local pose would be taken
    // for the world pose.
    const Ogre::Vector3 worldPosition = child->getWorldPosition();
    const Ogre::Quaternion worldOrientation = child->getWorldOrientation();
    if (!sceneChangesDeferred())
        detachChildNow(child);
    else if (DelayedFunctionQueue* queue = changeQueue())
        queue->pushDetachChild(this, child);
    child->parent = nullptr;
    forgetChildUnlessRelated(child);
    // With the parent gone, node pose and world pose are the same thing. In the deferred case
    // these are queued behind the detachment, so they are pushed after it.
    child->setNodePosition(worldPosition);
    child->setNodeOrientation(worldOrientation);
    // The same conversion to a world size as in releaseChildren. It needs the old parentScale,
    // which is therefore reset only afterwards.
    child->scale = child->scale * divide(getWorldScale(), child->parentScale);
    child->parentScale = Ogre::Vector3::UNIT_SCALE;
}

void ModelObject::detachFromParent()
{
    if (parent)
        parent->detachChild(this);
}

void ModelObject::detachChildNow(ModelObject* child)
{
    if (!child || !node || !child->node)
        return;
    Ogre::Vector3 worldPosition, worldScale;
    Ogre::Quaternion worldOrientation;
    // Taken before the node is removed, because the walk has to pass through this object's node.
    worldTransform(child->node, worldPosition, worldOrientation, worldScale);
    if (child->node->getParent() == node)
        node->removeChild(child->node);
    // Reverses the division made on attaching: a node scale of 3 under a world scale of 2 becomes
    // 6.
    if (const Ogre::Vector3 freeScale = child->node->getScale() * getWorldScale(); usable(freeScale, child->meshFileName))
        child->node->setScale(freeScale);
    Ogre::SceneNode* root = sceneManager->getRootSceneNode();
    if (!child->node->getParent())
        root->addChild(child->node);
    child->parentNode = root;
    // The child may have been given another parent while this detachment was queued, and that
    // newer link must survive.
    if (child->parent == this)
        child->parent = nullptr;
    if (child->holder == this)
        child->holder = nullptr;
    forgetChildUnlessRelated(child);
    if (usable(worldPosition, child->meshFileName))
        child->node->setPosition(worldPosition);
    if (usable(worldOrientation, child->meshFileName))
        child->node->setOrientation(worldOrientation);
    const bool hidden = child->materialSet ? child->materialSet->getAppliedAlpha() == 0.0f
                                           : (!meshFileName.empty() && !entity);
    if (hidden)
        child->detachNodeFrom(root, child->node);
}

// While position commands are pending, the last requested value is the answer, not the node's. Two
// moves by 1 from 0 in one deferred stretch thus give 1 and then 2; reading the node would give 1
// twice.
Ogre::Vector3 ModelObject::getNodePosition() const
{
    if (!node)
        return position;
    return queuedPositions > 0 ? queuedPosition : node->getPosition();
}

Ogre::Quaternion ModelObject::getNodeOrientation() const
{
    if (!node)
        return orientation;
    return queuedOrientations > 0 ? queuedOrientation : node->getOrientation();
}

// Under a parent the walk reads the nodes themselves, so positions still waiting in the queue are
// not included. A top-level object answers through getNodePosition, which does include them.
Ogre::Vector3 ModelObject::getWorldPosition() const
{
    if (!parent || !node)
        return getNodePosition();
    Ogre::Vector3 worldPosition, worldScale;
    Ogre::Quaternion worldOrientation;
    worldTransform(node, worldPosition, worldOrientation, worldScale);
    return worldPosition;
}

Ogre::Quaternion ModelObject::getWorldOrientation() const
{
    if (!parent || !node)
        return getNodeOrientation();
    Ogre::Vector3 worldPosition, worldScale;
    Ogre::Quaternion worldOrientation;
    worldTransform(node, worldPosition, worldOrientation, worldScale);
    return worldOrientation;
}

void ModelObject::setNodePosition(const Ogre::Vector3& p)
{
    // Checked before queueing, so a value that is not finite never becomes the queued position
    // that later relative moves build on.
    if (!node || !usable(p, meshFileName))
        return;
    if (!sceneChangesDeferred())
        node->setPosition(p);
    else if (DelayedFunctionQueue* queue = changeQueue())
    {
        queue->pushPosition(this, p);
        queuedPosition = p;
        // Each pushed command counts once and queuedPositionApplied takes it off again. The getter
        // returns to the node only when the count is back at 0.
        ++queuedPositions;
    }
}

void ModelObject::setNodeOrientation(const Ogre::Quaternion& q)
{
    if (!node || !usable(q, meshFileName))
        return;
    if (!sceneChangesDeferred())
        node->setOrientation(q);
    else if (DelayedFunctionQueue* queue = changeQueue())
    {
        queue->pushOrientation(this, q);
        queuedOrientation = q;
        ++queuedOrientations;
    }
}

// Stops at 0, so a surplus call cannot make the count negative and upset later pushes.
void ModelObject::queuedPositionApplied()
{
    if (queuedPositions > 0)
        --queuedPositions;
}

void ModelObject::queuedOrientationApplied()
{
    if (queuedOrientations > 0)
        --queuedOrientations;
}

void ModelObject::setWorldPosition(const Ogre::Vector3& p)
{
    setNodePosition(worldToLocalPosition(p));
}

void ModelObject::setWorldOrientation(const Ogre::Quaternion& q)
{
    setNodeOrientation(worldToLocalOrientation(q));
}

Ogre::Vector3 ModelObject::localToWorldPosition(const Ogre::Vector3& p) const
{
    if (!parent)
        return p;
    return parent->getWorldPosition() + parent->getWorldOrientation() * (p * getWorldScale());
}

Ogre::Vector3 ModelObject::worldToLocalPosition(const Ogre::Vector3& p) const
{
    if (!parent)
        return p;
    return divide(parent->getWorldOrientation().Inverse() * (p - parent->getWorldPosition()), getWorldScale());
}

// The parent's rotation goes on the left because the local one is applied first.
// worldToLocalOrientation undoes this with the parent's inverse.
Ogre::Quaternion ModelObject::localToWorldOrientation(const Ogre::Quaternion& q) const
{
    return parent ? parent->getWorldOrientation() * q : q;
}

Ogre::Quaternion ModelObject::worldToLocalOrientation(const Ogre::Quaternion& q) const
{
    // Ogre's Inverse answers the zero quaternion for a parent orientation of norm 0.
    return parent ? parent->getWorldOrientation().Inverse() * q : q;
}

// The rotation is given in the parent's frame (a world rotation for a top-level object), so it
// is applied on top of the current orientation.
void ModelObject::rotate(const Ogre::Quaternion& q)
{
    Ogre::Quaternion result = q * getNodeOrientation();
    // Repeated products drift away from unit length through rounding, and a quaternion that is not
    // of unit length no longer stands for a pure rotation.
    result.normalise();
    setNodeOrientation(result);
}

// Takes the angle in radians and axis 0, 1 or 2 for x, y or z. The matching matrix column is the
// object's own axis seen in the parent's frame, which is what rotate expects. For an unrotated
// object, axis 1 and angle 1.5708 give the quaternion (0.7071, 0, 0.7071, 0).
void ModelObject::turnAboutOwnAxis(int axis, float angle)
{
    const Ogre::Quaternion current = getNodeOrientation();
    Ogre::Matrix3 rotation;
    current.ToRotationMatrix(rotation);
    const Ogre::Vector3 ownAxis = rotation.GetColumn(static_cast<size_t>(axis));
    const float half = angle * 0.5f;
    rotate(Ogre::Quaternion(std::cos(half), ownAxis.x * std::sin(half), ownAxis.y * std::sin(half),
                            ownAxis.z * std::sin(half)));
}

void ModelObject::pitch(float angle)
{
    turnAboutOwnAxis(0, angle);
}

void ModelObject::yaw(float angle)
{
    turnAboutOwnAxis(1, angle);
}

void ModelObject::roll(float angle)
{
    turnAboutOwnAxis(2, angle);
}

Ogre::Vector3 ModelObject::getLocalScale() const
{
    return parent ? divide(scale, parentScale) : scale;
}

// Climbs through the parents using the scale members only, so a scale change still in the queue
// already counts.
Ogre::Vector3 ModelObject::getWorldScale() const
{
    return parent ? parent->getWorldScale() * divide(scale, parentScale) : scale;
}

void ModelObject::setWorldScale(const Ogre::Vector3& v)
{
    setLocalScale(parent ? divide(v, parent->getWorldScale()) : v);
}

void ModelObject::setLocalScale(const Ogre::Vector3& v)
{
    // Compares with the stored scale, not the node's, so a node changed through scaleNode alone is
    // not brought back by asking for the size already on record.
    if (nearlyEqual(v, getLocalScale()))
        return;
    // Stored multiplied by parentScale so that getLocalScale answers v again: a local 3 with
    // parentScale 2 is kept as 6, and 6 / 2 is 3.
    scale = parent ? v * parentScale : v;
    scaleNode(v, false);
}

void ModelObject::setScale(const Ogre::Vector3& v, bool world)
{
    if (world)
        setWorldScale(v);
    else
        setLocalScale(v);
}

Ogre::Vector3 ModelObject::getLocalScaleFactor() const
{
    return divide(getLocalScale(), getBaseScale());
}

Ogre::Vector3 ModelObject::getWorldScaleFactor() const
{
    return divide(getWorldScale(), getBaseScaleForWorld());
}

float ModelObject::getMaxScale() const
{
    const Ogre::Vector3 s = getWorldScale();
    return std::max(s.x, std::max(s.y, s.z));
}

float ModelObject::getMinScale() const
{
    const Ogre::Vector3 s = getWorldScale();
    return std::min(s.x, std::min(s.y, s.z));
}

float ModelObject::getMeanScale() const
{
    const Ogre::Vector3 s = getWorldScale();
    return (s.x + s.y + s.z) / 3.0f;
}

float ModelObject::getScaleVolume() const
{
    const Ogre::Vector3 s = getWorldScale();
    return s.x * s.y * s.z;
}

// The list is made on first use and may stay empty when there is no trail manager. The point count
// is raised to at least 1 before the cast, as a negative number would turn into a huge unsigned
// one.
void ModelObject::addTrail(int kind, int pointCount, float length, float width, const Ogre::ColourValue& colour,
                           const Ogre::Vector3& offset, bool turbulence)
{
    if (!trails)
        trails = new std::vector<Trail*>();
    if (TrailManager* manager = Singleton<TrailManager>::instance)
        trails->push_back(manager->acquireTrail(this, kind, static_cast<unsigned>(std::max(pointCount, 1)), length,
                                                width, colour, offset, turbulence ? 1 : 0));
}

void ModelObject::destroyTrails()
{
    // Trails belong to the trail manager: they are released, never deleted here.
    if (trails)
        for (Trail* trail : *trails)
            trail->release();
    delete trails;
    trails = nullptr;
}

void ModelObject::setTrailColour(const Ogre::ColourValue& colour)
{
    if (trails)
        for (Trail* trail : *trails)
            trail->setColour(colour);
}

// Moves top-level objects only; a call on an object with a parent has no effect.
void ModelObject::translate(const Ogre::Vector3& d)
{
    if (!parent)
        setNodePosition(getNodePosition() + d);
}

// Records a requested alpha before its command runs. appliedAlpha is left alone, since
// applyAlphaSteps needs the last value really applied to see whether anything changes.
void ModelObject::storeAlpha(float a)
{
    if (!meshFileName.empty())
        alpha = a;
}

void ModelObject::setAlpha(float a)
{
    if (!sceneChangesDeferred())
        applyAlpha(a);
    else if (DelayedFunctionQueue* queue = changeQueue())
    {
        storeAlpha(a);
        queue->push(new AlphaCommand(this, a));
    }
}

void ModelObject::setAlphaKeepDepth(float a)
{
    if (!sceneChangesDeferred())
        applyAlphaKeepDepth(a);
    else if (DelayedFunctionQueue* queue = changeQueue())
    {
        storeAlpha(a);
        queue->push(new AlphaDepthWriteCommand(this, a));
    }
}

void ModelObject::applyAlpha(float a)
{
    applyAlphaSteps(a, false);
}

void ModelObject::applyAlphaKeepDepth(float a)
{
    applyAlphaSteps(a, true);
}

// Alpha 0 takes the node out of the scene graph and the first alpha above 0 puts it back;
// changes below 1e-5 are ignored.
void ModelObject::applyAlphaSteps(float a, bool keepDepth)
{
    // Objects without a material set end here, so their nodes are never taken out of the graph by
    // a fade.
    if (!materialSet || a == appliedAlpha)
        return;
    const float previous = appliedAlpha;
    // Steps from or to 0 are exempt, because they decide whether the node is in the graph: 0.5 to
    // 0.500001 is ignored, but 0.000005 to 0 is carried out. Ignored steps do not move
    // appliedAlpha, so a slow fade adds up until it passes the limit.
    if (a != 0.0f && previous != 0.0f && std::fabs(a - previous) < 1e-5f)
        return;
    appliedAlpha = alpha = a;
    if (keepDepth)
        materialSet->applyAlphaDepthWrite(a);
    else
        materialSet->applyAlpha(a);
    // Equal values returned earlier, so reaching 0 here means the alpha was not 0 before, and the
    // node is detached once per fade.
    if (a == 0.0f)
        detachNode();
    else if (previous == 0.0f)
        reattachNode();
}

void ModelObject::restoreColours()
{
    if (!sceneChangesDeferred())
    {
        if (materialSet)
            materialSet->restoreColours();
    }
    else if (DelayedFunctionQueue* queue = changeQueue())
        queue->push(new RestoreColoursCommand(this));
}

void ModelObject::setLightingEnabled(bool on, const std::vector<std::string>* names)
{
    if (!sceneChangesDeferred())
    {
        if (materialSet)
            materialSet->applyMaterialFlag(on, names);
    }
    else if (DelayedFunctionQueue* queue = changeQueue())
        queue->pushLighting(this, on, names);
}

void ModelObject::setColours(const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
                             const std::vector<std::string>* names, bool makeDefault)
{
    if (!sceneChangesDeferred())
    {
        // The ambient colour is passed as zero here; setPassColours is the variant that lets the
        // caller choose it.
        if (materialSet)
            materialSet->applyMaterial(diffuse, emissive, Ogre::ColourValue::ZERO, names, makeDefault);
    }
    else if (DelayedFunctionQueue* queue = changeQueue())
        queue->pushMaterialParameters(this, diffuse, emissive, names, makeDefault);
}

void ModelObject::setPassColours(const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
                                 const Ogre::ColourValue& ambient, const std::vector<std::string>* names,
                                 bool makeDefault)
{
    if (!sceneChangesDeferred())
    {
        if (materialSet)
            materialSet->applyMaterial(diffuse, emissive, ambient, names, makeDefault);
    }
    else if (DelayedFunctionQueue* queue = changeQueue())
        queue->pushSetColours(this, diffuse, emissive, ambient, names, makeDefault);
}

void ModelObject::blendColours(float t, float red, float green, float blue, const std::vector<std::string>* names,
                               bool skipDiffuse, bool skipEmissive)
{
    if (!sceneChangesDeferred())
    {
        if (materialSet)
            materialSet->applyMaterialColour(t, red, green, blue, names, skipDiffuse, skipEmissive);
    }
    else if (DelayedFunctionQueue* queue = changeQueue())
        queue->pushBlendColours(this, t, red, green, blue, names, skipDiffuse, skipEmissive);
}

// Translates a layer number into an OGRE render queue group. Layer 3 gives 50 and layer 8 gives
// 80; numbers outside 0 to 13 fall back to the main group, 50.
int ModelObject::renderQueueGroupOfLayer(int layer)
{
    static const int groups[14] = {0, 5, 10, 50, 60, 70, 75, 79, 80, 90, 95, 100, 101, 105};
    return layer >= 0 && layer < 14 ? groups[layer] : 50;
}

void ModelObject::setRenderLayer(int layer, bool depthCheck)
{
    if (!sceneChangesDeferred())
        applyRenderQueueLayer(layer, depthCheck);
    else if (DelayedFunctionQueue* queue = changeQueue())
        queue->pushRenderLayer(this, layer, depthCheck);
}

// Objects in the main queue (group 50) always test depth; elsewhere only when asked.
void ModelObject::applyRenderQueueLayer(int layer, bool depthCheck)
{
    // The layer is not remembered, so one applied before the entity exists is lost.
    if (!entity)
        return;
    const int group = renderQueueGroupOfLayer(layer);
    entity->setRenderQueueGroup(static_cast<Ogre::uint8>(group));
    if (materialSet)
        materialSet->setDepthCheck(depthCheck || group == 50);
}

// Without an entity the answer is 1, and flags set in that state are not kept.
std::uint32_t ModelObject::getQueryFlags() const
{
    return entity ? entity->getQueryFlags() : 1u;
}

void ModelObject::setQueryFlags(std::uint32_t flags)
{
    if (!sceneChangesDeferred())
    {
        if (entity)
            entity->setQueryFlags(flags);
    }
    else if (DelayedFunctionQueue* queue = changeQueue())
        queue->pushQueryFlags(this, flags);
}

// Reports the entity's own flag and not the alpha, so a model faded to 0 can still answer true, as
// does an object without an entity.
bool ModelObject::isVisible() const
{
    return entity ? entity->getVisible() : true;
}

void ModelObject::setVisible(bool on)
{
    if (!sceneChangesDeferred())
        applyVisible(on);
    else if (DelayedFunctionQueue* queue = changeQueue())
        queue->push(new VisibilityCommand(this, on));
}

void ModelObject::applyVisible(bool on)
{
    if (entity)
        entity->setVisible(on);
}

// Changes the node alone and leaves the scale member as it is. Callers that want the new size to
// last go through setLocalScale, which stores it first.
void ModelObject::scaleNode(const Ogre::Vector3& v, bool world)
{
    if (!sceneChangesDeferred())
        applyScale(v, world);
    else if (DelayedFunctionQueue* queue = changeQueue())
        queue->pushVectorCommand(this, v, world);
}

void ModelObject::applyScale(const Ogre::Vector3& v, bool world)
{
    if (world)
        applyWorldScale(v);
    else
        applyLocalScale(v);
}

// The parent's world scale is read when the change is carried out, so a queued command uses the
// parent's size at that time.
void ModelObject::applyWorldScale(const Ogre::Vector3& v)
{
    applyLocalScale(parent ? divide(v, parent->getWorldScale()) : v);
}

void ModelObject::applyLocalScale(const Ogre::Vector3& v)
{
    // Compares with the node's real scale, so a node that already has this size is not marked as
    // changed. A NaN is never nearly equal and is stopped by usable.
    if (node && !nearlyEqual(node->getScale(), v) && usable(v, meshFileName))
        node->setScale(v);
}

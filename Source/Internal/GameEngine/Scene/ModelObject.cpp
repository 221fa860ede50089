#include "GameEngine/Scene/ModelObject.h"

#include "GameEngine/DelayedFunction.h"
#include "GameEngine/DelayedFunctionQueue.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/HighlightAnimator.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Scene/Scene.h"
#include "GameEngine/Scene/SubEntitySet.h"
#include "GameEngine/Scene/Trail.h"
#include "GameEngine/Scene/TrailManager.h"
#include "GameEngine/Scene/Trail.h"
#include "GameEngine/Scene/TrailManager.h"

#include <OgreEntity.h>
#include <OgreException.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
// A deferred change of one model object: the kind's type id, the target (and a second object for
// attach and detach) and the body to run once the render thread is idle.
class ModelObjectCommand : public DelayedFunction
{
public:
    ModelObjectCommand(int type, ModelObject* target, void* second, std::function<void()> body)
        : type(type), target(target), second(second), body(std::move(body))
    {
    }
    int getType() const override { return type; }
    void* getObject() const override { return target; }
    void* getSecondObject() const override { return second; }
    void execute() override { body(); }

private:
    int type;
    ModelObject* target;
    void* second;
    std::function<void()> body;
};

// Adds (kind 16) or removes (kind 17) a scene node under another; queues itself again while the
// render thread draws.
class NodeChildCommand : public DelayedFunction
{
public:
    NodeChildCommand(Ogre::SceneNode* node, Ogre::SceneNode* child, bool add) : node(node), child(child), add(add) {}
    int getType() const override { return add ? 16 : 17; }
    void* getObject() const override { return node; }
    void* getSecondObject() const override { return child; }
    void execute() override
    {
        if (ModelObject::sceneChangesDeferred())
        {
            ModelObject::deferSceneChange(new NodeChildCommand(node, child, add));
            return;
        }
        apply(node, child, add);
    }

    static void apply(Ogre::SceneNode* node, Ogre::SceneNode* child, bool add)
    {
        if (!node || !child)
            return;
        if (add)
        {
            if (!child->getParent())
                node->addChild(child);
        }
        else if (child->getParent() == node)
            node->removeChild(child);
    }

private:
    Ogre::SceneNode* node;
    Ogre::SceneNode* child;
    bool add;
};

// Runs body at once while the render thread is idle, else queues it as a command of that kind.
void nowOrDeferred(int type, ModelObject* target, void* second, std::function<void()> body)
{
    if (ModelObject::sceneChangesDeferred())
        ModelObject::deferSceneChange(new ModelObjectCommand(type, target, second, std::move(body)));
    else
        body();
}

void changeNodeChild(Ogre::SceneNode* node, Ogre::SceneNode* child, bool add)
{
    if (ModelObject::sceneChangesDeferred())
        ModelObject::deferSceneChange(new NodeChildCommand(node, child, add));
    else
        NodeChildCommand::apply(node, child, add);
}

Ogre::Vector3 divide(const Ogre::Vector3& a, const Ogre::Vector3& b)
{
    return Ogre::Vector3(b.x != 0.0f ? a.x / b.x : 0.0f, b.y != 0.0f ? a.y / b.y : 0.0f, b.z != 0.0f ? a.z / b.z : 0.0f);
}

// A node's world transform walked up from the root. OGRE caches derived transforms and refreshes
// a child only when the frame updates the graph, so a parent moved since then would be missed.
void worldTransform(const Ogre::Node* node, Ogre::Vector3& position, Ogre::Quaternion& orientation, Ogre::Vector3& scale)
{
    const Ogre::Node* hanging = node->getParent();
    if (!hanging)
    {
        position = node->getPosition();
        orientation = node->getOrientation();
        scale = node->getScale();
        return;
    }
    worldTransform(hanging, position, orientation, scale);
    position = position + orientation * (scale * node->getPosition());
    orientation = orientation * node->getOrientation();
    scale = scale * node->getScale();
}

bool nearlyEqual(const Ogre::Vector3& a, const Ogre::Vector3& b)
{
    return std::fabs(a.x - b.x) < 1e-5f && std::fabs(a.y - b.y) < 1e-5f && std::fabs(a.z - b.z) < 1e-5f;
}
}

bool ModelObject::sceneChangesDeferred()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    return clock && !clock->renderIdle;
}

void ModelObject::deferSceneChange(DelayedFunction* function)
{
    if (DelayedFunctionQueue* queue = Singleton<DelayedFunctionQueue>::instance)
        queue->push(function);
    else
    {
        logLine("Scene change of kind " + std::to_string(function->getType()) +
                    " dropped: no delayed-function queue while the render thread draws", 1);
        delete function;
    }
}

Ogre::SceneManager* ModelObject::currentSceneManager()
{
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    Scene* scene = graphics ? graphics->getCurrentScene() : nullptr;
    return scene ? scene->getSceneManager() : nullptr;
}

ModelObject::ModelObject(const std::string& meshFileName, const Ogre::Vector3& scale, ModelObject* parent,
                         const Ogre::Vector3& position, const Ogre::Quaternion& orientation)
    : parent(parent), scale(scale), position(position), orientation(orientation), meshFileName(meshFileName)
{
    createMesh();
}

ModelObject::ModelObject(XmlElement* element)
{
    readData(element);
    createMesh();
}

ModelObject::~ModelObject()
{
    // Nothing queued for this object may run once it is gone.
    if (DelayedFunctionQueue* queue = Singleton<DelayedFunctionQueue>::instance)
    {
        queue->discardFor(this);
        if (node)
            queue->discardFor(node);
    }
    // The entity, node and material clones may be in the frame the render thread is drawing:
    // wait for that frame to end before freeing them.
    if (sceneChangesDeferred())
        if (GraphicsManager* graphics = Singleton<GraphicsManager>::instance)
            if (graphics->hasRenderThread())
                graphics->syncWithRenderThread();

    destroyTrails();
    // The scene manager may already be gone at shutdown; it then took node and entity with it.
    const bool sceneAlive = node && sceneManager && sceneManager == currentSceneManager();
    // No object may keep pointing at this one or hang from its node once it is gone.
    if (sceneAlive)
        releaseChildren();
    else
        for (ModelObject* child : children)
        {
            if (child->parent == this)
                child->parent = nullptr;
            if (child->holder == this)
                child->holder = nullptr;
            child->parentNode = nullptr;
        }
    children.clear();
    for (ModelObject* related : {parent, holder})
        if (related)
            related->children.erase(std::remove(related->children.begin(), related->children.end(), this),
                                    related->children.end());
    parent = holder = nullptr;
    delete materialSet;
    materialSet = nullptr;
    if (!sceneAlive)
        return;
    if (entity)
    {
        entity->detachFromParent();
        sceneManager->destroyEntity(entity);
        entity = nullptr;
    }
    if (Ogre::Node* hanging = node->getParent())
        hanging->removeChild(node);
    sceneManager->destroySceneNode(node);
    node = nullptr;
}

void ModelObject::createMesh()
{
    sceneManager = currentSceneManager();
    if (!sceneManager)
    {
        logLine("Model object \"" + meshFileName + "\" made without a scene: it has no scene node", 1);
        return;
    }
    node = sceneManager->createSceneNode();
    baseScale = scale;
    if (parent)
    {
        parentNode = parent->getNode();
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
        nowOrDeferred(1, this, nullptr, [this] { createEntity(); });
    else
    {
        if (!parent)
            addNodeToParentNode();
        appliedAlpha = alpha = 1.0f;
    }
    if (parent && parent->getNode())
    {
        const Ogre::Vector3 p = position;
        const Ogre::Quaternion q = orientation;
        ModelObject* newParent = parent;
        nowOrDeferred(9, parent, this, [newParent, this, p, q] { newParent->attachChildNow(this, p, q); });
        parentScale = parent->getWorldScale();
    }
    applyScale(getLocalScale(), false);
    setVisible(true);
}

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
        logLine("Mesh \"" + meshFileName + "\" could not be loaded; the object stays without a model: " +
                    exception.getDescription(), 1);
        entity = nullptr;
        return;
    }
    if (GraphicsManager* graphics = Singleton<GraphicsManager>::instance)
        entity->setCastShadows(graphics->shadowsEnabled);
    entity->getUserObjectBindings().setUserAny(Ogre::Any(this));
    node->attachObject(entity);
    materialSet = new SubEntitySet(entity);
    materialSet->setAlphaFactor(0.0f, false);
}

void ModelObject::readData(XmlElement* element)
{
    XmlElement* data = element ? element->firstChildElement("ObjectData") : nullptr;
    if (!data)
    {
        logLine("Model data without an \"ObjectData\" block; defaults kept", 1);
        return;
    }
    if (const std::string* name = data->attribute("ModelFileName"))
        meshFileName = *name;
    data->queryVector3Attribute("Scale", &scale);
    data->queryVector3Attribute("Position", &position);
    data->queryQuaternionAttribute("Orientation", &orientation);
}

void ModelObject::writeData(XmlElement* element)
{
    if (!element)
        return;
    XmlElement* data = new XmlElement("ObjectData");
    data->setAttribute(std::string("ModelFileName"), meshFileName);
    data->setVector3Attribute("Scale", scale);
    data->setAttribute("$", "             ");
    data->setVector3Attribute("Position", position);
    data->setAttribute("$", "             ");
    data->setQuaternionAttribute("Orientation", orientation);
    element->linkEndChild(data);
}

void ModelObject::reset()
{
    // Highlight effects end through the highlight animator.
    restoreColours();
    if (trails)
        for (Trail* trail : *trails)
            trail->reset();
    const Ogre::Vector3 local = getLocalScale();
    applyScale(local, false);
}

Ogre::SceneNode* ModelObject::hangingNode() const
{
    return parent && parent->getNode() ? parent->getNode() : parentNode;
}

void ModelObject::adoptChild(ModelObject* child)
{
    if (std::find(children.begin(), children.end(), child) == children.end())
        children.push_back(child);
}

void ModelObject::forgetChildUnlessRelated(ModelObject* child)
{
    if (child->parent != this && child->holder != this)
        children.erase(std::remove(children.begin(), children.end(), child), children.end());
}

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
            child->scale = child->scale * divide(ownWorldScale, child->parentScale);
            child->parentScale = Ogre::Vector3::UNIT_SCALE;
            child->parent = nullptr;
        }
        if (child->holder != this)
            continue;
        child->holder = nullptr;
        child->parentNode = root;
        Ogre::SceneNode* childNode = child->node;
        if (!childNode)
            continue;
        Ogre::Vector3 worldPosition, worldScale;
        Ogre::Quaternion worldOrientation;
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
        childNode->setScale(worldScale);
        childNode->setPosition(worldPosition);
        childNode->setOrientation(worldOrientation);
        const bool hidden =
            child->materialSet ? child->materialSet->getAlphaFactor() == 0.0f : !child->meshFileName.empty();
        if (!hidden && !childNode->getParent())
            root->addChild(childNode);
    }
}

void ModelObject::addNodeToParentNode()
{
    if (node)
        changeNodeChild(hangingNode(), node, true);
}

void ModelObject::removeNodeFromParentNode()
{
    if (node)
        changeNodeChild(hangingNode(), node, false);
}

void ModelObject::attachChild(ModelObject* child, const Ogre::Vector3& localPosition,
                              const Ogre::Quaternion& localOrientation)
{
    if (!child || !node || !child->getNode())
        return;
    nowOrDeferred(9, this, child,
                  [this, child, localPosition, localOrientation] { attachChildNow(child, localPosition, localOrientation); });
    ModelObject* former = child->parent;
    child->parent = this;
    child->parentScale = getWorldScale();
    adoptChild(child);
    if (former && former != this)
        former->forgetChildUnlessRelated(child);
}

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

void ModelObject::attachChildNow(ModelObject* child, const Ogre::Vector3& localPosition,
                                 const Ogre::Quaternion& localOrientation)
{
    if (!child || !node || !child->node)
        return;
    if (Ogre::Node* hanging = child->node->getParent())
    {
        if (hanging == sceneManager->getRootSceneNode())
            hanging->removeChild(child->node);
        else if (hanging != node)
            hanging->removeChild(child->node);
    }
    child->node->setScale(child->node->getScale() * divide(Ogre::Vector3::UNIT_SCALE, getWorldScale()));
    if (!child->node->getParent())
        node->addChild(child->node);
    ModelObject* former = child->holder;
    child->parent = this;
    child->parentNode = node;
    child->holder = this;
    adoptChild(child);
    if (former && former != this)
        former->forgetChildUnlessRelated(child);
    child->node->setPosition(localPosition);
    child->node->setOrientation(localOrientation);
    const bool hidden = child->materialSet ? child->materialSet->getAlphaFactor() == 0.0f
                                           : (!meshFileName.empty() && !entity);
    if (hidden)
        changeNodeChild(node, child->node, false);
}

void ModelObject::detachChild(ModelObject* child)
{
    if (!child || !node || !child->node)
        return;
    const Ogre::Vector3 worldPosition = child->getWorldPosition();
    const Ogre::Quaternion worldOrientation = child->getWorldOrientation();
    nowOrDeferred(10, this, child, [this, child] { detachChildNow(child); });
    child->parent = nullptr;
    forgetChildUnlessRelated(child);
    child->setNodePosition(worldPosition);
    child->setNodeOrientation(worldOrientation);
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
    worldTransform(child->node, worldPosition, worldOrientation, worldScale);
    if (child->node->getParent() == node)
        node->removeChild(child->node);
    child->node->setScale(child->node->getScale() * getWorldScale());
    Ogre::SceneNode* root = sceneManager->getRootSceneNode();
    if (!child->node->getParent())
        root->addChild(child->node);
    child->parentNode = root;
    if (child->parent == this)
        child->parent = nullptr;
    if (child->holder == this)
        child->holder = nullptr;
    forgetChildUnlessRelated(child);
    child->node->setPosition(worldPosition);
    child->node->setOrientation(worldOrientation);
    const bool hidden = child->materialSet ? child->materialSet->getAlphaFactor() == 0.0f
                                           : (!meshFileName.empty() && !entity);
    if (hidden)
        changeNodeChild(root, child->node, false);
}

Ogre::Vector3 ModelObject::getNodePosition() const
{
    return node ? node->getPosition() : position;
}

Ogre::Quaternion ModelObject::getNodeOrientation() const
{
    return node ? node->getOrientation() : orientation;
}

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
    if (!node)
        return;
    Ogre::SceneNode* target = node;
    nowOrDeferred(11, this, nullptr, [target, p] { target->setPosition(p); });
}

void ModelObject::setNodeOrientation(const Ogre::Quaternion& q)
{
    if (!node)
        return;
    Ogre::SceneNode* target = node;
    nowOrDeferred(12, this, nullptr, [target, q] { target->setOrientation(q); });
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

Ogre::Quaternion ModelObject::localToWorldOrientation(const Ogre::Quaternion& q) const
{
    return parent ? parent->getWorldOrientation() * q : q;
}

Ogre::Quaternion ModelObject::worldToLocalOrientation(const Ogre::Quaternion& q) const
{
    // Ogre's Inverse answers the zero quaternion for a parent orientation of norm 0.
    return parent ? parent->getWorldOrientation().Inverse() * q : q;
}

void ModelObject::rotate(const Ogre::Quaternion& q)
{
    Ogre::Quaternion result = getNodeOrientation() * q;
    result.normalise();
    setNodeOrientation(result);
}

void ModelObject::pitch(float angle)
{
    rotate(Ogre::Quaternion(Ogre::Radian(angle), Ogre::Vector3::UNIT_X));
}

void ModelObject::yaw(float angle)
{
    rotate(Ogre::Quaternion(Ogre::Radian(angle), Ogre::Vector3::UNIT_Y));
}

void ModelObject::roll(float angle)
{
    rotate(Ogre::Quaternion(Ogre::Radian(angle), Ogre::Vector3::UNIT_Z));
}

Ogre::Vector3 ModelObject::getLocalScale() const
{
    return parent ? divide(scale, parentScale) : scale;
}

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
    if (nearlyEqual(v, getLocalScale()))
        return;
    scale = parent ? v * parentScale : v;
    applyScale(v, false);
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

void ModelObject::translate(const Ogre::Vector3& d)
{
    if (!parent)
        setNodePosition(getNodePosition() + d);
}

void ModelObject::storeAlpha(float a)
{
    if (!meshFileName.empty())
        alpha = a;
}

void ModelObject::setAlpha(float a)
{
    if (sceneChangesDeferred())
    {
        storeAlpha(a);
        nowOrDeferred(14, this, nullptr, [this, a] { applyAlpha(a, false); });
        return;
    }
    applyAlpha(a, false);
}

void ModelObject::setAlphaKeepDepth(float a)
{
    if (sceneChangesDeferred())
    {
        storeAlpha(a);
        nowOrDeferred(15, this, nullptr, [this, a] { applyAlpha(a, true); });
        return;
    }
    applyAlpha(a, true);
}

void ModelObject::applyAlpha(float a, bool keepDepth)
{
    if (!materialSet || a == appliedAlpha)
        return;
    if (a == 0.0f)
    {
        appliedAlpha = alpha = 0.0f;
        materialSet->setAlphaFactor(0.0f, keepDepth);
        removeNodeFromParentNode();
    }
    else if (appliedAlpha == 0.0f)
    {
        appliedAlpha = alpha = a;
        materialSet->setAlphaFactor(a, keepDepth);
        addNodeToParentNode();
    }
    else if (std::fabs(a - appliedAlpha) >= 1e-5f)
    {
        appliedAlpha = alpha = a;
        materialSet->setAlphaFactor(a, keepDepth);
    }
}

void ModelObject::restoreColours()
{
    nowOrDeferred(2, this, nullptr, [this] {
        if (materialSet)
            materialSet->applyMaterialToAll();
    });
}

void ModelObject::setLightingEnabled(bool on, const std::vector<std::string>* names)
{
    std::vector<std::string> copy = names ? *names : std::vector<std::string>();
    nowOrDeferred(3, this, nullptr, [this, on, copy] {
        if (materialSet)
            materialSet->applyMaterialFlag(on, &copy);
    });
}

void ModelObject::setColours(const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
                             const std::vector<std::string>* names, bool makeDefault)
{
    std::vector<std::string> copy = names ? *names : std::vector<std::string>();
    nowOrDeferred(5, this, nullptr, [this, diffuse, emissive, copy, makeDefault] {
        if (materialSet)
            materialSet->applyMaterial(diffuse, emissive, Ogre::ColourValue::ZERO, &copy, makeDefault);
    });
}

void ModelObject::setPassColours(const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
                                 const Ogre::ColourValue& ambient, const std::vector<std::string>* names,
                                 bool makeDefault)
{
    std::vector<std::string> copy = names ? *names : std::vector<std::string>();
    nowOrDeferred(4, this, nullptr, [this, diffuse, emissive, ambient, copy, makeDefault] {
        if (materialSet)
            materialSet->applyMaterial(diffuse, emissive, ambient, &copy, makeDefault);
    });
}

void ModelObject::blendColours(float t, float red, float green, float blue, const std::vector<std::string>* names,
                               bool skipDiffuse, bool skipEmissive)
{
    std::vector<std::string> copy = names ? *names : std::vector<std::string>();
    nowOrDeferred(6, this, nullptr, [this, t, red, green, blue, copy, skipDiffuse, skipEmissive] {
        if (materialSet)
            materialSet->applyMaterialColour(t, red, green, blue, &copy, skipDiffuse, skipEmissive);
    });
}

int ModelObject::renderQueueGroupOfLayer(int layer)
{
    static const int groups[14] = {0, 5, 10, 50, 60, 70, 75, 79, 80, 90, 95, 100, 101, 105};
    return layer >= 0 && layer < 14 ? groups[layer] : 50;
}

void ModelObject::setRenderLayer(int layer, bool depthCheck)
{
    nowOrDeferred(7, this, nullptr, [this, layer, depthCheck] { applyRenderLayer(layer, depthCheck); });
}

void ModelObject::applyRenderLayer(int layer, bool depthCheck)
{
    if (!entity)
        return;
    const int group = renderQueueGroupOfLayer(layer);
    entity->setRenderQueueGroup(static_cast<Ogre::uint8>(group));
    if (materialSet)
        materialSet->setDepthCheck(depthCheck || group == 50);
}

bool ModelObject::isVisible() const
{
    return entity ? entity->getVisible() : true;
}

void ModelObject::setVisible(bool on)
{
    nowOrDeferred(8, this, nullptr, [this, on] { applyVisible(on); });
}

void ModelObject::applyVisible(bool on)
{
    if (entity)
        entity->setVisible(on);
}

void ModelObject::applyScale(const Ogre::Vector3& v, bool world)
{
    nowOrDeferred(13, this, nullptr, [this, v, world] {
        if (world)
            applyWorldScale(v);
        else
            applyLocalScale(v);
    });
}

void ModelObject::applyWorldScale(const Ogre::Vector3& v)
{
    applyLocalScale(parent ? divide(v, parent->getWorldScale()) : v);
}

void ModelObject::applyLocalScale(const Ogre::Vector3& v)
{
    if (node && !nearlyEqual(node->getScale(), v))
        node->setScale(v);
}

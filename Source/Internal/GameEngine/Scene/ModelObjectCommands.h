#pragma once
// The deferred changes of model objects: while the render thread may draw, a model object packs
// each scene change into one of these commands and queues it; the delayed-function queue runs it
// once the render thread is idle. Every command holds its target model object first, so the
// object's destructor can drop whatever it still has queued.

#include "GameEngine/DelayedFunction.h"

#include <OgreColourValue.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Ogre
{
class SceneNode;
}

class DelayedFunctionQueue;
class ModelObject;

// Base of every model-object command: the target and its type id.
class ModelObjectCommand : public DelayedFunction
{
public:
    explicit ModelObjectCommand(ModelObject* target) : target(target) {}
    void* getObject() const override { return target; }
    ModelObject* getTarget() const { return target; }

protected:
    ModelObject* target;
};

// A command's copy of the caller's material-name fragments; an absent list is stored empty.
std::vector<std::string> copyNames(const std::vector<std::string>* names);

class CreateEntityCommand : public ModelObjectCommand
{
public:
    using ModelObjectCommand::ModelObjectCommand;
    int getType() const override { return 1; }
    void execute() override;
};

class RestoreColoursCommand : public ModelObjectCommand
{
public:
    using ModelObjectCommand::ModelObjectCommand;
    int getType() const override { return 2; }
    void execute() override;
};

class LightingCommand : public ModelObjectCommand
{
public:
    LightingCommand(ModelObject* target, bool enabled, const std::vector<std::string>* names)
        : ModelObjectCommand(target), enabled(enabled), names(copyNames(names))
    {
    }
    int getType() const override { return 3; }
    void execute() override;

private:
    bool enabled;
    std::vector<std::string> names;
};

class SetColoursCommand : public ModelObjectCommand
{
public:
    SetColoursCommand(ModelObject* target, const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
                      const Ogre::ColourValue& ambient, const std::vector<std::string>* names, bool resnapshot)
        : ModelObjectCommand(target), diffuse(diffuse), emissive(emissive), ambient(ambient), names(copyNames(names)),
          resnapshot(resnapshot)
    {
    }
    int getType() const override { return 4; }
    void execute() override;

private:
    Ogre::ColourValue diffuse, emissive, ambient;
    std::vector<std::string> names;
    bool resnapshot;
};

// Diffuse and emissive only: the ambient colour stays as it is.
class SetMaterialParametersCommand : public ModelObjectCommand
{
public:
    SetMaterialParametersCommand(ModelObject* target, const Ogre::ColourValue& diffuse,
                                 const Ogre::ColourValue& emissive, const std::vector<std::string>* names,
                                 bool resnapshot)
        : ModelObjectCommand(target), diffuse(diffuse), emissive(emissive), names(copyNames(names)),
          resnapshot(resnapshot)
    {
    }
    int getType() const override { return 5; }
    void execute() override;

private:
    Ogre::ColourValue diffuse, emissive;
    std::vector<std::string> names;
    bool resnapshot;
};

class BlendColoursCommand : public ModelObjectCommand
{
public:
    BlendColoursCommand(ModelObject* target, float factor, float red, float green, float blue,
                        const std::vector<std::string>* names, bool skipDiffuse, bool skipEmissive)
        : ModelObjectCommand(target), factor(factor), red(red), green(green), blue(blue), names(copyNames(names)),
          skipDiffuse(skipDiffuse), skipEmissive(skipEmissive)
    {
    }
    int getType() const override { return 6; }
    void execute() override;

private:
    float factor, red, green, blue;
    std::vector<std::string> names;
    bool skipDiffuse, skipEmissive;
};

class RenderLayerCommand : public ModelObjectCommand
{
public:
    RenderLayerCommand(ModelObject* target, int layer, bool depthCheck)
        : ModelObjectCommand(target), layer(layer), depthCheck(depthCheck)
    {
    }
    int getType() const override { return 7; }
    void execute() override;

private:
    std::int32_t layer;
    bool depthCheck;
};

class QueryFlagsCommand : public ModelObjectCommand
{
public:
    QueryFlagsCommand(ModelObject* target, std::uint32_t flags) : ModelObjectCommand(target), flags(flags) {}
    int getType() const override { return 8; }
    void execute() override;

private:
    std::uint32_t flags;
};

class AttachChildCommand : public ModelObjectCommand
{
public:
    AttachChildCommand(ModelObject* target, ModelObject* child, const Ogre::Vector3& localPosition,
                       const Ogre::Quaternion& localOrientation)
        : ModelObjectCommand(target), child(child), localPosition(localPosition), localOrientation(localOrientation)
    {
    }
    int getType() const override { return 9; }
    void* getSecondObject() const override { return child; }
    void execute() override;

private:
    ModelObject* child;
    Ogre::Vector3 localPosition;
    Ogre::Quaternion localOrientation;
};

class DetachChildCommand : public ModelObjectCommand
{
public:
    DetachChildCommand(ModelObject* target, ModelObject* child) : ModelObjectCommand(target), child(child) {}
    int getType() const override { return 10; }
    void* getSecondObject() const override { return child; }
    void execute() override;

private:
    ModelObject* child;
};

class NodePositionCommand : public ModelObjectCommand
{
public:
    NodePositionCommand(ModelObject* target, const Ogre::Vector3& position)
        : ModelObjectCommand(target), position(position)
    {
    }
    int getType() const override { return 11; }
    void execute() override;

private:
    Ogre::Vector3 position;
};

class NodeOrientationCommand : public ModelObjectCommand
{
public:
    NodeOrientationCommand(ModelObject* target, const Ogre::Quaternion& orientation)
        : ModelObjectCommand(target), orientation(orientation)
    {
    }
    int getType() const override { return 12; }
    void execute() override;

private:
    Ogre::Quaternion orientation;
};

class ScaleCommand : public ModelObjectCommand
{
public:
    ScaleCommand(ModelObject* target, const Ogre::Vector3& scale, bool worldTerms)
        : ModelObjectCommand(target), scale(scale), worldTerms(worldTerms)
    {
    }
    int getType() const override { return 13; }
    void execute() override;

private:
    Ogre::Vector3 scale;
    bool worldTerms;
};

class AlphaCommand : public ModelObjectCommand
{
public:
    AlphaCommand(ModelObject* target, float alpha) : ModelObjectCommand(target), alpha(alpha) {}
    int getType() const override { return 14; }
    void execute() override;

private:
    float alpha;
};

// The alpha change whose transparent passes keep writing depth.
class AlphaDepthWriteCommand : public ModelObjectCommand
{
public:
    AlphaDepthWriteCommand(ModelObject* target, float alpha) : ModelObjectCommand(target), alpha(alpha) {}
    int getType() const override { return 15; }
    void execute() override;

private:
    float alpha;
};

// Puts a node back under (kind 16) or takes it from (kind 17) a parent node. These two look at
// the render-idle flag again when they run and queue a fresh copy while it is clear.
class NodeChildCommand : public ModelObjectCommand
{
public:
    NodeChildCommand(ModelObject* target, Ogre::SceneNode* parentNode, Ogre::SceneNode* node)
        : ModelObjectCommand(target), parentNode(parentNode), node(node)
    {
    }
    void execute() final;
    bool refersTo(const void* object) const override
    {
        return ModelObjectCommand::refersTo(object) || (object && (object == parentNode || object == node));
    }
    Ogre::SceneNode* getParentNode() const { return parentNode; }
    Ogre::SceneNode* getNode() const { return node; }

    // The change itself, for callers that may make it at once; a node already under a parent
    // is not added again, and only a node hanging under parentNode is taken from it.
    static void reattach(Ogre::SceneNode* parentNode, Ogre::SceneNode* node);
    static void detach(Ogre::SceneNode* parentNode, Ogre::SceneNode* node);

protected:
    virtual void change() = 0;
    virtual void queueCopy(DelayedFunctionQueue& queue) const = 0;

    Ogre::SceneNode* parentNode;
    Ogre::SceneNode* node;
};

class ReattachNodeCommand : public NodeChildCommand
{
public:
    using NodeChildCommand::NodeChildCommand;
    int getType() const override { return 16; }

private:
    void change() override { reattach(parentNode, node); }
    void queueCopy(DelayedFunctionQueue& queue) const override;
};

class DetachNodeCommand : public NodeChildCommand
{
public:
    using NodeChildCommand::NodeChildCommand;
    int getType() const override { return 17; }

private:
    void change() override { detach(parentNode, node); }
    void queueCopy(DelayedFunctionQueue& queue) const override;
};

// Shows or hides the target's entity. Its old type id 8 now names the query-flags command; it
// carries no listed id.
class VisibilityCommand : public ModelObjectCommand
{
public:
    VisibilityCommand(ModelObject* target, bool visible) : ModelObjectCommand(target), visible(visible) {}
    void execute() override;

private:
    bool visible;
};

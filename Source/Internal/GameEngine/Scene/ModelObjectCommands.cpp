/*
 * Carries out scene changes of model objects that have to wait until the scene may be touched. The
 * push functions of the queue wrap a target and its arguments in a new command, and the command's
 * execute later hands them to the target, its material set, its entity or its scene node. Material
 * set, entity and node are fetched from the target when the command runs, so a target must outlive
 * its commands. Node attach and detach commands differ: they carry their node pointers along and
 * check the render state again when executed.
 */
#include "GameEngine/Scene/ModelObjectCommands.h"

#include "GameEngine/DelayedFunctionQueue.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/SubEntitySet.h"

#include <OgreEntity.h>
#include <OgreSceneNode.h>

// Returns a list of its own, so the result stays valid after the caller's list is gone. Null
// becomes an empty list, which loses nothing because the colour operations take both to mean every
// material.
std::vector<std::string> copyNames(const std::vector<std::string>* names)
{
    return names ? *names : std::vector<std::string>();
}

void CreateEntityCommand::execute()
{
    target->createEntity();
}

void RestoreColoursCommand::execute()
{
    // Without a material set at this moment the command does nothing, and the colour change is not
    // retried later.
    if (SubEntitySet* materialSet = target->getMaterialSet())
        materialSet->restoreColours();
}

void LightingCommand::execute()
{
    if (SubEntitySet* materialSet = target->getMaterialSet())
        materialSet->applyMaterialFlag(enabled, &names);
}

void SetColoursCommand::execute()
{
    if (SubEntitySet* materialSet = target->getMaterialSet())
        materialSet->applyMaterial(diffuse, emissive, ambient, &names, resnapshot);
}

void SetMaterialParametersCommand::execute()
{
    // Goes through the same applyMaterial as SetColoursCommand; as the caller gave no ambient
    // colour, ZERO is passed in its place.
    if (SubEntitySet* materialSet = target->getMaterialSet())
        materialSet->applyMaterial(diffuse, emissive, Ogre::ColourValue::ZERO, &names, resnapshot);
}

void BlendColoursCommand::execute()
{
    if (SubEntitySet* materialSet = target->getMaterialSet())
        materialSet->applyMaterialColour(factor, red, green, blue, &names, skipDiffuse, skipEmissive);
}

void RenderLayerCommand::execute()
{
    target->applyRenderQueueLayer(layer, depthCheck);
}

void QueryFlagsCommand::execute()
{
    // Flags that arrive while the target has no entity are dropped.
    if (Ogre::Entity* entity = target->getEntity())
        entity->setQueryFlags(flags);
}

void AttachChildCommand::execute()
{
    target->attachChildNow(child, localPosition, localOrientation);
}

void DetachChildCommand::execute()
{
    target->detachChildNow(child);
}

void NodePositionCommand::execute()
{
    if (Ogre::SceneNode* node = target->getNode())
        node->setPosition(position);
    // Runs even without a node, because the target counts its waiting commands and its getters
    // answer the queued position while some remain. With two positions queued, the first run
    // leaves one waiting, so the getters still answer the second.
    target->queuedPositionApplied();
}

void NodeOrientationCommand::execute()
{
    if (Ogre::SceneNode* node = target->getNode())
        node->setOrientation(orientation);
    // Must follow setOrientation: once no command is waiting, the getters read the node again and
    // need the new value there.
    target->queuedOrientationApplied();
}

void ScaleCommand::execute()
{
    if (worldTerms)
        target->applyWorldScale(scale);
    else
        target->applyLocalScale(scale);
}

void AlphaCommand::execute()
{
    target->applyAlpha(alpha);
}

void AlphaDepthWriteCommand::execute()
{
    target->applyAlphaKeepDepth(alpha);
}

void NodeChildCommand::reattach(Ogre::SceneNode* parentNode, Ogre::SceneNode* node)
{
    // OGRE refuses to add a node that already has a parent, so a repeated reattach has no effect.
    if (parentNode && node && !node->getParent())
        parentNode->addChild(node);
}

void NodeChildCommand::detach(Ogre::SceneNode* parentNode, Ogre::SceneNode* node)
{
    // The parent is compared because the node may have moved since the command was made; a node
    // now under another parent stays there.
    if (parentNode && node && node->getParent() == parentNode)
        parentNode->removeChild(node);
}

void NodeChildCommand::execute()
{
    // Changes the graph at once if allowed, else queues a copy for later; with no queue either,
    // nothing happens.
    if (!ModelObject::sceneChangesDeferred())
        change();
    else if (DelayedFunctionQueue* queue = Singleton<DelayedFunctionQueue>::instance)
        queueCopy(*queue);
}

void ReattachNodeCommand::queueCopy(DelayedFunctionQueue& queue) const
{
    // Pushes a fresh command built from the same three pointers, so this object itself never
    // enters the queue.
    queue.pushReattachNode(target, parentNode, node);
}

void DetachNodeCommand::queueCopy(DelayedFunctionQueue& queue) const
{
    queue.pushDetachNode(target, parentNode, node);
}

void VisibilityCommand::execute()
{
    target->applyVisible(visible);
}

void DelayedFunctionQueue::pushAttachChild(ModelObject* target, ModelObject* child,
                                           const Ogre::Vector3& localPosition,
                                           const Ogre::Quaternion& localOrientation)
{
    // The child is used when the command runs, so it has to live until then just as the target
    // does.
    push(new AttachChildCommand(target, child, localPosition, localOrientation));
}

void DelayedFunctionQueue::pushDetachChild(ModelObject* target, ModelObject* child)
{
    push(new DetachChildCommand(target, child));
}

void DelayedFunctionQueue::pushVectorCommand(ModelObject* target, const Ogre::Vector3& scale, bool worldTerms)
{
    push(new ScaleCommand(target, scale, worldTerms));
}

void DelayedFunctionQueue::pushQueryFlags(ModelObject* target, std::uint32_t flags)
{
    push(new QueryFlagsCommand(target, flags));
}

void DelayedFunctionQueue::pushRenderLayer(ModelObject* target, int layer, bool depthCheck)
{
    push(new RenderLayerCommand(target, layer, depthCheck));
}

void DelayedFunctionQueue::pushSetColours(ModelObject* target, const Ogre::ColourValue& diffuse,
                                          const Ogre::ColourValue& emissive, const Ogre::ColourValue& ambient,
                                          const std::vector<std::string>* names, bool resnapshot)
{
    push(new SetColoursCommand(target, diffuse, emissive, ambient, names, resnapshot));
}

void DelayedFunctionQueue::pushMaterialParameters(ModelObject* target, const Ogre::ColourValue& diffuse,
                                                  const Ogre::ColourValue& emissive,
                                                  const std::vector<std::string>* names, bool resnapshot)
{
    push(new SetMaterialParametersCommand(target, diffuse, emissive, names, resnapshot));
}

void DelayedFunctionQueue::pushLighting(ModelObject* target, bool enabled, const std::vector<std::string>* names)
{
    push(new LightingCommand(target, enabled, names));
}

void DelayedFunctionQueue::pushOrientation(ModelObject* target, const Ogre::Quaternion& orientation)
{
    push(new NodeOrientationCommand(target, orientation));
}

void DelayedFunctionQueue::pushBlendColours(ModelObject* target, float factor, float red, float green, float blue,
                                            const std::vector<std::string>* names, bool skipDiffuse,
                                            bool skipEmissive)
{
    push(new BlendColoursCommand(target, factor, red, green, blue, names, skipDiffuse, skipEmissive));
}

void DelayedFunctionQueue::pushDetachNode(ModelObject* target, Ogre::SceneNode* parentNode, Ogre::SceneNode* node)
{
    push(new DetachNodeCommand(target, parentNode, node));
}

void DelayedFunctionQueue::pushReattachNode(ModelObject* target, Ogre::SceneNode* parentNode, Ogre::SceneNode* node)
{
    push(new ReattachNodeCommand(target, parentNode, node));
}

void DelayedFunctionQueue::pushPosition(ModelObject* target, const Ogre::Vector3& position)
{
    // The position is absolute, so of several queued ones the last to run decides. Nothing is
    // counted here; the target keeps its own number of waiting positions.
    push(new NodePositionCommand(target, position));
}

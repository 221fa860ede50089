#pragma once
// The queue of deferred scene changes. While the clock's renderIdle flag is clear, code that
// would change the scene appends a DelayedFunction here instead; the logic thread runs the
// queue on every render step, at every state reset, when an overlay screen is removed and when
// control returns to the players. Logic thread only: the render thread never touches it.

#include <OgrePrerequisites.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class DelayedFunction;
class ModelObject;
struct ChainElement;

class DelayedFunctionQueue
{
public:
    static constexpr std::size_t reservedCommands = 50000;

    DelayedFunctionQueue();
    ~DelayedFunctionQueue();

    DelayedFunctionQueue(const DelayedFunctionQueue&) = delete;
    DelayedFunctionQueue& operator=(const DelayedFunctionQueue&) = delete;

    // Appends a command and takes ownership of it; nothing runs. A null command is ignored.
    void push(DelayedFunction* function);

    // Executes and deletes, in queue order, the commands that were queued when the run started.
    // Commands appended while it runs (commands that find the render thread busy queue
    // themselves again) stay for the next run, so every run ends.
    void run();

    // The billboard-chain pool's deferred commands: release a chain again (kind 21), and write a
    // copy of a chain's elements (kind 22). Both retry by queueing themselves again while the
    // render thread still draws when they run.
    void pushChainCommand(int kind, int chainIndex);
    void pushUpdateBillboardChain(int kind, int chainIndex, const std::vector<ChainElement>& elements);

    // The model objects' deferred changes: each builds the command of its kind for the target
    // and appends it. A null names list is stored as an empty one; both select every material.
    void pushAttachChild(ModelObject* target, ModelObject* child, const Ogre::Vector3& localPosition,
                         const Ogre::Quaternion& localOrientation);
    void pushDetachChild(ModelObject* target, ModelObject* child);
    void pushVectorCommand(ModelObject* target, const Ogre::Vector3& scale, bool worldTerms);
    void pushQueryFlags(ModelObject* target, std::uint32_t flags);
    void pushRenderLayer(ModelObject* target, int layer, bool depthCheck);
    void pushSetColours(ModelObject* target, const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
                        const Ogre::ColourValue& ambient, const std::vector<std::string>* names, bool resnapshot);
    void pushMaterialParameters(ModelObject* target, const Ogre::ColourValue& diffuse,
                                const Ogre::ColourValue& emissive, const std::vector<std::string>* names,
                                bool resnapshot);
    void pushLighting(ModelObject* target, bool enabled, const std::vector<std::string>* names);
    void pushOrientation(ModelObject* target, const Ogre::Quaternion& orientation);
    void pushBlendColours(ModelObject* target, float factor, float red, float green, float blue,
                          const std::vector<std::string>* names, bool skipDiffuse, bool skipEmissive);
    void pushDetachNode(ModelObject* target, Ogre::SceneNode* parentNode, Ogre::SceneNode* node);
    void pushReattachNode(ModelObject* target, Ogre::SceneNode* parentNode, Ogre::SceneNode* node);
    void pushPosition(ModelObject* target, const Ogre::Vector3& position);

    // Deletes, unrun, every queued command whose object or second object is the given one, so that
    // nothing runs on an object that is being destroyed. Safe while the queue runs.
    void discardFor(const void* object);

    std::size_t size() const { return commands.size(); }
    // The command at a queue position (null past the end, or where one was discarded mid-run).
    const DelayedFunction* peek(std::size_t index) const { return index < commands.size() ? commands[index] : nullptr; }
    bool empty() const { return commands.empty(); }
    std::size_t capacity() const { return commands.capacity(); }

private:
    std::vector<DelayedFunction*> commands; // owned, queue order
    bool running = false;
};

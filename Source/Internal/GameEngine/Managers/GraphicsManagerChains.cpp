// The billboard-chain pool: one OGRE billboard chain object per ribbon kind holding many chains,
// handed out by index. A kind that runs out is replaced by an object with one chain more.
// Every change the render thread could see follows the render-idle rule. Building the larger
// object needs the GL context as well, which the logic thread holds only between a settled frame
// and the next hand-off: a kind that runs out while the render thread draws hands out its new
// chain at once and is grown at the next idle moment.

#include "GameEngine/Managers/GraphicsManager.h"

#include "GameEngine/DelayedFunctionQueue.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/Subsystems/BillboardChainPool.h"
#include "GameEngine/Scene/Scene.h"

#include <OgreResourceGroupManager.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

namespace
{
const RibbonTrailKind::Settings kindSettings[RibbonTrailKind::Count] = {
    {"Short", "LightRibbonTrail", 50, 20},
    {"Long", "LightRibbonTrail", 16, 128},
    {"Short Turbulence", "LightRibbonTrailTurbulenceHigh", 8, 20},
    {"Long Turbulence", "LightRibbonTrailTurbulence", 1, 128},
};

// True while the render thread may be drawing: the change is then queued instead of made.
bool chainChangesDeferred()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    return clock && !clock->renderIdle && Singleton<DelayedFunctionQueue>::instance;
}

// True while a kind's object cannot be rebuilt now: the render thread may be drawing, or this
// thread lacks the GL context. The growth then waits in the queue.
bool chainGrowthDeferred()
{
    return Singleton<DelayedFunctionQueue>::instance &&
           (chainChangesDeferred() || !GraphicsManager::gpuWorkAllowedHere());
}

Ogre::SceneManager* currentSceneManager()
{
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    Scene* scene = graphics ? graphics->getCurrentScene() : nullptr;
    return scene ? scene->getSceneManager() : nullptr;
}

// Detaches (when still attached) and destroys a chain object now.
void destroyChainObjectNow(Ogre::BillboardChain* chainObject)
{
    if (!chainObject)
        return;
    if (chainObject->isAttached())
        chainObject->detachFromParent();
    if (Ogre::SceneManager* sceneManager = currentSceneManager())
        sceneManager->destroyBillboardChain(chainObject);
}

// Whether the scene manager still owns the object (a scene clear destroys every chain object).
bool sceneOwnsChain(Ogre::SceneManager* sceneManager, const Ogre::BillboardChain* chainObject)
{
    if (!sceneManager || !chainObject)
        return false;
    for (const auto& entry : sceneManager->getMovableObjects("BillboardChain"))
        if (entry.second == chainObject)
            return true;
    return false;
}
}

const RibbonTrailKind::Settings& RibbonTrailKind::settings(int kind)
{
    return kindSettings[kind];
}

void DestroyChainObjectFunction::execute()
{
    destroyChainObjectNow(chainObject);
}

void GrowChainSetFunction::execute()
{
    if (GraphicsManager* graphics = Singleton<GraphicsManager>::instance)
        graphics->growBillboardChainSet(kind, true);
}

void ReleaseChainFunction::execute()
{
    if (GraphicsManager* graphics = Singleton<GraphicsManager>::instance)
        graphics->releaseBillboardChain(kind, chainIndex);
}

void UpdateChainFunction::execute()
{
    if (GraphicsManager* graphics = Singleton<GraphicsManager>::instance)
        graphics->updateBillboardChain(kind, chainIndex, elements);
}

// The queue's producers of the pool's own commands live with the pool they serve.
void DelayedFunctionQueue::pushChainCommand(int kind, int chainIndex)
{
    push(new ReleaseChainFunction(kind, chainIndex));
}

void DelayedFunctionQueue::pushUpdateBillboardChain(int kind, int chainIndex, const std::vector<ChainElement>& elements)
{
    push(new UpdateChainFunction(kind, chainIndex, elements));
}

Ogre::BillboardChain* GraphicsManager::buildChainObject(int kind, size_t chainCount)
{
    Scene* scene = getCurrentScene();
    if (!scene)
        return nullptr;
    const RibbonTrailKind::Settings& settings = RibbonTrailKind::settings(kind);
    Ogre::BillboardChain* chainObject = scene->getSceneManager()->createBillboardChain();
    chainObject->setMaterialName(settings.material, Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
    chainObject->setMaxChainElements(settings.elementsPerChain);
    chainObject->setNumberOfChains(chainCount);
    chainObject->setUseTextureCoords(true);
    chainObject->setUseVertexColours(true);
    chainObject->setCastShadows(false);
    chainObject->setDynamic(false);
    chainObject->setTextureCoordDirection(Ogre::BillboardChain::TCD_V);
    chainObject->setRenderQueueGroup(95);
    return chainObject;
}

Ogre::BillboardChain* GraphicsManager::createRibbonTrailPool(int kind)
{
    Ogre::BillboardChain* chainObject = buildChainObject(kind, RibbonTrailKind::settings(kind).initialChains);
    if (!chainObject)
        return nullptr;
    attachToRootNode(chainObject);
    chainFreeMasks[kind].assign(RibbonTrailKind::settings(kind).initialChains, true);
    return chainObject;
}

void GraphicsManager::createChainPools()
{
    // Set-up runs on the render thread while the logic thread waits: attach directly.
    Scene* scene = getCurrentScene();
    for (int kind = 0; kind < RibbonTrailKind::Count; ++kind)
    {
        chainSets[kind] = buildChainObject(kind, RibbonTrailKind::settings(kind).initialChains);
        chainFreeMasks[kind].assign(RibbonTrailKind::settings(kind).initialChains, true);
        if (chainSets[kind] && scene)
            scene->getRootSceneNode()->attachObject(chainSets[kind]);
    }
}

void GraphicsManager::destroyChainPools()
{
    Ogre::SceneManager* sceneManager = currentSceneManager();
    for (Ogre::BillboardChain*& chainObject : chainSets)
    {
        if (chainObject && sceneOwnsChain(sceneManager, chainObject))
            destroyChainObjectNow(chainObject);
        chainObject = nullptr;
    }
}

void GraphicsManager::restoreChainPools()
{
    // Clearing a scene destroys every movable object of its manager, the pooled chains too. The
    // users of the pool are gone by then (a state switch), so a lost object comes back empty with
    // the same number of chains, all free.
    Scene* scene = getCurrentScene();
    if (!scene)
        return;
    Ogre::SceneManager* sceneManager = scene->getSceneManager();
    for (int kind = 0; kind < RibbonTrailKind::Count; ++kind)
    {
        if (sceneOwnsChain(sceneManager, chainSets[kind]))
        {
            if (!chainSets[kind]->isAttached())
                scene->getRootSceneNode()->attachObject(chainSets[kind]);
            continue;
        }
        const size_t chainCount =
            chainFreeMasks[kind].empty() ? RibbonTrailKind::settings(kind).initialChains : chainFreeMasks[kind].size();
        chainSets[kind] = buildChainObject(kind, chainCount);
        chainFreeMasks[kind].assign(chainCount, true);
        if (chainSets[kind])
            scene->getRootSceneNode()->attachObject(chainSets[kind]);
    }
}

int GraphicsManager::acquireBillboardChain(int kind)
{
    std::vector<bool>& mask = chainFreeMasks[kind];
    for (size_t i = 0; i < mask.size(); ++i)
        if (mask[i])
        {
            mask[i] = false;
            return static_cast<int>(i);
        }

    logLine("No empty billboard chains!!", 2);
    mask.push_back(true);
    growBillboardChainSet(kind);
    return acquireBillboardChain(kind);
}

void GraphicsManager::growBillboardChainSet(int kind, bool queuedGrowth)
{
    if (queuedGrowth)
        chainGrowthQueued[kind] = false;
    Ogre::BillboardChain* oldObject = chainSets[kind];
    const size_t chainCount = chainFreeMasks[kind].size();
    // Without an object (no scene, or the pools are gone) there is nothing to grow: a restored
    // pool is built with the mask's full chain count.
    if (!oldObject || oldObject->getNumberOfChains() >= chainCount)
        return;
    if (chainGrowthDeferred())
    {
        // One queued growth per kind covers every chain handed out meanwhile.
        if (!chainGrowthQueued[kind])
            Singleton<DelayedFunctionQueue>::instance->push(new GrowChainSetFunction(kind));
        chainGrowthQueued[kind] = true;
        return;
    }
    const size_t oldCount = oldObject->getNumberOfChains();
    Ogre::BillboardChain* newObject = buildChainObject(kind, chainCount);
    if (newObject)
        attachToRootNode(newObject);
    if (newObject)
        for (size_t chain = 0; chain < oldCount; ++chain)
        {
            // addChainElement puts an element at the head: add from the tail to keep the order.
            const size_t count = oldObject->getNumChainElements(chain);
            for (size_t i = count; i-- > 0;)
                newObject->addChainElement(chain, oldObject->getChainElement(chain, i));
        }
    destroyBillboardChain(oldObject);
    chainSets[kind] = newObject;
}

bool GraphicsManager::chainAwaitsGrowth(int kind, int chainIndex)
{
    const auto lacksChain = [this, kind, chainIndex] {
        return chainSets[kind] && static_cast<size_t>(chainIndex) >= chainSets[kind]->getNumberOfChains();
    };
    if (!lacksChain())
        return false;
    growBillboardChainSet(kind);
    return lacksChain();
}

void GraphicsManager::releaseBillboardChain(int kind, int chainIndex)
{
    if (chainChangesDeferred())
    {
        Singleton<DelayedFunctionQueue>::instance->pushChainCommand(kind, chainIndex);
        return;
    }
    // A chain the object does not have yet is empty already: it comes new with the growth.
    if (chainSets[kind] && !chainAwaitsGrowth(kind, chainIndex))
        chainSets[kind]->clearChain(chainIndex);
    chainFreeMasks[kind][chainIndex] = true;
}

void GraphicsManager::updateBillboardChain(int kind, int chainIndex, const std::vector<ChainElement>& elements)
{
    // An update of a chain the object gets only with a waiting growth waits behind it.
    if (chainChangesDeferred() || chainAwaitsGrowth(kind, chainIndex))
    {
        Singleton<DelayedFunctionQueue>::instance->pushUpdateBillboardChain(kind, chainIndex, elements);
        return;
    }
    Ogre::BillboardChain* chainObject = chainSets[kind];
    if (!chainObject)
        return;
    // Element i of the list is element i counted from the chain's head, whether the chain is
    // rebuilt or updated in place.
    if (chainObject->getNumChainElements(chainIndex) != elements.size())
    {
        chainObject->clearChain(chainIndex);
        for (size_t i = elements.size(); i-- > 0;)
            chainObject->addChainElement(chainIndex, elements[i]);
        return;
    }
    for (size_t i = 0; i < elements.size(); ++i)
        chainObject->updateChainElement(chainIndex, i, elements[i]);
}

void GraphicsManager::destroyBillboardChain(Ogre::BillboardChain* chainObject)
{
    if (!chainObject)
        return;
    if (chainChangesDeferred())
    {
        // The queued command detaches and destroys in one go, so a detachment that finds the
        // object already gone can never run.
        Singleton<DelayedFunctionQueue>::instance->push(new DestroyChainObjectFunction(chainObject));
        return;
    }
    destroyChainObjectNow(chainObject);
}

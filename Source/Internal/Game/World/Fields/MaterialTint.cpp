/*
 * Tints the first texture units of named materials. The public function passes the work to the
 * scene change helper, which runs tintNow at once or later.
 */
#include "Game/World/Fields/MaterialTint.h"

#include "GameEngine/SceneChange.h"

#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreResourceGroupManager.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>

namespace
{
void tintNow(const std::vector<std::string>& materialNames, const Ogre::ColourValue& colour)
{
    // getSingleton below needs a live manager, so without one the tint is dropped.
    if (!Ogre::MaterialManager::getSingletonPtr())
        return;
    for (const std::string& name : materialNames)
    {
        Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().getByName(
            name, Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
        if (!material)
            continue;
        // The manual colour multiplies the incoming one, so 0.5 grey halves it; a second tint
        // replaces the first instead of compounding.
        for (Ogre::Technique* technique : material->getTechniques())
            for (Ogre::Pass* pass : technique->getPasses())
                if (pass->getNumTextureUnitStates() > 0)
                    pass->getTextureUnitState(0)->setColourOperationEx(
                        Ogre::LBX_MODULATE, Ogre::LBS_MANUAL, Ogre::LBS_CURRENT, colour, Ogre::ColourValue::White, 0.0f);
    }
}
}

void tintFirstTextureUnits(const void* owner, const std::vector<std::string>& materialNames,
                           const Ogre::ColourValue& colour)
{
    // Captured by value, because a queued change can outlive the caller's arguments.
    changeSceneNowOrLater(owner, [materialNames, colour] { tintNow(materialNames, colour); });
}

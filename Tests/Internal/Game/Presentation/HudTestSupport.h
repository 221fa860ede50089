#pragma once
// What the HUD shows, read from its parts in the scene: the text each prompter was last given,
// the alignment and place of a prompter's text, the state the cockpit's spirit model shows (or
// was asked for while it shows another), and the pause menu's dimmed backdrop.

#include "Game/Presentation/HudCockpit.h"
#include "Game/Presentation/HudManager.h"
#include "Game/Presentation/HudSpiritModel.h"
#include "GameEngine/Scene/MovableText.h"
#include "GameEngine/Scene/Prompter.h"
#include "GameEngine/Scene/TextPair.h"

#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreSceneNode.h>
#include <OgreTechnique.h>

#include <limits>
#include <string>
#include <utility>

namespace HudView
{
// The text the prompter was last given ("" without the prompter, " " once it was cleared).
inline std::string shownText(const Prompter* prompter)
{
    return prompter ? prompter->getShownText().asUTF8() : std::string();
}

// The (horizontal, vertical) alignment of the prompter's front text; (-1, -1) without it.
inline std::pair<int, int> alignment(const Prompter* prompter)
{
    const TextPair* pair = prompter ? prompter->getFront() : nullptr;
    if (!pair || !pair->main)
        return {-1, -1};
    return {pair->main->getHorizontalAlignment(), pair->main->getVerticalAlignment()};
}

// Where the prompter's text stands in its anchor's frame: the node that carries it.
inline Ogre::Vector3 place(const Prompter* prompter)
{
    const TextPair* pair = prompter ? prompter->getFront() : nullptr;
    const Ogre::SceneNode* node = pair && pair->main ? pair->main->getParentSceneNode() : nullptr;
    return node ? node->getPosition() : Ogre::Vector3(std::numeric_limits<float>::quiet_NaN());
}

// The spirit model's state, or the one asked for while it finishes another; -1 without it.
inline int spiritState(const HudManager& hud)
{
    const HudSpiritModel* spirit = hud.getCockpit() ? hud.getCockpit()->spiritModel : nullptr;
    if (!spirit)
        return -1;
    return spirit->pendingState != -1 ? spirit->pendingState : spirit->state;
}

// The strength of the pause menu's dimmed backdrop: the alpha its material draws with.
inline float pauseDimAlpha()
{
    const Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().getByName("HudPauseDim", "General");
    if (!material || material->getNumTechniques() == 0 || material->getTechnique(0)->getNumPasses() == 0 ||
        material->getTechnique(0)->getPass(0)->getNumTextureUnitStates() == 0)
        return -1.0f;
    return material->getTechnique(0)->getPass(0)->getTextureUnitState(0)->getAlphaBlendMode().alphaArg1;
}
}

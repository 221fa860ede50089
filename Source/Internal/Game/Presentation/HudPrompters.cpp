#include "Game/Presentation/HudPrompters.h"

#include "Game/Presentation/HudSupport.h"
#include "Game/Presentation/TextColour.h"
#include "GameEngine/Scene/MovableText.h"
#include "GameEngine/Scene/Prompter.h"
#include "GameEngine/Scene/TextPair.h"

namespace HudPrompters
{
Prompter* make(const std::string& fontName, const std::string& schemeName, ModelObject* owner,
               const Ogre::Vector3& offset, float characterHeight, const Ogre::ColourValue& colour)
{
    Prompter* prompter = new Prompter(fontName, schemeName, owner, offset, characterHeight,
                                      finePrintColour(colour), Ogre::ColourValue(0.0f, 0.0f, 0.0f, 1.0f), false,
                                      false);
    prompter->useRealTime = false;
    putOnTop(prompter);
    return prompter;
}

void putOnTop(Prompter* prompter)
{
    // Layer 10 is render-queue group 95, after the clouds' 94 and before the overlays (the pause
    // menu's dimmed backdrop among them).
    constexpr int textLayer = 10;
    if (!prompter)
        return;
    prompter->applyRenderLayer(textLayer, 100);
    prompter->setDrawOnTop(true);
    outline(prompter);
    for (TextPair* pair : {prompter->getFront(), prompter->getBack()})
        if (pair)
            for (MovableText* text : {pair->main, pair->second})
                if (text)
                    text->setVisibilityFlags(textVisibilityFlag);
}

void outline(Prompter* prompter)
{
    if (!prompter)
        return;
    for (TextPair* pair : {prompter->getFront(), prompter->getBack()})
        if (pair && pair->second)
            pair->second->setOutlined(true);
}

bool isIdle(const Prompter* prompter)
{
    return !prompter || (prompter->getState() == Prompter::Idle && prompter->getPendingText().empty() &&
                         prompter->getQueue().empty());
}

void align(Prompter* prompter, int horizontal, int vertical)
{
    if (!prompter)
        return;
    if (TextPair* front = prompter->getFront())
        front->setTextAlignment(horizontal, vertical);
    if (TextPair* back = prompter->getBack())
        back->setTextAlignment(horizontal, vertical);
}
}

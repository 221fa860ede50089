#include "Game/Presentation/HudArmourLine.h"

#include "Game/Presentation/HudPrompters.h"
#include "Game/Presentation/HudSupport.h"
#include "Game/Presentation/TextColour.h"
#include "Game/Units/Core/UnitHuman.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/Prompter.h"
#include "GameEngine/Scene/TextPair.h"

namespace
{
constexpr int armourLabelText = 253;
}

HudArmourLine::HudArmourLine(const std::string& font, ModelObject* parent, const Ogre::Vector3& spiritPosition,
                             float size, const Ogre::ColourValue& colour)
{
    if (!parent)
        return;
    // The size is the cockpit's scale; the line takes twice its height, readable under the score.
    // A camera-facing text takes its offset in the camera's frame: its node stands in its place.
    textCarrier = new ModelObject("", Ogre::Vector3::UNIT_SCALE, parent, spiritPosition, Ogre::Quaternion::IDENTITY);
    prompter = new Prompter(font, "Glow", textCarrier, Ogre::Vector3::ZERO, size * 2.0f, readableTextColour(colour),
                            Ogre::ColourValue(0, 0, 0, 1), true, false);
    prompter->useRealTime = false;
    prompter->applyRenderLayer(6, 100);
    prompter->setDrawOnTop(true);
    HudPrompters::outline(prompter);
    prompter->getFront()->setTextAlignment(2, 0);
}

HudArmourLine::~HudArmourLine()
{
    delete prompter;
    delete textCarrier;
}

Ogre::UTFString HudArmourLine::armourText(const Ogre::UTFString& label, unsigned count, unsigned maximum)
{
    std::string boxes;
    for (unsigned piece = 0; piece < maximum; ++piece)
        boxes += piece < count ? "[#]" : "[ ]";
    if (maximum == 0)
        boxes = "-";
    Ogre::UTFString text = label;
    text.append(Ogre::UTFString("  " + boxes));
    return text;
}

void HudArmourLine::update()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    if (!prompter || (clock && !clock->renderStep))
        return;
    Element* unit = hudPlayerUnit();
    const UnitHuman* human = unit ? unit->asUnitHuman() : nullptr;
    if (!human)
        return;
    const Ogre::UTFString text =
        armourText(hudText(armourLabelText, "Armour"), human->armourCount, human->armourMaximum);
    if (text == shown)
        return;
    shown = text;
    prompter->setText(0.0f, -1.0f, text, true, 0.0f);
    prompter->update();
}

void HudArmourLine::reset()
{
    shown.clear();
    if (prompter)
        prompter->clear();
}

void HudArmourLine::setColour(const Ogre::ColourValue& colour)
{
    if (prompter)
        prompter->setColour(readableTextColour(colour), true);
}

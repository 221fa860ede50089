/*
 * Builds and refreshes a one-line text readout for one player's ship: armour pieces as boxes and,
 * once the ship status is switched on, the hull's life or armour together with a boost bar. On
 * render steps the update looks the ship up afresh, composes the whole line through the static
 * text builders and hands it to the prompter only if it differs from the text last shown. That
 * remembered text is the state the methods share, so clearing it forces the next update to write
 * again.
 */
#include "Game/Presentation/HudArmourLine.h"

#include "Game/Presentation/HudPrompters.h"
#include "Game/Presentation/HudSupport.h"
#include "Game/Presentation/TextColour.h"
#include "Game/Rules/SessionManager.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/Units/Modules/ModuleMovementPropellers.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/Prompter.h"
#include "GameEngine/Scene/TextPair.h"

#include <algorithm>
#include <string>

namespace
{
constexpr int armourLabelText = 253;
constexpr int boostLabelText = 255;
constexpr int boostSteps = 5;

// The line's ship while it is in play: the session's player unit or its second player's.
const UnitHuman* lineShip(bool secondPlayer)
{
    // The second player's unit is compared by address with the active pool entries before it is
    // used, so a pointer to a unit no longer in play yields null instead of being followed.
    if (!secondPlayer)
    {
        Element* unit = hudPlayerUnit();
        return unit ? unit->asUnitHuman() : nullptr;
    }
    const SessionManager* session = Singleton<SessionManager>::instance;
    const UnitManager* units = Singleton<UnitManager>::instance;
    if (!session || !session->secondPlayerUnit || !units)
        return nullptr;
    for (const ElementPool& pool : units->getPools())
        for (const ElementPool::Entry& entry : pool.getActive())
            if (entry.object == session->secondPlayerUnit)
                return entry.object->asUnitHuman();
    return nullptr;
}

float boostChargeOf(const UnitHuman& ship)
{
    // A ship with no movement module, or one of another type, counts as charge 0 and shows an
    // empty bar.
    const auto* propellers = dynamic_cast<const ModuleMovementPropellers*>(ship.getMovement());
    return propellers ? propellers->getCommandValue() : 0.0f;
}
}

HudArmourLine::HudArmourLine(const std::string& font, ModelObject* parent, const Ogre::Vector3& spiritPosition,
                             float size, const Ogre::ColourValue& colour, bool secondPlayer)
    : secondPlayer(secondPlayer)
{
    // Without a parent nothing is built, and the other methods test the prompter before using it.
    if (!parent)
        return;
    // The size is the cockpit's scale; the line takes twice its height, readable under the score.
    // A camera-facing text takes its offset in the camera's frame: its node stands in its place.
    textCarrier = new ModelObject("", Ogre::Vector3::UNIT_SCALE, parent, spiritPosition, Ogre::Quaternion::IDENTITY);
    prompter = new Prompter(font, "Glow", textCarrier, Ogre::Vector3::ZERO, size * 2.0f, finePrintColour(colour),
                            Ogre::ColourValue(0, 0, 0, 1), true, false);
    prompter->useRealTime = false;
    HudPrompters::putOnTop(prompter);
    prompter->getFront()->setTextAlignment(2, 0);
}

HudArmourLine::~HudArmourLine()
{
    // The prompter hangs on the carrier node, so it goes first.
    delete prompter;
    delete textCarrier;
}

Ogre::UTFString HudArmourLine::armourText(const Ogre::UTFString& label, unsigned count, unsigned maximum)
{
    // A count of 2 with a maximum of 3 gives "[#][#][ ]"; a count above the maximum just fills
    // every box.
    std::string boxes;
    for (unsigned piece = 0; piece < maximum; ++piece)
        boxes += piece < count ? "[#]" : "[ ]";
    if (maximum == 0)
        boxes = "-";
    Ogre::UTFString text = label;
    text.append(Ogre::UTFString("  " + boxes));
    return text;
}

Ogre::UTFString HudArmourLine::statusText(const Ogre::UTFString& armourLabel, unsigned count, unsigned maximum,
                                          float life, float maximumLife, const Ogre::UTFString& boostLabel,
                                          float boostCharge)
{
    Ogre::UTFString text = armourLabel;
    // Boxes win whenever the ship has armour pieces; the percentage needs a positive maximum life,
    // which also keeps the division below valid.
    if (maximum > 0 || maximumLife <= 0.0f)
        text = armourText(armourLabel, count, maximum);
    else
    {
        const float share = std::clamp(life / maximumLife, 0.0f, 1.0f);
        // A hull with any life left never reads 0 %.
        const int percent = share > 0.0f ? std::max(1, static_cast<int>(share * 100.0f)) : 0;
        text.append(Ogre::UTFString("  " + std::to_string(percent) + " %"));
    }
    // The small addend keeps a charge just under a step from losing it: 0.59999 * 5 + 0.0001
    // truncates to 3, not 2. A full charge gives 5, so the count of blanks below cannot go
    // negative.
    const int filled = static_cast<int>(std::clamp(boostCharge, 0.0f, 1.0f) * boostSteps + 1e-4f);
    text.append(Ogre::UTFString("    "));
    text.append(boostLabel);
    text.append(Ogre::UTFString("  [" + std::string(static_cast<size_t>(filled), '#') +
                                std::string(static_cast<size_t>(boostSteps - filled), ' ') + "]"));
    return text;
}

void HudArmourLine::showShipStatus()
{
    shipStatus = true;
    // Forgetting the shown text makes the next update rewrite the line in the new form.
    shown.clear();
}

void HudArmourLine::update()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    if (!prompter || (clock && !clock->renderStep))
        return;
    const UnitHuman* human = lineShip(secondPlayer);
    // With no ship in play the last text stays up until reset() clears it.
    if (!human)
        return;
    const Ogre::UTFString armourLabel = hudText(armourLabelText, "Armour");
    const Ogre::UTFString text =
        shipStatus ? statusText(armourLabel, human->armourCount, human->armourMaximum, human->getLife(),
                                human->getMaximumLife(), hudText(boostLabelText, "Boost"), boostChargeOf(*human))
                   : armourText(armourLabel, human->armourCount, human->armourMaximum);
    if (text == shown)
        return;
    shown = text;
    prompter->setText(0.0f, -1.0f, text, true, 0.0f);
    prompter->update();
}

void HudArmourLine::reset()
{
    // Cleared along with the prompter; otherwise an unchanged status would match the old text and
    // the line would stay blank.
    shown.clear();
    if (prompter)
        prompter->clear();
}

void HudArmourLine::setColour(const Ogre::ColourValue& colour)
{
    if (prompter)
        prompter->setColour(finePrintColour(colour), true);
}

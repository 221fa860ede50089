/*
 * Shows one weapon's charge as an icon, a bar, an axis line and two texts, all hung under one
 * anchor. begin() starts a cycle that runs through Charging, Recharging, Full and FadingOut to
 * Finished, and the show methods and fadeOut() each move it on to the next state. update()
 * refreshes the progress those methods read, moves the anchor and steps the texts, but does not
 * call them: the caller has to pick the one that fits the current state.
 */
#include "Game/Presentation/HudWeaponIcon.h"

#include "Game/Presentation/AltarBackdrop.h"
#include "Game/Presentation/HudPlacement.h"
#include "Game/Presentation/HudPrompters.h"
#include "Game/Presentation/HudSupport.h"
#include "Game/Presentation/TextColour.h"
#include "Game/Rules/SessionManager.h"
#include "Game/Units/Core/Unit.h"
#include "Game/Units/Players/Player.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GameLanguage.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/MovableText.h"
#include "GameEngine/Scene/Prompter.h"
#include "GameEngine/Scene/TextPair.h"

#include <algorithm>
#include <string>

namespace
{
const char* const iconMeshes[HudWeaponIcon::typeCount] = {"hudpropeller.mesh", "hudmissile.mesh", "hudlaser.mesh",
                                                           "hudshotgun.mesh",   "hudstorm.mesh",   "hudomega.mesh",
                                                           "hudgemini.mesh"};
// Same order as iconMeshes: entry n of both tables belongs to type n, so a new type needs an entry
// in each.
const int nameTexts[HudWeaponIcon::typeCount] = {255, 257, 258, 256, 259, 235, 416};
constexpr int fullText = 271;

Ogre::UTFString text(int id)
{
    const GameLanguage* language = Singleton<GameLanguage>::instance;
    return language ? language->getText(id) : Ogre::UTFString();
}
}

// A type outside the table falls back to entry 0, here and in nameTextOf().
const char* HudWeaponIcon::meshOf(int type)
{
    return type >= 0 && type < typeCount ? iconMeshes[type] : iconMeshes[0];
}

int HudWeaponIcon::nameTextOf(int type)
{
    return type >= 0 && type < typeCount ? nameTexts[type] : nameTexts[0];
}

// Seconds over which progress runs from 0 to 1. No state may return zero, because update() divides
// by this.
float HudWeaponIcon::durationOf(int state)
{
    switch (state)
    {
    case Recharging:
        return 4.0f;
    case FadingOut:
        return 0.5f;
    default:
        return 1.0f;
    }
}

HudWeaponIcon::HudWeaponIcon(int type, const std::string& fontName, const std::string& materialSchemeName,
                             ModelObject* parent, const Ogre::Vector3& columnPosition, float size,
                             const Ogre::ColourValue& colour)
    : type(type), basePosition(columnPosition), colour(colour)
{
    const float s = size;
    // The anchor has no mesh and alone carries the column position; the parts sit at its origin,
    // so moving it moves them all.
    anchor = new ModelObject("", Ogre::Vector3::UNIT_SCALE, parent, columnPosition, Ogre::Quaternion::IDENTITY);
    iconModel = new ModelObject(meshOf(type), Ogre::Vector3(2 * s, 2 * s, 2 * s), anchor, Ogre::Vector3::ZERO,
                                Ogre::Quaternion::IDENTITY);
    barModel = new ModelObject("hudbar.mesh", Ogre::Vector3(2 * s, 0.5f * s, 1.0f), anchor, Ogre::Vector3::ZERO,
                               Ogre::Quaternion::IDENTITY);
    axisModel = new ModelObject("hudaxis.mesh", Ogre::Vector3(0.01f, 0.01f, 1000.0f), anchor, Ogre::Vector3::ZERO,
                                Ogre::Quaternion::IDENTITY);
    nameText = HudPrompters::make(fontName, materialSchemeName, anchor, Ogre::Vector3::ZERO, s, colour);
    valueText = HudPrompters::make(fontName, materialSchemeName, anchor, Ogre::Vector3::ZERO, s, colour);
    // Texts go on the outer side of the column. With size 0.5, a right column puts the name at (1,
    // 1.5) and the value at (1, 0.75); a left column negates x. A column at x = 0 keeps the
    // prompters' own alignment and offset.
    if (columnPosition.x != 0.0f)
    {
        const bool right = columnPosition.x > 0.0f;
        HudPrompters::align(nameText, right ? 1 : 0, 2);
        HudPrompters::align(valueText, right ? 1 : 0, 2);
        const float w = right ? 2 * s : -2 * s;
        nameText->setTextOffset(Ogre::Vector3(w, 3 * s, 0.0f));
        valueText->setTextOffset(Ogre::Vector3(w, 1.5f * s, 0.0f));
    }
    for (ModelObject* model : {iconModel, barModel, axisModel})
        HudPlacement::tintHud(model, colour, HudPlacement::altarLight());
    axisModel->setRenderLayer(5, true);
    barModel->setRenderLayer(5, true);
    iconModel->setRenderLayer(6, true);
    for (ModelObject* model : {axisModel, barModel, iconModel, anchor})
        model->setAlpha(0.0f);
    enterState(Finished);
}

HudWeaponIcon::~HudWeaponIcon()
{
    // The parts go before the anchor they were created under.
    delete valueText;
    delete nameText;
    delete axisModel;
    delete barModel;
    delete iconModel;
    delete anchor;
}

// Progress has to restart with the state: a 1 left over from the previous one would let the next
// step finish the new state at once.
void HudWeaponIcon::enterState(int newState)
{
    state = newState;
    stateStart = HudPlacement::gameNow();
    progress = 0.0f;
}

void HudWeaponIcon::update()
{
    const uint32_t now = HudPlacement::gameNow();
    // Clamped to exactly 1, which the later == 1.0f tests rely on. A quarter second into FadingOut
    // gives 0.25 / 0.5 = 0.5.
    progress = std::min(1.0f, HudPlacement::secondsSince(now, stateStart) / durationOf(state));
    if (!moves.empty())
    {
        // Only the front move runs, and a duration of zero or less jumps straight to its end. The
        // next move's clock starts when its turn comes, not when it was queued. The reference
        // points into the vector, so it must not be used after the erase.
        HudIconMove& move = moves.front();
        const float t = move.duration > 0.0f ? std::min(1.0f, HudPlacement::secondsSince(now, move.start) / move.duration)
                                             : 1.0f;
        anchor->setNodePosition(move.from + (move.to - move.from) * HudPlacement::easeOut(t));
        if (t == 1.0f)
        {
            moves.erase(moves.begin());
            if (!moves.empty())
                moves.front().start = now;
        }
    }
    if (const AltarBackdrop* backdrop = Singleton<AltarBackdrop>::instance)
    {
        const Ogre::Vector3 local = HudPlacement::intoParentFrame(anchor, backdrop->followPoint);
        // Turns the line's Z axis towards the backdrop's follow point, after the move above has
        // placed the anchor. UNIT_Y is the axis to turn about when the two directions are
        // opposite.
        axisModel->setNodeOrientation(Ogre::Vector3::UNIT_Z.getRotationTo(local, Ogre::Vector3::UNIT_Y));
    }
    nameText->update();
    valueText->update();
}

void HudWeaponIcon::reset()
{
    valueText->clear();
    nameText->clear();
    // Type 0 keeps its constructor colour. The others take the colour of the player unit's owner,
    // or keep their present tint when there is no owner.
    if (type != 0)
    {
        const SessionManager* session = Singleton<SessionManager>::instance;
        const Player* owner = session && session->playerUnit ? session->playerUnit->getOwner() : nullptr;
        if (owner)
        {
            const Ogre::ColourValue tint = HudPlacement::atBrightness(
                Ogre::ColourValue(owner->colour[0], owner->colour[1], owner->colour[2], owner->colour[3]), 0.8f);
            for (ModelObject* model : {iconModel, barModel, axisModel})
                HudPlacement::tint(model, tint, tint, Ogre::ColourValue(0.0f, 0.0f, 0.0f, 1.0f),
                                   HudPlacement::altarLight());
            HudPrompters::recolour(nameText, tint);
            HudPrompters::recolour(valueText, tint);
        }
    }
    enterState(Finished);
    for (ModelObject* model : {axisModel, barModel, iconModel, anchor})
        model->setAlpha(0.0f);
    // Drops queued moves but leaves the anchor where the last one put it.
    moves.clear();
}

void HudWeaponIcon::begin()
{
    anchor->setAlpha(1.0f);
    iconModel->setAlpha(0.0f);
    axisModel->setAlpha(0.0f);
    // Undoes the roll gathered while charging and the half turn given at full charge.
    iconModel->setNodeOrientation(Ogre::Quaternion::IDENTITY);
    enterState(Charging);
}

void HudWeaponIcon::showCharge(float charge)
{
    const float m = iconModel->getMaxScale();
    const Ogre::Vector3 barScale = barModel->getLocalScale();
    // The bar shrinks towards the icon's width as the charge rises: 7 times the icon's scale at 0,
    // 4 times at 0.5 and 1 time at 1.
    barModel->setScale(Ogre::Vector3(m * (1.0f + 6.0f * (1.0f - charge)), barScale.y, barScale.z), false);
    iconModel->roll(10.0f * HudPlacement::scaledStep());
    // The name stays while the icon charges: typed for no time and faded again at once it only
    // flickered, too dim to read.
    if (HudPrompters::isIdle(nameText))
        nameText->setText(0.0f, -1.0f, text(nameTextOf(type)), true, 0.1f);
    // The cast cuts off decimals, so 0.996 still reads 99%.
    valueText->setText(0.0f, -1.0f, std::to_string(static_cast<int>(charge * 100.0f)) + "%", true, 0.0f);
}

void HudWeaponIcon::showCharging(float charge)
{
    // A negative charge counts as full, here and in showRecharging().
    if (charge < 0.0f)
        charge = 1.0f;
    for (ModelObject* model : {iconModel, axisModel, barModel})
        model->setAlpha(progress);
    showCharge(charge);
    // The fade-in always runs out first, even at full charge; showRecharging() then detects the
    // full charge.
    if (progress == 1.0f)
        enterState(Recharging);
}

void HudWeaponIcon::showRecharging(float charge)
{
    if (charge < 0.0f)
        charge = 1.0f;
    showCharge(charge);
    // The charge ends this state, not its four seconds of progress. The test is exact, so a full
    // charge must arrive as 1 or as a negative value.
    if (charge == 1.0f)
    {
        barModel->setAlpha(0.0f);
        nameText->setText(0.0f, -1.0f, text(fullText), true, 0.0f);
        // Half a turn about Y, replacing whatever roll had built up.
        iconModel->setNodeOrientation(Ogre::Quaternion(0.0f, 0.0f, 1.0f, 0.0f));
        enterState(Full);
    }
}

// Leaves Full on its first call without waiting for progress. The 0.5 given to both texts equals
// the length of FadingOut.
void HudWeaponIcon::showFull()
{
    nameText->setText(0.0f, 0.0f, text(fullText), true, 0.5f);
    valueText->setText(0.0f, 0.0f, "100%", true, 0.5f);
    enterState(FadingOut);
}

// The bar is left out because showRecharging() already hid it at full charge.
void HudWeaponIcon::fadeOut()
{
    iconModel->setAlpha(1.0f - progress);
    axisModel->setAlpha(1.0f - progress);
    if (progress == 1.0f)
    {
        anchor->setAlpha(0.0f);
        enterState(Finished);
    }
}

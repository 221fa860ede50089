/*
 * Points a pair of rings and two texts at the nearest item of one kind, and plays a short
 * shrinking flash after startFlash(). update() looks the item up and then runs a cycle of Idle,
 * Appearing, Shown and Disappearing, where phaseStart and durationOf() give the progress that
 * drives alpha and scale. The texts hang on an anchor that turns with the rings; keepTextsClear()
 * compares them with textsToClear, which the owner has to fill before each update. The flash keeps
 * its own clock and runs beside the phases. The mode flags decide the item kind and whether the
 * value is a countdown or a mission count.
 */
#include "Game/Presentation/HudBonusRings.h"

#include "Game/Presentation/AltarBackdrop.h"
#include "Game/Presentation/HudPlacement.h"
#include "Game/Presentation/HudPrompters.h"
#include "Game/Rules/BackupManager.h"
#include "Game/Rules/GoalManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/Units/Core/Unit.h"
#include "Game/Units/Players/Player.h"
#include "Game/World/Items/Item.h"
#include "Game/World/Items/ItemBonus.h"
#include "Game/World/Items/ItemManager.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GameLanguage.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/Prompter.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace
{
// Without a session the answer is false, and the constructor then tracks kind 6 instead of kind 0.
bool sessionModeFlags()
{
    const SessionManager* session = Singleton<SessionManager>::instance;
    return session && session->checkModeFlags();
}

// Scales the mesh alike on all three axes. The caller owns the model returned; the destructor
// deletes each one made here.
ModelObject* ring(const char* mesh, float scale, ModelObject* parent, const Ogre::Vector3& position)
{
    return new ModelObject(mesh, Ogre::Vector3(scale, scale, scale), parent, position, Ogre::Quaternion::IDENTITY);
}
}

// Seconds a phase's progress takes to run from 0 to 1. Appearing, Disappearing and unknown phases
// take the default, so the divisor in update() is never zero. The value for Idle delays nothing,
// because update() leaves Idle as soon as an item is tracked.
float HudBonusRings::durationOf(int phase)
{
    switch (phase)
    {
    case Idle:
        return 2.0f;
    case Shown:
        return 4.0f;
    default:
        return 1.0f;
    }
}

HudBonusRings::HudBonusRings(const std::string& fontName, const std::string& materialSchemeName, ModelObject* parent,
                             const Ogre::Vector3& position, float size, const Ogre::ColourValue& colour)
    : size(size)
{
    const float s = size;
    // Read first, because the choice of font, the item kind and countMissions() below all depend
    // on it.
    modeFlags = sessionModeFlags();
    outerRing = ring("hudbonusring0.mesh", 5 * s, parent, position);
    innerRing = ring("hudbonusring1.mesh", 5 * s, parent, position);
    flashRing = ring("hudbonusring1.mesh", 10 * s, parent, position);
    flashRing2 = ring("hudbonusring2.mesh", 10 * s, parent, position);
    flashSquare0 = ring("hudbonussquare0.mesh", 10 * s, parent, position);
    flashSquare1 = ring("hudbonussquare1.mesh", 10 * s, parent, position);
    // The save icon is a child of the outer ring, so its offset is relative to that ring and not
    // to the parent the other models share.
    saveIcon = ring("hudsave.mesh", 1.5f * s, outerRing, Ogre::Vector3(-1.3f, 0.0f, 0.0f));
    anchor = ring("dummy0.mesh", 1.0f, parent, position);
    // Everything starts invisible; the phases and the flash raise the alphas later. The anchor,
    // which carries the texts, gets layer 5 and the other models layer 6.
    for (ModelObject* model : {outerRing, innerRing, flashRing, flashRing2, flashSquare0, flashSquare1, saveIcon, anchor})
    {
        HudPlacement::tintHud(model, colour, HudPlacement::altarLight());
        model->setRenderLayer(model == anchor ? 5 : 6, true);
        model->setAlpha(0.0f);
    }
    // With the mode flags the value is the mission count, figures only: they take the Latin face,
    // whose figures keep their strokes at this size where the multi-language face's thin to a pixel
    // and go grey over a lit scene.
    valueText = HudPrompters::make(modeFlags ? std::string("Latin") : fontName, materialSchemeName, anchor,
                                   Ogre::Vector3(5 * s, -s, 0.0f), s, colour);
    nameText = HudPrompters::make(fontName, materialSchemeName, anchor, Ogre::Vector3(5 * s, s, 0.0f), s, colour);
    HudPrompters::align(valueText, 1, 2);
    HudPrompters::align(nameText, 1, 2);
    phase = Idle;
    lastSearch = flashStart = phaseStart = HudPlacement::gameNow();
    baseKind = flashKind = modeFlags ? 0 : 6;
    missionTotal = countMissions();
}

HudBonusRings::~HudBonusRings()
{
    // Children go before the models they hang on: the texts before the anchor, the save icon
    // before the outer ring.
    delete nameText;
    delete valueText;
    delete anchor;
    delete saveIcon;
    delete flashSquare1;
    delete flashSquare0;
    delete flashRing2;
    delete flashRing;
    delete innerRing;
    delete outerRing;
}

// Gives 0 without the mode flags or without a goal manager. The total is only printed with the
// mode flags set.
int HudBonusRings::countMissions() const
{
    const GoalManager* goals = Singleton<GoalManager>::instance;
    return modeFlags && goals ? goals->countMissionsWithEvent(2000) : 0;
}

// Restarts the phase clock too, so entering the phase that is already running replays it from 0.
// The Shown phase uses this to repeat the save icon's blink.
void HudBonusRings::enterPhase(int newPhase)
{
    phase = newPhase;
    phaseStart = HudPlacement::gameNow();
    phaseProgress = 0.0f;
}

// A progress below 1 is what makes update() call stepFlash(). A new flash replaces one still
// running, as there is only one clock and one kind.
void HudBonusRings::startFlash(int kind)
{
    flashKind = kind;
    flashProgress = 0.0f;
    flashStart = HudPlacement::gameNow();
}

void HudBonusRings::stepFlash(float dt)
{
    ModelObject* const flashes[4] = {flashRing, flashRing2, flashSquare0, flashSquare1};
    // Progress is exactly 0 only until the clock has moved on from the start, so the tint is set
    // at the beginning of a flash and not on every step. Without an owning player the models keep
    // their previous colours.
    if (flashProgress == 0.0f)
    {
        const SessionManager* session = Singleton<SessionManager>::instance;
        const Player* owner = session && session->playerUnit ? session->playerUnit->getOwner() : nullptr;
        if (owner)
        {
            const Ogre::ColourValue tint = HudPlacement::atBrightness(
                Ogre::ColourValue(owner->colour[0], owner->colour[1], owner->colour[2], owner->colour[3]), 0.8f);
            for (ModelObject* model : flashes)
                HudPlacement::tint(model, tint, tint, Ogre::ColourValue(0.0f, 0.0f, 0.0f, 0.0f),
                                   HudPlacement::altarLight());
        }
    }
    // Kinds 10 and 12, the two that show squares, flash for 0.3 s and the others for 0.75 s.
    const float seconds = flashKind == 10 || flashKind == 12 ? 0.3f : 0.75f;
    flashProgress = std::min(1.0f, HudPlacement::secondsSince(HudPlacement::gameNow(), flashStart) / seconds);
    if (const AltarBackdrop* backdrop = Singleton<AltarBackdrop>::instance)
        for (ModelObject* model : flashes)
            model->setNodePosition(HudPlacement::towards(model, backdrop->followPoint, 1.0f));
    // Alpha climbs over the first 30% of the flash and falls over the remaining 70%, with a peak
    // of 0.5 after the halving. At progress 0.65 it is 1 - 0.35 / 0.7 = 0.5, halved to 0.25. At
    // progress 1 it is back to about 0, so the last step leaves the models invisible.
    float a = flashProgress <= 0.3f ? flashProgress / 0.3f : 1.0f - (flashProgress - 0.3f) / 0.7f;
    a *= 0.5f;
    // The base kind lights both rings, 11 and 13 the second ring alone, 12 and 10 one square each.
    // Another kind runs its time with nothing visible.
    flashRing->setAlpha(flashKind == baseKind ? a : 0.0f);
    flashRing2->setAlpha(flashKind == baseKind || flashKind == 11 || flashKind == 13 ? a : 0.0f);
    flashSquare0->setAlpha(flashKind == 12 ? a : 0.0f);
    flashSquare1->setAlpha(flashKind == 10 ? a : 0.0f);
    // Shrinks from 10 times the size to 1 times the size as the progress goes from 0 to 1.
    const float scale = 10.0f * size * (1.0f - 0.9f * flashProgress);
    for (ModelObject* model : flashes)
        model->setScale(Ogre::Vector3(scale, scale, scale), false);
    flashRing->roll(-6.0f * dt);
    flashRing2->roll(8.0f * dt);
    flashSquare0->roll(8.0f * dt);
    flashSquare1->roll(8.0f * dt);
}

// Runs on each Shown step. It either ends the phase, when the item is gone or another one has
// become the nearest, or refreshes the value text.
void HudBonusRings::showValue(bool changed)
{
    if (!trackedItem || changed)
    {
        // A single blank replaces both texts before the rings fade, so the old name and value do
        // not stay up while the rings leave.
        valueText->setText(0.0f, -1.0f, " ", true, 0.0f);
        nameText->setText(0.0f, -1.0f, " ", true, 0.0f);
        enterPhase(Disappearing);
        return;
    }
    if (!modeFlags)
    {
        const auto* bonus = dynamic_cast<const ItemBonus*>(trackedItem);
        if (bonus && bonus->timer.armed)
        {
            char field[32];
            // Two decimals, padded to nine characters, so the field keeps its width as the digits
            // drop: 3.5 s gives five blanks and "3.50". A negative remainder is shown as 0.00, and
            // snprintf cuts off what would not fit the buffer.
            std::snprintf(field, sizeof field, "%9.2f", std::max(0.0, static_cast<double>(bonus->timer.remainingSeconds)));
            valueText->setText(0.0f, -1.0f, field, true, 0.0f);
        }
        else if (HudPrompters::isIdle(valueText))
        {
            // With no timer armed a fixed text stands in for the countdown. It is set only when
            // the prompter is idle, since setting it on each step would keep starting it over.
            const GameLanguage* language = Singleton<GameLanguage>::instance;
            valueText->setText(0.0f, -1.0f, language ? language->getText(269) : Ogre::UTFString(), true, 1.0f);
        }
        return;
    }
    const GoalManager* goals = Singleton<GoalManager>::instance;
    int mission = 0;
    if (goals)
    {
        const MissionManager& missions = goals->missionManager;
        // The index may be out of range when no mission is current; the mission then stays 0 and
        // the text starts with 1.
        if (missions.currentIndex >= 0 && missions.currentIndex < static_cast<int32_t>(missions.records.size()))
            mission = missions.records[static_cast<size_t>(missions.currentIndex)].missionIndex;
    }
    // The stored index counts from 0 and the display from 1: index 2 of 8 missions reads "3/8".
    valueText->setText(0.0f, -1.0f, std::to_string(mission + 1) + "/" + std::to_string(missionTotal), true, 0.0f);
}

void HudBonusRings::update()
{
    const uint32_t now = HudPlacement::gameNow();
    const float dt = HudPlacement::scaledStep();
    if (flashProgress < 1.0f)
        stepFlash(dt);
    // Lives for this step only, and only the Shown phase acts on it. A change while the rings
    // appear just makes them follow the new item.
    bool changed = false;
    if (now - lastSearch > 1)
        if (const ItemManager* items = Singleton<ItemManager>::instance)
        {
            Item* nearest = items->findNearestItem(baseKind);
            if (nearest != trackedItem)
            {
                trackedItem = nearest;
                changed = true;
            }
        }
    // Clamped to exactly 1, which is why the phases below can test for equality with 1.
    phaseProgress = std::min(1.0f, HudPlacement::secondsSince(now, phaseStart) / durationOf(phase));
    // A copy, because enterPhase() sets phaseProgress back to 0 in the middle of the switch.
    const float pp = phaseProgress;
    const float e = HudPlacement::easeOut(pp);
    const float s = size;
    switch (phase)
    {
    case Idle:
        if (trackedItem)
            enterPhase(Appearing);
        break;
    case Appearing:
        outerRing->setAlpha(0.1f * pp);
        innerRing->setAlpha(0.1f * pp);
        saveIcon->setAlpha(0.0f);
        anchor->setAlpha(pp);
        valueText->setAlpha(0.4f * pp);
        nameText->setAlpha(0.2f * pp);
        // The outer ring grows from 0.1 to 5 times the size as the eased progress goes from 0 to
        // 1; Disappearing runs it back down.
        outerRing->setScale(Ogre::Vector3::UNIT_SCALE * (s * (4.9f * e + 0.1f)), false);
        innerRing->setScale(Ogre::Vector3::UNIT_SCALE * (s * (4.5f * e + 0.1f)), false);
        if (pp == 1.0f)
        {
            // The bonus's countdown starts once the rings have come round to it.
            if (trackedItem && !modeFlags)
                if (const auto* bonus = dynamic_cast<const ItemBonus*>(trackedItem))
                    trackedItem->startBonusTimer(bonus->timer.durationSeconds);
            if (const ItemManager* items = Singleton<ItemManager>::instance)
                nameText->setText(0.05f, -1.0f, items->getItemText(baseKind), true, 0.005f);
            enterPhase(Shown);
            // Counted again each time the rings settle, so the total in the text follows a changed
            // mission list.
            missionTotal = countMissions();
        }
        break;
    case Shown:
    {
        const BackupManager* backups = Singleton<BackupManager>::instance;
        const GoalManager* goals = Singleton<GoalManager>::instance;
        if (modeFlags && backups && backups->enabled && goals &&
            goals->missionManager.isCheckpointGoal(goals->missionManager.currentIndex))
        {
            // The save icon blinks every 4 s.
            saveIcon->setAlpha((1.0f - pp) * 0.45f);
            if (pp >= 1.0f)
                enterPhase(Shown);
        }
        // Has to follow the blink above: if the item has changed, its switch to Disappearing must
        // win over a restart of Shown.
        showValue(changed);
        break;
    }
    case Disappearing:
        outerRing->setAlpha(0.1f - 0.1f * pp);
        innerRing->setAlpha(0.1f - 0.1f * pp);
        saveIcon->setAlpha(0.0f);
        anchor->setAlpha(1.0f - pp);
        outerRing->setScale(Ogre::Vector3::UNIT_SCALE * (s * (5.0f - 4.9f * e)), false);
        innerRing->setScale(Ogre::Vector3::UNIT_SCALE * (s * (5.0f - 4.5f * e)), false);
        if (pp == 1.0f)
        {
            // Forgetting the item lets the next search find it, or another, as new. Without this,
            // Idle would bring back the rings for the old pointer.
            trackedItem = nullptr;
            enterPhase(Idle);
        }
        break;
    default:
        break;
    }
    if (phase > Idle)
    {
        if (trackedItem)
        {
            innerRing->roll(3.0f * dt);
            Ogre::Vector3 position;
            trackedItem->getPosition(position);
            // The outer ring's distance from its parent's origin serves all three models, so it is
            // read before the loop moves that ring.
            const float radius = outerRing->getNodePosition().length();
            for (ModelObject* model : {outerRing, innerRing, anchor})
                model->setNodePosition(HudPlacement::towards(model, position, radius));
        }
        valueText->update();
        nameText->update();
        keepTextsClear();
    }
}

// The rings swing round to wherever the item lies, over the weapon icons' column too, and their
// texts drawn on top of the column's were unreadable, the two run together. While they would
// cover one of the given texts they are hidden (the rings still point the way); they show again
// once clear by a character's height, so that they do not blink at the edge.
void HudBonusRings::keepTextsClear()
{
    const ModelObject* frame = anchor->getParent();
    const float depth = anchor->getNodePosition().z;
    // The extra margin applies only while the texts are hidden: size 0.5 at depth 10 asks for a
    // gap of 0.05 before they return. A depth of 0 or less gives no margin and avoids the
    // division.
    const float margin = textsHidden && depth > 0.0f ? size / depth : 0.0f;
    HudPrompters::ViewArea ownAreas[2];
    size_t ownCount = 0;
    // A text without a view area does not advance the count, so the next one reuses its slot. If
    // neither has an area, nothing counts as covered.
    for (Prompter* own : {valueText, nameText})
        if (HudPrompters::viewArea(own, frame, ownAreas[ownCount]))
            ++ownCount;
    bool covers = false;
    for (size_t index = 0; index < textsToClear.size() && ownCount > 0 && !covers; ++index)
    {
        HudPrompters::ViewArea otherArea;
        if (!HudPrompters::viewArea(textsToClear[index], frame, otherArea))
            continue;
        for (size_t own = 0; own < ownCount && !covers; ++own)
            covers = HudPrompters::overlap(ownAreas[own], otherArea, margin);
    }
    // Visibility is switched only when the answer changes, so textsHidden has to match what the
    // prompters really show; reset() sets both together.
    if (covers != textsHidden)
    {
        HudPrompters::show(valueText, !covers);
        HudPrompters::show(nameText, !covers);
        textsHidden = covers;
    }
}

void HudBonusRings::reset()
{
    for (ModelObject* model : {outerRing, innerRing, flashRing, flashRing2, flashSquare0, flashSquare1, saveIcon, anchor})
        model->setAlpha(0.0f);
    valueText->clear();
    nameText->clear();
    HudPrompters::show(valueText, true);
    HudPrompters::show(nameText, true);
    textsHidden = false;
    // Read again because a new session may run in another mode; countMissions() below relies on
    // the fresh value.
    modeFlags = sessionModeFlags();
    phase = Idle;
    flashStart = lastSearch = phaseStart = HudPlacement::gameNow();
    trackedItem = nullptr;
    phaseProgress = 0.0f;
    // A progress of 1 means that no flash is running, so update() skips stepFlash() until the next
    // startFlash().
    flashProgress = 1.0f;
    flashKind = baseKind;
    missionTotal = countMissions();
}

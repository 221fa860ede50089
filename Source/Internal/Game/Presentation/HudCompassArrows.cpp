/*
 * Shows two pointers: a boss arrow aimed at the current goal, and a compass (ring, axis and arrow)
 * aimed at the nearest tracked item, with that item's name beside it. update() searches for the
 * item, steps the boss arrow while bossArrowWeight is below 1, and runs the compass through Idle,
 * Appearing, Shown and Disappearing by the progress since phaseStart. A new nearest item does not
 * simply replace a shown one: the compass fades out, forgets its target and appears again for the
 * next. The boss arrow depends on its weight alone and not on these phases.
 */
#include "Game/Presentation/HudCompassArrows.h"

#include "Game/Presentation/AltarBackdrop.h"
#include "Game/Presentation/HudPlacement.h"
#include "Game/Presentation/HudPrompters.h"
#include "Game/Rules/GoalManager.h"
#include "Game/World/Items/Item.h"
#include "Game/World/Items/ItemManager.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/Prompter.h"

#include <algorithm>

HudCompassArrows::HudCompassArrows(const std::string& fontName, const std::string& materialSchemeName,
                                   ModelObject* parent, const Ogre::Vector3& position, float size,
                                   const Ogre::ColourValue& colour)
    : size(size)
{
    const float s = size;
    // The boss arrow has a fixed scale and starts at the parent's origin; the compass models scale
    // with the size and stand at the given position, except for the axis, whose scale is fixed
    // too.
    bossArrow = new ModelObject("hudbossarrow.mesh", Ogre::Vector3(1.1f, 1.1f, 1.1f), parent, Ogre::Vector3::ZERO,
                                Ogre::Quaternion::IDENTITY);
    compassRing = new ModelObject("hudcompassring.mesh", Ogre::Vector3(5 * s, 5 * s, 5 * s), parent, position,
                                  Ogre::Quaternion::IDENTITY);
    axisModel = new ModelObject("hudaxis.mesh", Ogre::Vector3(0.01f, 0.01f, 1000.0f), parent, position,
                                Ogre::Quaternion::IDENTITY);
    compassArrow = new ModelObject("hudcompassarrow.mesh", Ogre::Vector3(4 * s, 4 * s, 4 * s), parent, position,
                                   Ogre::Quaternion::IDENTITY);
    // Matched by index with the models in the next array, so the two must keep the same order.
    const int layers[4] = {3, 6, 5, 6};
    ModelObject* const models[4] = {bossArrow, compassRing, axisModel, compassArrow};
    for (int index = 0; index < 4; ++index)
    {
        HudPlacement::tintHud(models[index], colour, HudPlacement::altarLight());
        models[index]->setRenderLayer(layers[index], true);
        models[index]->setAlpha(0.0f);
    }
    nameText = HudPrompters::make(fontName, materialSchemeName, parent, Ogre::Vector3::ZERO, s, colour);
    const Ogre::Vector3 below = Ogre::Vector3::UNIT_Y * (6 * s);
    // The name stands 6 sizes below the compass and 4.5 sizes further from the middle, on
    // whichever side the compass is. With size 0.1 at (2, 1) the offset is (2.45, 0.4). An x of 0
    // counts as the left side.
    if (position.x > 0.0f)
    {
        HudPrompters::align(nameText, 0, 2);
        nameText->setTextOffset(position + Ogre::Vector3::UNIT_X * (4.5f * s) - below);
    }
    else
    {
        HudPrompters::align(nameText, 1, 2);
        nameText->setTextOffset(position - Ogre::Vector3::UNIT_X * (4.5f * s) - below);
    }
    lastSearch = phaseStart = HudPlacement::gameNow();
}

HudCompassArrows::~HudCompassArrows()
{
    delete nameText;
    delete compassArrow;
    delete axisModel;
    delete compassRing;
    delete bossArrow;
}

// Restarts the clock together with the phase; the new phase is first drawn on the next update().
void HudCompassArrows::enterPhase(int newPhase)
{
    phase = newPhase;
    phaseStart = HudPlacement::gameNow();
    phaseProgress = 0.0f;
}

// The point the boss arrow aims at. In mode 0 with an open mission it is the position of the
// current record, provided that the index is valid and the record's status is 1; otherwise it is
// the goal manager's own target. Without a goal manager it is the origin.
Ogre::Vector3 HudCompassArrows::targetPoint() const
{
    const GoalManager* goals = Singleton<GoalManager>::instance;
    if (!goals)
        return Ogre::Vector3::ZERO;
    const MissionManager& missions = goals->missionManager;
    const int32_t index = missions.currentIndex;
    if (goals->mode == 0 && goals->hasOpenMission() && index >= 0 &&
        index < static_cast<int32_t>(missions.records.size()) && missions.records[static_cast<size_t>(index)].status == 1)
        return missions.records[static_cast<size_t>(index)].worldPosition;
    return goals->targetPosition;
}

// The weight chooses between two behaviours. Below 0.5 the arrow blinks without end, as that
// branch wraps to 0 before it can leave its range. From 0.5 up it fades out once and stops at 1,
// where update() no longer calls this.
void HudCompassArrows::stepBossArrow(float dt)
{
    float alpha;
    if (bossArrowWeight < 0.5f)
    {
        // A sawtooth blink with a period of 0.5 s of game time.
        bossArrowWeight = std::min(0.5f, bossArrowWeight + dt);
        // Alpha falls from 1 to 0 over each half of the weight's range: weight 0.125 gives 0.75
        // here, and weight 0.75 gives 0.5 in the other branch.
        alpha = 1.0f - 2.0f * bossArrowWeight;
        if (bossArrowWeight >= 0.5f)
            bossArrowWeight = 0.0f;
    }
    else
    {
        bossArrowWeight = std::min(1.0f, bossArrowWeight + dt);
        alpha = 1.0f - 2.0f * (bossArrowWeight - 0.5f);
    }
    bossArrow->setAlpha(std::clamp(alpha, 0.0f, 1.0f));
    HudPlacement::turnZOnto(bossArrow, targetPoint() - bossArrow->getWorldPosition());
    bossArrow->roll(4.0f * dt);
    if (const AltarBackdrop* backdrop = Singleton<AltarBackdrop>::instance)
        bossArrow->setNodePosition(HudPlacement::intoParentFrame(bossArrow, backdrop->followPoint));
}

void HudCompassArrows::update()
{
    const uint32_t now = HudPlacement::gameNow();
    const float dt = HudPlacement::scaledStep();
    bool changed = false;
    if (now - lastSearch > 1)
        if (const ItemManager* items = Singleton<ItemManager>::instance)
        {
            // The search reports the kind of the item it found through this variable; it is kept
            // only when there is an item, and later selects the name to show.
            int kind = -1;
            Item* nearest = items->findNearestTrackedItem(kind);
            if (nearest != target)
            {
                target = nearest;
                targetKind = nearest ? kind : -1;
                changed = true;
            }
        }
    if (bossArrowWeight < 1.0f)
        stepBossArrow(dt);

    // The clamp gives exactly 1 at the end, which the equality tests below rely on.
    phaseProgress = std::min(1.0f, HudPlacement::secondsSince(now, phaseStart) / durationOf(phase));
    const float e = HudPlacement::easeOut(phaseProgress);
    const float s = size;
    switch (phase)
    {
    case Idle:
        if (target)
            enterPhase(Appearing);
        break;
    case Appearing:
        compassRing->setAlpha(phaseProgress);
        compassArrow->setAlpha(phaseProgress);
        axisModel->setAlpha(0.3f * phaseProgress);
        compassRing->setScale(Ogre::Vector3::UNIT_SCALE * (s * (4.9f * e + 0.1f)), false);
        compassArrow->setScale(Ogre::Vector3::UNIT_SCALE * (s * (3.9f * e + 0.1f)), false);
        // The axis stays 0.01 thin and grows only along z, so it shoots out as a line towards the
        // item.
        axisModel->setScale(Ogre::Vector3(0.01f, 0.01f, 1000.0f * e + 0.01f), false);
        if (phaseProgress == 1.0f)
            enterPhase(Shown);
        break;
    case Shown:
        // Another nearest item ends the phase just as a lost one does. The flag lasts for one
        // step, so a change during Appearing does not trigger this; the compass then just turns to
        // the new item.
        if (!target || changed)
            enterPhase(Disappearing);
        else if (HudPrompters::isIdle(nameText))
        {
            const ItemManager* items = Singleton<ItemManager>::instance;
            // The name comes back each time the prompter has finished with it.
            nameText->setText(0.0f, 0.0f, items ? items->getItemText(targetKind) : Ogre::UTFString(), true, 0.3f);
        }
        break;
    case Disappearing:
        compassRing->setAlpha(1.0f - phaseProgress);
        compassArrow->setAlpha(1.0f - phaseProgress);
        axisModel->setAlpha(0.3f - 0.3f * phaseProgress);
        compassRing->setScale(Ogre::Vector3::UNIT_SCALE * (s * (5.0f - 4.9f * e)), false);
        compassArrow->setScale(Ogre::Vector3::UNIT_SCALE * (s * (4.0f - 3.9f * e)), false);
        axisModel->setScale(Ogre::Vector3(0.01f, 0.01f, 1000.0f - 999.9f * e), false);
        // The phase also waits for the prompter, so the name can finish. Its updates stop in Idle,
        // and leaving earlier would freeze it halfway.
        if (phaseProgress == 1.0f && HudPrompters::isIdle(nameText))
        {
            // Clearing the target lets the next search report its item as new, which starts
            // Appearing again.
            target = nullptr;
            targetKind = -1;
            enterPhase(Idle);
        }
        break;
    default:
        break;
    }
    if (phase > Idle)
    {
        if (target)
        {
            compassRing->roll(3.0f * dt);
            // While fading out the aim is left alone: target may already be the next item, and the
            // arrow would jump to it before it has disappeared.
            if (phase != Disappearing)
            {
                Ogre::Vector3 goal;
                target->getPosition(goal);
                HudPlacement::turnZOnto(axisModel, goal - axisModel->getWorldPosition());
                HudPlacement::turnZOnto(compassArrow, goal - compassArrow->getWorldPosition());
            }
        }
        compassArrow->roll(2.0f * dt);
        // The name is stepped here, after the switch, so a text set in this step is taken up at
        // once.
        nameText->update();
    }
}

void HudCompassArrows::reset()
{
    for (ModelObject* model : {bossArrow, compassRing, axisModel, compassArrow})
        model->setAlpha(0.0f);
    nameText->clear();
    enterPhase(Idle);
    lastSearch = HudPlacement::gameNow();
    target = nullptr;
    targetKind = -1;
    // Weight 1 switches the boss arrow off, to match the alpha of 0 set above.
    bossArrowWeight = 1.0f;
}

/*
 * Runs the show as a chain of numbered phases: start() tints the visuals, queues a fade and sets
 * phase 1, and update() carries it on from there. Phase 2 lays the picture out once, between a
 * fade of kind 3 and one of kind 2. The mode flag, set before start(), then picks the path: a
 * manual run goes straight to phase 7 and waits for a press, while an automatic one first flies
 * the title into its cell in phases 4 to 6. Both leave through phases 8 and 9, where the visuals
 * are hidden and the finished flag is set.
 */
#include "Game/Presentation/TourGridView.h"

#include "Game/Presentation/HudPlacement.h"
#include "Game/Presentation/HudSupport.h"
#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/ScoreManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/Units/Core/Unit.h"
#include "Game/World/Items/ItemManager.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/MovableText.h"
#include "GameEngine/Scene/Prompter.h"
#include "GameEngine/Scene/TextPair.h"

#include <algorithm>
#include <string>

namespace
{
using HudPlacement::setAlphaOf;

// Stands beside the HudPlacement overload, so models and texts are faded by the same call. A null
// pair is skipped, which is what the named texts are when there was no scene at construction.
void setAlphaOf(TextPair* pair, float alpha)
{
    if (pair)
        pair->setAlpha(alpha);
}

TextPair* makeText(const Ogre::UTFString& caption, const std::string& font, float height, ModelObject* carrier,
                   const Ogre::Vector3& offset)
{
    auto* pair = new TextPair(caption, font, "Glow", height, Ogre::ColourValue::White, Ogre::ColourValue::Black);
    pair->attachTo(carrier);
    pair->setOffset(offset);
    pair->setTextAlignment(2, 1);
    pair->fixOffsets(0);
    // The main text gets priority 100 and the second one 99 in the same layer, so the two never
    // tie.
    TextPair::setRenderLayer(pair->main, 10, 100);
    if (pair->second)
        TextPair::setRenderLayer(pair->second, 10, 99);
    return pair;
}

Ogre::ColourValue limbusColour()
{
    const AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    return catalogue ? catalogue->getLimbusColour() : Ogre::ColourValue::White;
}

// Null without an item manager. The list is the one the manager hands out by reference, so callers
// see the collected flags as they are at that moment.
std::vector<ItemManager::ThisaurosRecord>* thisaurosRecords()
{
    ItemManager* items = Singleton<ItemManager>::instance;
    return items ? &items->getThisaurosRecords() : nullptr;
}
}

TourGridView::TourGridView()
{
    // Indexed by phase number, so the order matters: the title shows for 4.4 seconds in phase 4
    // and flies for 0.4 in phase 5.
    phaseDurations = {1.0f, 1.0f, 1.0f, 1.0f, 4.4f, 0.4f, 1.0f, 3.0f, 1.0f, 1.0f, 1.0f, 0.0f};
    if (ModelObject::currentSceneManager())
    {
        globe = makeModel("tourglobe.mesh", 9);
        grid = makeModel("grid6x2.mesh", 10);
        grays = makeModel("grays.mesh", 10);
        grays->setScale(Ogre::Vector3(0.7f, 1.0f, 0.7f), false);
        // The anchors hang on the grid, so their positions use the same local coordinates as
        // cellOffset() and phase 5 can move a title straight to its cell.
        frontAnchor = makeModel("", 10, grid);
        backAnchor = makeModel("", 10, grid);
        frontTitle = makeText(" ", "Koine", 0.26f, frontAnchor, Ogre::Vector3::ZERO);
        backTitle = makeText(" ", "Koine", 0.26f, backAnchor, Ogre::Vector3::ZERO);
        rewardText = makeText("+1000", "Latin", 0.24f, grid, Ogre::Vector3(0.0f, 0.5f, 0.0f));
        buildCells();
        prompter = makePrompter(globe);
    }
    reset();
}

TourGridView::~TourGridView()
{
    // Goes from the children to their carriers: prompter and texts, then the anchors, then the
    // grid and the globe. Without a scene the pointers are null and deleting them does nothing.
    delete prompter;
    for (TextPair* cell : cellTexts)
        delete cell;
    delete rewardText;
    delete backTitle;
    delete frontTitle;
    delete backAnchor;
    delete frontAnchor;
    delete grays;
    delete grid;
    delete globe;
}

int TourGridView::rewardFor(int difficulty)
{
    return 1000 * (difficulty == 3 ? 4 : difficulty == 2 ? 2 : 1);
}

// The columns run from -0.79 to 0.79 and the first two rows sit at 0.158 and -0.158, so twelve
// cells are centred on the grid. Index 7 is column 1 of row 1 and gives (-0.474, -0.158, 0).
Ogre::Vector3 TourGridView::cellOffset(size_t i)
{
    const float column = static_cast<float>(i % 6);
    const float row = static_cast<float>(i / 6);
    return Ogre::Vector3(-0.79f + 0.316f * column, 0.158f - 0.316f * row, 0.0f);
}

// A result of 0 or more also tells callers that the record list exists and can be indexed with it.
int TourGridView::lastCollectedIndex()
{
    const ItemManager* items = Singleton<ItemManager>::instance;
    std::vector<ItemManager::ThisaurosRecord>* records = thisaurosRecords();
    if (!items || !records)
        return -1;
    const int index = items->getLastThisaurosIndex();
    return index >= 0 && index < static_cast<int>(records->size()) ? index : -1;
}

void TourGridView::buildCells()
{
    std::vector<ItemManager::ThisaurosRecord>* records = thisaurosRecords();
    if (!grid || !records)
        return;
    // Continues after the cells already made, so a repeated call only adds texts for new records
    // and leaves earlier captions alone.
    for (size_t i = cellTexts.size(); i < records->size(); ++i)
    {
        // A record without a name still gets a blank cell; skipping it would shift the later cells
        // away from their record index.
        const Ogre::UTFString caption = (*records)[i].displayText.empty() ? Ogre::UTFString(" ")
                                                                           : (*records)[i].displayText;
        cellTexts.push_back(makeText(caption, "Koine", 0.26f, grid, cellOffset(i)));
    }
}

void TourGridView::hideVisuals()
{
    for (ModelObject* model : {globe, grid, grays, frontAnchor, backAnchor})
        setAlphaOf(model, 0.0f);
    for (TextPair* pair : {frontTitle, backTitle, rewardText})
        setAlphaOf(pair, 0.0f);
    for (TextPair* cell : cellTexts)
        setAlphaOf(cell, 0.0f);
    hidePrompter(prompter);
}

void TourGridView::reset()
{
    finished = false;
    hideVisuals();
    mode = false;
    speed = 1.0f;
    setPhase(0);
}

void TourGridView::start()
{
    // The automatic variant is chosen before the start; the reset below clears it.
    const bool automatic = mode;
    // Comes before the texts are gathered below, so cells added for new records are coloured too.
    buildCells();
    const Ogre::ColourValue limbus = limbusColour();
    for (ModelObject* model : {globe, grays})
        tintAltarLight(model, limbus, true);
    const Ogre::ColourValue textColour = HudPlacement::atBrightness(limbus, 0.5f);
    std::vector<TextPair*> pairs{frontTitle, backTitle, rewardText};
    pairs.insert(pairs.end(), cellTexts.begin(), cellTexts.end());
    for (TextPair* pair : pairs)
        if (pair)
        {
            pair->main->setColour(textColour, 0.6f);
            pair->setAlpha(0.0f);
        }
    restartPrompter(prompter, promptTextIds);
    playSound(71);
    SoundManager* sound = Singleton<SoundManager>::instance;
    // Only the manual run fades the master sound to 0.2; tryLeave() brings it back to 1.0 under
    // the same condition.
    if (!automatic && sound)
        sound->startMasterFade(0.2f, 1.0f);
    if (const SessionManager* session = Singleton<SessionManager>::instance)
        if (session->playerUnit)
            session->playerUnit->playOwnSound();
    reset();
    mode = automatic;
    queueFade(3, true);
    // Has to follow reset(), which leaves phase 0, where update() would wait forever.
    setPhase(1);
}

// Places everything by the camera's pose in this one step. Later steps do not follow the camera,
// so the picture stays where it was laid out.
void TourGridView::showPhase()
{
    setAlphaOf(globe, 1.0f);
    setAlphaOf(grid, 1.0f);
    setAlphaOf(grays, 0.05f);
    setAlphaOf(frontAnchor, 1.0f);
    setAlphaOf(backAnchor, 1.0f);
    setAlphaOf(frontTitle, 0.0f);
    setAlphaOf(backTitle, 0.0f);
    setAlphaOf(rewardText, 1.0f);
    std::vector<ItemManager::ThisaurosRecord>* records = thisaurosRecords();
    const int last = lastCollectedIndex();
    int collected = 0;
    if (records)
        for (size_t i = 0; i < records->size(); ++i)
        {
            // An automatic run leaves the newest record out of the cells, as its name flies in
            // later, but the count below still includes it.
            const bool shown = (*records)[i].collected && !(mode && static_cast<int>(i) == last);
            collected += (*records)[i].collected ? 1 : 0;
            if (i < cellTexts.size())
                setAlphaOf(cellTexts[i], shown ? 1.0f : 0.0f);
        }
    const Ogre::Vector3 p = cameraPosition();
    const Ogre::Quaternion q = cameraOrientation();
    const Ogre::Vector3 y = q * Ogre::Vector3::UNIT_Y;
    const Ogre::Vector3 z = q * Ogre::Vector3::UNIT_Z;
    // The globe stands for all these models in the check, as the constructor makes them together.
    if (globe)
    {
        globe->setNodeOrientation(q);
        globe->setNodePosition(p);
        grays->setNodeOrientation(q);
        grays->setNodePosition(p + z);
        grid->setNodeOrientation(facingCamera());
        grid->setNodePosition(p + 2.0f * z - 0.474f * y);
        // Undoes the tumbling left by phase 5 of an earlier run. The half turn about Y makes the
        // two titles face opposite ways.
        frontAnchor->setNodeOrientation(Ogre::Quaternion::IDENTITY);
        backAnchor->setNodeOrientation(Ogre::Quaternion(Ogre::Radian(Ogre::Math::PI), Ogre::Vector3::UNIT_Y));
    }
    if (prompter)
        prompter->setTextOffset(prompterOffset(0.5f));
    const ScoreManager* score = Singleton<ScoreManager>::instance;
    if (rewardText)
        rewardText->setCaption("+" + std::to_string(rewardFor(score ? score->difficulty : 1)));
    if (collected == 2)
        promptTextIds.insert(promptTextIds.end(), {272, 280, 281, 282, 283, 284});
    if (promptTextIds.empty())
        setPrompterAlpha(prompter, 0.0f);
}

// Does nothing while the prompter is busy. A press made then is not remembered, whereas an
// automatic run asks again on each rendered step.
void TourGridView::tryLeave()
{
    if (prompter && !prompter->isIdle())
        return;
    if (!mode)
        if (SoundManager* sound = Singleton<SoundManager>::instance)
            sound->startMasterFade(1.0f, 1.0f);
    setPhase(8);
}

void TourGridView::update()
{
    if (!renderStep())
        return;
    // Taken from the clock time since the phase began, so slow frames do not lengthen a phase:
    // 2200 ms at speed 1 gives 2.2, half of phase 4.
    phaseElapsed = static_cast<float>(realNow() - phaseStart) * 0.001f * speed;
    const float step = renderSeconds();
    if (globe)
    {
        globe->yaw(0.1f * step);
        grays->yaw(0.05f * step);
    }
    const float p = progress();
    const int last = lastCollectedIndex();
    switch (phase)
    {
    case 1:
        if (effectsIdle())
            setPhase(2);
        break;
    case 2:
        showPhase();
        setPhase(3);
        break;
    case 3:
        if (!effectsIdle())
            break;
        queueFade(2, false);
        // A manual run has no new record to present, so it skips the title flight.
        if (!mode)
        {
            setPhase(7);
            break;
        }
        if (last >= 0)
        {
            // An index of 0 or more implies that the list exists, so the pointer needs no check
            // here.
            const Ogre::UTFString title = (*thisaurosRecords())[static_cast<size_t>(last)].displayText;
            for (TextPair* pair : {frontTitle, backTitle})
                if (pair && !title.empty())
                    pair->setCaption(title);
        }
        setAlphaOf(grid, 0.001f);
        setAlphaOf(rewardText, 0.0f);
        for (TextPair* cell : cellTexts)
            setAlphaOf(cell, 0.0f);
        playSound(80);
        setPhase(4);
        break;
    case 4:
        for (ModelObject* anchor : {frontAnchor, backAnchor})
            if (anchor)
                anchor->setNodePosition(Ogre::Vector3(0.0f, 0.5f, 0.0f));
        for (TextPair* title : {frontTitle, backTitle})
            if (title)
            {
                title->setCharacterHeight(2.0f - 0.5f * p);
                title->setAlpha(p);
            }
        if (p >= 1.0f)
            setPhase(5);
        break;
    case 5:
    {
        const Ogre::Vector3 from(0.0f, 0.5f, 0.0f);
        // Without a valid last record both ends are the same and the title stays in place.
        const Ogre::Vector3 to = last >= 0 ? cellOffset(static_cast<size_t>(last)) : from;
        for (ModelObject* anchor : {frontAnchor, backAnchor})
            if (anchor)
            {
                anchor->setNodePosition(from + (to - from) * p);
                anchor->pitch(-20.0f * step);
            }
        // Ends at 1.5 - 1.24 = 0.26, the height of the cell texts, so the title matches the cell
        // that replaces it in phase 6.
        for (TextPair* title : {frontTitle, backTitle})
            if (title)
                title->setCharacterHeight(1.5f - 1.24f * p);
        setAlphaOf(grid, std::max(p, 0.01f));
        setAlphaOf(rewardText, p);
        std::vector<ItemManager::ThisaurosRecord>* records = thisaurosRecords();
        for (size_t i = 0; i < cellTexts.size(); ++i)
        {
            // The newest record's cell stays hidden here, because its title is still on the way.
            const bool collected = records && i < records->size() && (*records)[i].collected;
            setAlphaOf(cellTexts[i], collected && static_cast<int>(i) != last ? p : 0.0f);
        }
        if (p >= 1.0f)
        {
            playSound(90);
            setAlphaOf(frontTitle, 0.0f);
            setAlphaOf(backTitle, 0.0f);
            setPhase(6);
        }
        break;
    }
    case 6:
        if (last >= 0 && static_cast<size_t>(last) < cellTexts.size())
        {
            TextPair* cell = cellTexts[static_cast<size_t>(last)];
            const Ogre::ColourValue target = HudPlacement::atBrightness(limbusColour(), 0.5f);
            // Blends from white to the colour start() gave the other cells, so at the end of the
            // phase the new one looks like the rest.
            cell->main->setColour(Ogre::ColourValue::White + (target - Ogre::ColourValue::White) * p, 0.6f);
            // The alpha is full by p = 0.3 while the colour takes the whole phase; p = 0.15 gives
            // 0.5.
            cell->setAlpha(std::min(p, 0.3f) / 0.3f);
        }
        if (p >= 1.0f)
        {
            if (!promptTextIds.empty())
            {
                setPrompterAlpha(prompter, 1.0f);
                typeTexts(prompter, promptTextIds);
            }
            setPhase(7);
        }
        break;
    case 7:
        // A press counts in both variants, but only the automatic run also leaves by itself when
        // the phase time is over.
        if (pressed(10) || pressed(0) || pressed(1) || pressed(35))
        {
            playSound(71);
            tryLeave();
        }
        else if (mode && p >= 1.0f)
            tryLeave();
        break;
    case 8:
        queueFade(3, true);
        setPhase(9);
        break;
    case 9:
        if (!effectsIdle())
            break;
        queueFade(2, false);
        reset();
        // Set after reset(), which clears it. The phase is 0 by then, so later steps change
        // nothing until the next start().
        finished = true;
        break;
    default:
        break;
    }
    if (prompter)
        prompter->update();
}

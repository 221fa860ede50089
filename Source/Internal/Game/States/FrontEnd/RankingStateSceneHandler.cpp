/*
 * Shows the score table on a slowly turning sky and marks the row of a new record with pulsing
 * colours and rising flakes. RecordScreen sets up the camera, light, sky shells and the root node
 * that carries the texts; RankingStateSceneHandler fills the columns and runs the phases. The
 * table is loaded before anything is highlighted, because loading can cancel the highlight.
 * update() works on render steps only, animating first and then stepping the phase, and
 * handleInput() starts the leave; the changes after Leaving are left to inherited helpers.
 */
#include "Game/States/FrontEnd/RankingStateSceneHandler.h"

#include "Game/Presentation/MenuSelector.h"
#include "Game/Presentation/TextColour.h"
#include "Game/Rules/ScoreManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/States/FrontEnd/ScreenConstants.h"
#include "Game/States/FrontEnd/ScreenParts.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/RandomGenerator.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Game.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Managers/Subsystems/Cameras/CameraHandler.h"
#include "GameEngine/Managers/Subsystems/MaterialColourManager.h"
#include "GameEngine/Managers/Subsystems/ScreenEffects.h"
#include "GameEngine/Scene/CameraRig.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/Scene.h"
#include "GameEngine/Scene/TextPair.h"

#include <algorithm>

namespace
{
constexpr int bareCameraHandler = 5;
constexpr int signingState = 21;
constexpr int stageSelectState = 36;
constexpr int rankingMusic = 13;
const Ogre::ColourValue noRim(0.0f, 0.0f, 0.0f, 0.0f);

// Without a generator the middle value is used, so sizes and places fall on the centre of their
// ranges.
float random01()
{
    RandomGenerator* random = Singleton<RandomGenerator>::instance;
    return random ? random->uniform(0.0f, 1.0f) : 0.5f;
}
}

// ---- RecordScreen.

RecordScreen::RecordScreen(const std::string& rigName)
{
    if (const SessionManager* session = Singleton<SessionManager>::instance)
        primeColour = session->getPlayerColour();
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    if (graphics)
    {
        if (MaterialColourManager* materials = graphics->materialColourManager)
        {
            materials->createColourTexture(ScreenConstants::WhiteFlashMaterial, Ogre::ColourValue::White, 0.0f);
            const Ogre::ColourValue light = prime(0.7f);
            // The material is named first, as the two colour calls after it carry no name of their
            // own. The diffuse colour is the player's colour at brightness 0.7 and the emissive
            // colour is half of that.
            materials->setColouredMaterials({"AltarLight"});
            materials->setDiffuseColour(light.r, light.g, light.b, 1.0f, false);
            materials->setEmissiveColour(0.5f * light.r, 0.5f * light.g, 0.5f * light.b);
        }
        if (graphics->screenEffects)
            graphics->screenEffects->setPanelMaterial(ScreenEffects::FlashScreen, ScreenConstants::WhiteFlashMaterial);
        if (Scene* scene = graphics->getCurrentScene())
        {
            scene->setBackgroundColour(Ogre::ColourValue(0.0f, 0.0f, 0.0f, 1.0f));
            if (CameraRig* rig = scene->addCameraRig(rigName, 1))
            {
                // The handler is reset and made current before its position is written, so the
                // reset cannot undo the camera's place at z -5.
                rig->getHandler(bareCameraHandler)->reset();
                rig->setCameraHandler(bareCameraHandler);
                rig->getCurrentHandler()->position = Ogre::Vector3(0.0f, 0.0f, -5.0f);
            }
        }
    }
    for (size_t index = 0; index < skyShells.size(); ++index)
    {
        // The shells are centred on the camera's own position, so it looks out from the middle of
        // them. They have no parent and are deleted one by one in the destructor.
        skyShells[index] = new ModelObject("ouranos" + std::to_string(index) + ".mesh", Ogre::Vector3(3.0f), nullptr,
                                           Ogre::Vector3(0.0f, 0.0f, -5.0f), Ogre::Quaternion::IDENTITY);
        skyShells[index]->setRenderLayer(0, false);
        skyShells[index]->setAlpha(0.2f);
    }
    root = new ModelObject("", Ogre::Vector3::UNIT_SCALE, nullptr, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
    root->setRenderLayer(8, false);
}

RecordScreen::~RecordScreen()
{
    // The derived destructor has already run by now and deleted its texts, so root goes after the
    // children that hang on it.
    delete root;
    for (ModelObject* shell : skyShells)
        delete shell;
}

Ogre::ColourValue RecordScreen::prime(float brightness) const
{
    return ScreenParts::atBrightness(primeColour, brightness);
}

float RecordScreen::scaledDelta()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    // No clock gives a delta of zero while renderStep() still answers true: the phases go on
    // stepping, but motion that depends on time stands still.
    return clock ? clock->renderStepSeconds * clock->timeScale : 0.0f;
}

bool RecordScreen::renderStep()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    return !clock || clock->renderStep;
}

void RecordScreen::turnSky(float delta)
{
    // The first shell turns one way and the others the opposite way at the same rate, so the
    // layers slide against each other.
    const float x = 0.04f * delta;
    if (skyShells[0])
        skyShells[0]->yaw(x);
    for (size_t index = 1; index < skyShells.size(); ++index)
        if (skyShells[index])
            skyShells[index]->yaw(-x);
}

// ---- RankingStateSceneHandler.

RankingStateSceneHandler::TableTexts RankingStateSceneHandler::buildTableTexts(const std::vector<ScoreEntry>& table,
                                                                               int newRecordIndex)
{
    TableTexts out;
    // The screen has one rank text per row: a longer table shows its first rows only.
    out.shownEntries = static_cast<int>(std::min<size_t>(table.size(), rankCount));
    for (int i = 0; i < out.shownEntries; ++i)
    {
        const ScoreEntry& entry = table[static_cast<size_t>(i)];
        // Each rank text carries its number in its own row and spaces in the others, which lets
        // fillTable() give each number its own colour. Texts beyond the shown entries get spaces
        // only.
        for (int j = 0; j < rankCount; ++j)
            out.ranks[static_cast<size_t>(j)] += (j == i ? std::to_string(i + 1) : std::string(" ")) + "\n\n";
        const std::string value = std::to_string(entry.value);
        if (i == newRecordIndex)
        {
            out.highlightName += entry.name + "\n\n";
            out.highlightValue += value + "\n\n";
            out.names += " \n\n";
            out.values += " \n\n";
        }
        else
        {
            out.names += entry.name + "\n\n";
            out.values += value + "\n\n";
            out.highlightName += " \n\n";
            out.highlightValue += " \n\n";
        }
    }
    return out;
}

RankingStateSceneHandler::RankingStateSceneHandler() : RecordScreen("RankingStateSceneHandler")
{
    phase = MenuPhase::Constructing;
    const std::string font = ScreenSteps::gameFont();
    // The table stands on the dark sky and its bright rings: every text in a readable colour, the
    // scores a step quieter than the names.
    const Ogre::ColourValue p50 = readableTextColour(primeColour), p60 = p50, p40 = quietTextColour(primeColour);
    const Ogre::ColourValue r70 = readableTextColour(Ogre::ColourValue(0.7f, 0.0f, 0.0f, 1.0f));
    const Ogre::UTFString blank(" ");
    // Names stand left of the rank numbers, scores right of them (the bare camera shows +X on
    // the right).
    title = ScreenParts::makeText(ScreenSteps::gameText(101, "Ranking"), font, 0.6f, p50, noRim, root,
                                  Ogre::Vector3(0.0f, 2.45f, 0.0f), 2, 1);
    namesColumn = ScreenParts::makeText(blank, "Latin", rowHeight, p60, noRim, root, Ogre::Vector3(-0.5f, 1.85f, 0.0f),
                                        1, 0);
    for (TextPair*& rank : rankTexts)
        rank = ScreenParts::makeText(blank, "Koine", rowHeight, r70, noRim, root, Ogre::Vector3(0.0f, 1.85f, 0.0f), 2, 0);
    valuesColumn = ScreenParts::makeText(blank, "Latin", rowHeight, p40, noRim, root,
                                         Ogre::Vector3(0.5f, 1.85f, 0.0f), 0, 0);
    // The highlight texts lie exactly over the names and scores columns. The overlap does not show
    // because a row is filled in only one of each pair; their separate colour is what lets one row
    // pulse.
    highlightName = ScreenParts::makeText(blank, "Latin", rowHeight, p60, noRim, root,
                                          Ogre::Vector3(-0.5f, 1.85f, 0.0f), 1, 0);
    highlightValue = ScreenParts::makeText(blank, "Latin", rowHeight, p40, noRim, root,
                                           Ogre::Vector3(0.5f, 1.85f, 0.0f), 0, 0);

    const ScoreManager* score = Singleton<ScoreManager>::instance;
    newRecordIndex = score ? score->newEntryIndex : -1;
    // A record below the last visible row has nothing to mark, so it is treated like no record.
    if (newRecordIndex >= rankCount)
        newRecordIndex = -1;
    // The table first: it may find that the saved table lacks the run's entry.
    fillTable();
    pulse = 0.0f;
    // Tested only after fillTable(), which may have set the index to -1; then no flakes are made
    // and animateHighlight() has none to move.
    if (newRecordIndex >= 0)
    {
        // The height of the marked row, counted from the columns' anchor at 1.85: 7 row heights up
        // for index 0, 5.17 for index 1, 3.34 for index 2. The step of 1.83 goes with the two line
        // breaks per row, so a change to the row spacing or the columns' anchor must be made here
        // too.
        highlightPoint = Ogre::Vector3(0.5f, 1.85f, 0.0f) +
                         (7.0f - 1.83f * static_cast<float>(newRecordIndex)) * rowHeight * Ogre::Vector3::UNIT_Y;
        const Ogre::ColourValue highlight = highlightColour();
        for (int index = 0; index < flakeCount; ++index)
        {
            // Flakes start within 1.5 units sideways and one row height up or down of the
            // highlight point, scaled 0.01 to 0.04. They begin transparent and animateHighlight()
            // fades them in.
            const float u1 = random01(), u2 = random01(), u3 = random01();
            auto* flake = new ModelObject(
                "flake.mesh", Ogre::Vector3(0.03f * u3 + 0.01f), nullptr,
                highlightPoint + Ogre::Vector3(3.0f * u2 - 1.5f, 2.0f * rowHeight * u1 - rowHeight, 0.0f),
                Ogre::Quaternion::IDENTITY);
            flake->setPassColours(highlight, highlight, Ogre::ColourValue::ZERO, nullptr, false);
            flake->setRenderLayer(3, false);
            flake->setAlpha(0.0f);
            flakes.push_back(flake);
        }
    }
    phase = MenuPhase::Entering;
    if (SoundManager* sound = Singleton<SoundManager>::instance)
        if (!sound->isPlaying(rankingMusic))
            sound->playMusic(rankingMusic, true);
    logLine("Ranking: " + std::to_string(texts.shownEntries) + " entries shown, new record " +
                std::to_string(newRecordIndex),
            2);
}

RankingStateSceneHandler::~RankingStateSceneHandler()
{
    // The flakes have no parent and belong to this class, so they are deleted here and not with
    // root.
    for (ModelObject* flake : flakes)
        delete flake;
    ScreenParts::deleteText(highlightValue);
    ScreenParts::deleteText(highlightName);
    ScreenParts::deleteText(valuesColumn);
    for (TextPair*& rank : rankTexts)
        ScreenParts::deleteText(rank);
    ScreenParts::deleteText(namesColumn);
    ScreenParts::deleteText(title);
}

void RankingStateSceneHandler::fillTable()
{
    ScoreManager* score = Singleton<ScoreManager>::instance;
    // The run's entry as the working table holds it. When its save failed, the saved table read
    // below lacks it and the row at its index is another player's: no row is highlighted then.
    const bool runEntryKnown =
        score && newRecordIndex >= 0 && newRecordIndex < static_cast<int>(score->scoreTable.size());
    // Taken as a copy, since loadCurrentTable() fills the same scoreTable again and a reference
    // would then show the loaded row.
    const ScoreEntry runEntry = runEntryKnown ? score->scoreTable[static_cast<size_t>(newRecordIndex)] : ScoreEntry();
    if (score)
        score->loadCurrentTable();
    const std::vector<ScoreEntry> none;
    const std::vector<ScoreEntry>& table = score ? score->scoreTable : none;
    if (runEntryKnown)
    {
        // The bound is tested first because the loaded table may be shorter than the old one.
        // Value, name and date must all agree, so an equal score by someone else is not taken for
        // this run's.
        const bool saved = newRecordIndex < static_cast<int>(table.size()) &&
                           table[static_cast<size_t>(newRecordIndex)].value == runEntry.value &&
                           table[static_cast<size_t>(newRecordIndex)].name == runEntry.name &&
                           table[static_cast<size_t>(newRecordIndex)].date == runEntry.date;
        if (!saved)
        {
            logLine("Ranking: the saved table lacks the run's entry " + std::to_string(newRecordIndex) +
                        "; no row is highlighted",
                    1);
            newRecordIndex = -1;
        }
    }
    // Built only now, with the index settled: with -1 every entry goes into the ordinary columns
    // and the highlight texts stay blank.
    texts = buildTableTexts(table, newRecordIndex);
    for (int i = 0; i < texts.shownEntries; ++i)
    {
        // The index stays within both the table and the rank texts, as shownEntries is the smaller
        // of the table's size and rankCount.
        const ScoreEntry& entry = table[static_cast<size_t>(i)];
        ScreenParts::setTextColour(rankTexts[static_cast<size_t>(i)],
                                   readableTextColour(Ogre::ColourValue(entry.red, entry.green, entry.blue, 1.0f)));
    }
    const auto set = [](TextPair* pair, const std::string& caption) {
        if (pair)
            pair->setCaption(Ogre::UTFString(caption));
    };
    set(namesColumn, texts.names);
    for (size_t j = 0; j < rankTexts.size(); ++j)
        set(rankTexts[j], texts.ranks[j]);
    set(valuesColumn, texts.values);
    set(highlightName, texts.highlightName);
    set(highlightValue, texts.highlightValue);
}

int RankingStateSceneHandler::nextState() const
{
    const Game* game = Singleton<Game>::instance;
    if (!game)
        return stageSelectState;
    // Coming from the signing state leads on to stage selection; from anywhere else the screen
    // returns to the game's second home state. Without a game object stage selection is the
    // answer.
    return game->previousStateId == signingState ? stageSelectState : game->secondHomeStateId;
}

void RankingStateSceneHandler::onBack()
{
    // Back requests the next state at once, without the fade and the phases that the accept action
    // goes through.
    ScreenSteps::requestState(nextState());
}

Ogre::ColourValue RankingStateSceneHandler::highlightColour()
{
    const float* colour = ScoreManager::highlightColour;
    return Ogre::ColourValue(colour[0], colour[1], colour[2], colour[3]);
}

void RankingStateSceneHandler::animateHighlight(float delta)
{
    // The pulse rises at 3 a second up to one half and at 1.05 after that, so the flare takes
    // about 0.17 s and the return about 0.48 s.
    pulse += (pulse <= 0.5f ? 2.0f : 0.7f) * 1.5f * delta;
    // The clamp makes the pulse land on exactly 1.0, which the equality test below needs to start
    // the next round.
    pulse = std::clamp(pulse, 0.0f, 1.0f);
    const Ogre::ColourValue a = readableTextColour(primeColour), b = quietTextColour(primeColour);
    const Ogre::ColourValue t = readableTextColour(highlightColour());
    Ogre::ColourValue nameColour, valueColour;
    if (pulse <= 0.5f)
    {
        // The first half blends from the normal colours to the highlight and the second half back
        // again. At a pulse of 0.25 or 0.75 k is 0.5, and both texts are halfway between the two.
        const float k = 2.0f * pulse;
        nameColour = a + (t - a) * k;
        valueColour = b + (t - b) * k;
    }
    else
    {
        const float k = 2.0f * (pulse - 0.5f);
        nameColour = t + (a - t) * k;
        valueColour = t + (b - t) * k;
        if (pulse == 1.0f)
            pulse = 0.0f;
    }
    nameColour.a = valueColour.a = 1.0f;
    ScreenParts::setTextColour(highlightName, nameColour);
    ScreenParts::setTextColour(highlightValue, valueColour);

    for (size_t i = 0; i < flakes.size(); ++i)
    {
        ModelObject* flake = flakes[i];
        // Flakes rise one unit a second, plus a tiny extra per step that grows with the index, so
        // they slowly drift out of line with each other.
        Ogre::Vector3 position = flake->getNodePosition() + (delta + 0.0001f * static_cast<float>(i)) * Ogre::Vector3::UNIT_Y;
        // Below the highlight point alpha grows by 10 a second, so a flake is full within 0.1 s;
        // above it alpha falls by 0.5 a second and takes two seconds to go.
        const float step = 0.5f * (highlightPoint.y > position.y ? 20.0f * delta : -delta);
        const float alpha = std::clamp(flake->getAlpha() + step, 0.0f, 1.0f);
        if (alpha != flake->getAlpha())
            flake->setAlpha(alpha);
        flake->roll(6.0f * delta);
        flake->yaw(6.0f * delta);
        // Being transparent is not enough to start over, because new flakes begin that way too;
        // the flake must also have risen more than 0.5 above the row.
        if (alpha == 0.0f && position.y - highlightPoint.y > 0.5f)
        {
            flake->setScale(Ogre::Vector3(0.03f * random01() + 0.01f), false);
            if (RandomGenerator* random = Singleton<RandomGenerator>::instance)
                flake->setNodeOrientation(random->randomOrientation());
            const float height = 2.0f * rowHeight * random01() - rowHeight;
            // Only the local position is changed here; the call after this block writes it for
            // moving and restarted flakes alike.
            position = highlightPoint + Ogre::Vector3(3.0f * random01() - 1.5f, height, 0.0f);
        }
        flake->setNodePosition(position);
    }
}

void RankingStateSceneHandler::update()
{
    if (!renderStep())
        return;
    const float delta = scaledDelta();
    // Both animations run before the switch in every phase, so the row and sky keep moving during
    // the fades.
    animateHighlight(delta);
    turnSky(delta);
    switch (phase)
    {
    case MenuPhase::Entering:
        // The entrance waits until earlier effects are done. The phase becomes Running as soon as
        // the fade-in is queued, not when it ends.
        if (ScreenSteps::effectsIdle())
        {
            ScreenSteps::playSound(89, 2.0f);
            ScreenSteps::queueEffect(ScreenEffects::FadeIn, 0.5f);
            phase = MenuPhase::Running;
        }
        break;
    case MenuPhase::Leaving:
        fadeOutAndWait(0.5f);
        break;
    case MenuPhase::Waiting:
        waitForEffects();
        break;
    case MenuPhase::Requesting:
        // The request is held back until the frame has been handed over, and tried again on each
        // render step until then.
        if (frameHandedOver())
        {
            const int next = nextState();
            logLine("Ranking: left, state " + std::to_string(next) + " follows", 2);
            ScreenSteps::requestState(next);
        }
        break;
    default:
        break;
    }
}

void RankingStateSceneHandler::handleInput()
{
    // Input counts only while Running, so pressing accept again during the leave cannot set the
    // phase back to Leaving and repeat the fade.
    if (isInputLocked() || phase != MenuPhase::Running)
        return;
    if (ScreenSteps::isActionPressed(MenuSelector::acceptAction))
        phase = MenuPhase::Leaving;
}

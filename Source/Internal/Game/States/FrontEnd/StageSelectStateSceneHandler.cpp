#include "Game/States/FrontEnd/StageSelectStateSceneHandler.h"

#include "Game/Presentation/MenuSelector.h"
#include "Game/Presentation/SharedColour.h"
#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/ScoreManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/States/FrontEnd/ScreenParts.h"
#include "Game/States/FrontEnd/ScreenSetUp.h"
#include "Game/States/FrontEnd/ShowcaseScene.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Game.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/NotificationLog.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Managers/Subsystems/MaterialColourManager.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/ScreenText.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int scoreAttackState = 34;
constexpr int arcadeState = 35;
constexpr int storyState = 29;
constexpr int testLevelsState = 33;
constexpr int rankingState = 22;
constexpr int selectionState = 38;
// The orbit rings turn about a point 0.7 of the way to the camera.
const Ogre::Vector3 orbitCentre(0.0f, 0.0f, -3.5f);
// A quarter turn about X lays the rings flat towards the camera.
const Ogre::Quaternion ringOrientation(0.70710678f, 0.70710678f, 0.0f, 0.0f);
const std::vector<std::string> valueModelExclusions = {"ignition", "ruby"};
// Notification kinds and their title and data texts for the three score marks.
constexpr int notificationKinds[3] = {13, 14, 15};
constexpr int notificationTitles[3] = {371, 372, 373};
constexpr int notificationData[3] = {397, 398, 399};

SessionManager* session()
{
    return Singleton<SessionManager>::instance;
}

int previousState()
{
    const Game* game = Singleton<Game>::instance;
    return game ? game->previousStateId : GameState::none;
}

int homeState()
{
    const Game* game = Singleton<Game>::instance;
    return game ? game->homeStateId : GameState::home;
}

int secondHomeState()
{
    const Game* game = Singleton<Game>::instance;
    return game ? game->secondHomeStateId : 9;
}
}

constexpr int64_t StageSelectStateSceneHandler::notificationScores[3];

int64_t StageSelectStateSceneHandler::shownScore(int64_t score, int difficulty)
{
    return ScreenParts::weightedScore(score, difficulty);
}

Ogre::UTFString StageSelectStateSceneHandler::statusCaption(int bestProgress, int scoreLevel)
{
    Ogre::UTFString text(ScreenParts::progressStars(bestProgress));
    text = concatenateText(text, ScreenSteps::gameText(314, "Level"));
    return concatenateText(text, Ogre::UTFString("." + std::to_string(scoreLevel)));
}

StageSelectStateSceneHandler::StageSelectStateSceneHandler()
{
    const SessionManager* shared = session();
    // A story run ends here in the story's mode however the story was started (a slot, a new
    // story, the command line, the end of a dream): its second row continues the story. A
    // test-levels run ends here in the test mode even when it was reached from a menu that
    // cleared the story flag (a score-attack entry's level selection). An arcade run ends here in
    // the arcade's mode however it was started: started from the command line it keeps the
    // test-mode flag the start-up sets, so its own flag (which only the arcade sets) comes first.
    const int previous = previousState();
    storyMode = previous == storyState;
    arcadeMode = !storyMode && (previous == arcadeState || (previous != testLevelsState &&
                                                            previous != scoreAttackState && shared &&
                                                            shared->arcadeFlag));
    // The story's rows but the second are the test mode's: the third ends the program, the fourth
    // leads home.
    testMode = storyMode || (!arcadeMode && ((shared && shared->storyFlag) || previous == testLevelsState));

    // The score notifications of a score-attack run.
    const ScoreManager* score = Singleton<ScoreManager>::instance;
    if (previousState() == scoreAttackState && score)
        if (NotificationLog* notifications = Singleton<NotificationLog>::instance)
            for (int mark = 2; mark >= 0; --mark)
                if (score->score >= notificationScores[mark])
                    notifications->showEntry(notificationKinds[mark], notificationTitles[mark], notificationData[mark]);

    buildScene();

    nextState = scoreAttackState;
    ShowcaseScene::useWhiteFlash();
    openMenuScreen(1);
    if (SoundManager* sound = Singleton<SoundManager>::instance)
        sound->playMusic(-1, false);
    logLine("Stage select: " + std::to_string(avatarFiles.size()) + " stages offered, row " +
                std::to_string(choice) + " selected, " +
                (storyMode  ? "story mode"
                 : testMode ? "test mode"
                 : arcadeMode ? "arcade mode"
                              : "score attack mode"),
            2);
}

StageSelectStateSceneHandler::~StageSelectStateSceneHandler()
{
    for (int index = orbitCount - 1; index >= 0; --index)
        delete suborbits[static_cast<size_t>(index)];
    for (int index = orbitCount - 1; index >= 0; --index)
        delete orbits[static_cast<size_t>(index)];
    setMenu(nullptr);
    if (createdCatalogue && Singleton<AreaCatalogue>::instance)
        Singleton<AreaCatalogue>::destroy();
    if (createdSharedColour && Singleton<SharedColour>::instance)
        Singleton<SharedColour>::destroy();
}

Ogre::ColourValue StageSelectStateSceneHandler::stageColour(int value) const
{
    if (stageColours.empty())
    {
        const SessionManager* shared = session();
        return shared ? shared->firstColour : Ogre::ColourValue::White;
    }
    const int last = static_cast<int>(stageColours.size()) - 1;
    return stageColours[static_cast<size_t>(std::clamp(value, 0, last))];
}

void StageSelectStateSceneHandler::buildScene()
{
    if (!Singleton<SharedColour>::instance)
    {
        Singleton<SharedColour>::create();
        createdSharedColour = true;
    }
    if (!Singleton<AreaCatalogue>::instance)
    {
        Singleton<AreaCatalogue>::create();
        createdCatalogue = true;
    }

    // The story offers the ships of its own areas: the chosen one is flown when the story goes on.
    const char* file = storyMode    ? "..//XML//Levels//LevelsDefault.xml"
                       : testMode   ? "..//XML//Levels//LevelsTest.xml"
                       : arcadeMode ? "..//XML//Levels//LevelsArcade.xml"
                                    : "..//XML//Levels//LevelsScoreAttack.xml";
    AreaCatalogue::readAreaAvatarsAndColours(file, avatarFiles, stageColours);
    stageColours.resize(std::min(stageColours.size(), avatarFiles.size()));
    avatarFiles.resize(stageColours.size());
    if (arcadeMode)
    {
        // The arcade offers neither its first stage nor its last two.
        if (avatarFiles.size() <= 3)
        {
            avatarFiles.clear();
            stageColours.clear();
        }
        else
        {
            avatarFiles.erase(avatarFiles.end() - 2, avatarFiles.end());
            stageColours.erase(stageColours.end() - 2, stageColours.end());
            avatarFiles.erase(avatarFiles.begin());
            stageColours.erase(stageColours.begin());
        }
    }
    const int count = static_cast<int>(avatarFiles.size());
    const int previous = previousState();
    const bool cameFromPlay = previous == scoreAttackState || previous == arcadeState || previous == storyState ||
                              previous == testLevelsState;
    const SessionManager* shared = session();
    const int startArea = shared ? shared->startArea : 0;

    // Row 0's starting value, inside the offered range.
    int startValue = testMode ? std::clamp(startArea, 0, count) : arcadeMode ? std::max(startArea, 1) - 1 : startArea;
    startValue = std::clamp(startValue, 0, std::max(count - 1, 0));

    const Ogre::ColourValue colour =
        !testMode && !arcadeMode && shared ? shared->firstColour : stageColour(startValue);
    if (SharedColour* lights = Singleton<SharedColour>::instance)
        lights->applyToLights(ScreenParts::lightsColour(colour));

    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    if (graphics && graphics->materialColourManager)
    {
        graphics->materialColourManager->setColouredMaterials({"AltarLight"});
        graphics->materialColourManager->setDiffuseColour(colour.r, colour.g, colour.b, 1.0f, false);
        graphics->materialColourManager->setEmissiveColour(colour.r * 0.5f, colour.g * 0.5f, colour.b * 0.5f);
    }
    ScreenSetUp::addBareRig("HomeStateSceneHandler", Ogre::Vector3(0.0f, 0.0f, -5.0f));

    // The score caption.
    Ogre::UTFString caption(" ");
    const ScoreManager* score = Singleton<ScoreManager>::instance;
    if (cameFromPlay && score)
    {
        caption = concatenateText(ScreenSteps::gameText(99, "Score"), Ogre::UTFString("\n"));
        caption = concatenateText(caption, Ogre::UTFString(std::to_string(shownScore(score->score, score->difficulty))));
    }
    if (testMode)
        caption = statusCaption(shared ? shared->bestProgress : 0,
                                score ? static_cast<int>(score->level) : 1);

    // Row 0 names its stages by their avatar models; a stage without one by its number.
    std::vector<Ogre::UTFString> stageValues;
    bool meshRow = count > 0;
    for (const std::string& avatar : avatarFiles)
        meshRow = meshRow && avatar.size() > 5 && avatar.compare(avatar.size() - 5, 5, ".mesh") == 0;
    for (int index = 0; index < count; ++index)
        stageValues.push_back(meshRow ? Ogre::UTFString(avatarFiles[static_cast<size_t>(index)])
                                      : concatenateText(ScreenSteps::gameText(94, "Stage "),
                                                        Ogre::UTFString(" " + std::to_string(index + 1))));
    if (stageValues.empty())
        stageValues.push_back(Ogre::UTFString("-"));
    // Row 2 ends the program only in the test mode; elsewhere it opens the ship selection and
    // says so with that screen's own words, not with the home menus' "Exit".
    const Ogre::UTFString row2 = testMode ? ScreenSteps::gameText(93, "Exit")
                                          : ScreenSteps::gameText(251, "Choose your ship");
    const std::vector<std::vector<Ogre::UTFString>> rows = {stageValues,
                                                             {ScreenSteps::gameText(96, "Start")},
                                                             {row2},
                                                             {ScreenSteps::gameText(115, "Back")}};
    const std::vector<Ogre::UTFString> captions(4, caption);
    setMenu(new MenuSelector(0.4f, ScreenSteps::gameFont(), "Glow", nullptr, Ogre::Vector3(0.0f, -0.2f, 0.0f), colour,
                             Ogre::ColourValue(0.0f, 0.0f, 0.0f, 0.0f), captions, std::vector<Ogre::UTFString>(4),
                             std::vector<std::string>(4), std::vector<bool>(4, false), 0.8f, rows,
                             std::vector<std::string>(), Ogre::UTFString(), true, false, meshRow, std::string()));
    menu->setLogName("Stage select");
    menu->open();
    menu->setSelectedIndex(1);
    menu->setRowValue(0, startValue);
    if (count == 0)
    {
        // No stage to show or start: only row 3 leads away.
        for (int row = 0; row < 3; ++row)
            menu->setEntryLocked(row, true);
        menu->setSelectedIndex(3);
    }

    for (int index = 0; index < orbitCount; ++index)
    {
        const size_t i = static_cast<size_t>(index);
        orbits[i] = new ModelObject("orbit" + std::to_string(index) + ".mesh", Ogre::Vector3::UNIT_SCALE, nullptr,
                                    orbitCentre, ringOrientation);
        const float offset = index < 3 ? -0.1f * index : 0.1f * index;
        suborbits[i] = new ModelObject("suborbit" + std::to_string(index) + ".mesh",
                                       Ogre::Vector3(1.1f + 0.1f * index), nullptr,
                                       orbitCentre + Ogre::Vector3(0.0f, 0.0f, offset), ringOrientation);
        for (ModelObject* ring : {orbits[i], suborbits[i]})
        {
            ring->setRenderLayer(0, false);
            ring->setPassColours(colour, ScreenParts::halved(colour), Ogre::ColourValue(0.0f, 0.0f, 0.0f, 1.0f),
                                 nullptr, false);
            ring->setAlpha(0.0f);
        }
    }
}

void StageSelectStateSceneHandler::recolour(const Ogre::ColourValue& colour)
{
    if (menu)
    {
        for (const std::vector<ModelObject*>& models : menu->getRowValueModels())
            for (ModelObject* model : models)
                ScreenParts::setColoursExcept(model, colour, ScreenParts::halved(colour), Ogre::ColourValue::ZERO,
                                              valueModelExclusions);
        menu->setColour(colour);
    }
    ScreenSteps::flash();
    for (size_t index = 0; index < orbits.size(); ++index)
        for (ModelObject* ring : {orbits[index], suborbits[index]})
            if (ring)
                ring->setPassColours(colour, ScreenParts::halved(colour), Ogre::ColourValue(0.0f, 0.0f, 0.0f, 1.0f),
                                     nullptr, false);
    if (SharedColour* lights = Singleton<SharedColour>::instance)
        lights->applyToLights(ScreenParts::lightsColour(colour));
    ShowcaseScene::setBackground(Ogre::ColourValue(0.0f, 0.0f, 0.0f, 1.0f));
}

void StageSelectStateSceneHandler::animateBackdrop()
{
    const float dt = ShowcaseScene::scaledRenderSeconds();
    for (int index = 0; index < orbitCount; ++index)
    {
        const float k = index % 2 == 0 ? 1.2f : -1.0f;
        const float distance = static_cast<float>(std::abs(10 - index));
        if (ModelObject* orbit = orbits[static_cast<size_t>(index)])
        {
            if (orbit->getAlpha() != 0.15f)
                orbit->setAlpha(0.15f);
            orbit->yaw(distance * k * 0.028f * dt);
        }
        if (ModelObject* suborbit = suborbits[static_cast<size_t>(index)])
        {
            if (suborbit->getAlpha() != 0.075f)
                suborbit->setAlpha(0.075f);
            suborbit->yaw(distance * k * 0.084f * dt);
        }
    }
}

void StageSelectStateSceneHandler::onMenuInput()
{
    if (choice == 0 && (menu->isConfirmed() || menu->isValueChanged()))
        recolour(stageColour(menu->getEntryValue(0)));
}

int StageSelectStateSceneHandler::nextStateOfRow(int row)
{
    SessionManager* shared = session();
    const int value = menu ? menu->getEntryValue(0) : 0;
    switch (row)
    {
    case 0:
        return -2;
    case 1:
        ScreenParts::setMainColour(stageColour(value));
        if (shared)
        {
            shared->startArea = arcadeMode ? value + 1 : value;
            shared->startLevel = 0;
        }
        if (SoundManager* sound = Singleton<SoundManager>::instance)
            sound->playMusic(-1, false);
        // The story goes on from the current slot's latest backup, in the chosen stage's ship.
        return storyMode ? storyState : testMode ? testLevelsState : arcadeMode ? arcadeState : scoreAttackState;
    case 2:
        if (shared)
            shared->travelFlag = true;
        return testMode ? GameState::quit : selectionState;
    default:
        if (shared)
            shared->travelFlag = true;
        // Back out of the modes. The next run starts in the first area's ship without a word from
        // here: every run builds its area catalogue anew (the armour area 0), and a story continued
        // from a slot takes the area its backup names.
        if (previousState() == rankingState)
            return testMode ? homeState() : secondHomeState();
        return testMode ? homeState() : rankingState;
    }
}

void StageSelectStateSceneHandler::requestNextState()
{
    if (!frameHandedOver())
        return;
    const int next = nextStateOfRow(choice);
    if (next == -2)
    {
        phase = MenuPhase::Running;
        return;
    }
    nextState = next;
    logLine("Stage select: row " + std::to_string(choice) + " chosen, state " + std::to_string(next) + " follows",
            2);
    ScreenSteps::requestState(next);
}

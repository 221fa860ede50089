// Knockers and their puzzles on the shared window: which hits knock, the light queue, the order
// check of a puzzle, its switch and one-time reward, and the option buttons.

#include "Internal/Game/World/DungeonTestSupport.h"
#include "Internal/GameEngine/Support/CapturedLog.h"

#include "Game/World/LevelStructures/Knocker.h"
#include "Game/World/LevelStructures/KnockerManager.h"
#include "Game/World/LevelStructures/Totem.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Physics/Component.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlFile.h"
#include "GameEngine/Scene/MarkerProgram.h"
#include "GameEngine/Scene/Prompter.h"
#include "Platform/Audio/SoundEngine.h"

#include <array>
#include <bitset>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{
// Drives knockers and their puzzles through the knocker manager in the world that DungeonTest
// supplies. A knock can queue a light state, flip a button state kept by the manager or advance
// the puzzle of a door. Queued lights appear only when a test advances the clock and calls
// updateVisuals, while a completed puzzle moves the door's links and hands out its reward at once.
// The button states belong to the manager and not to a knocker, so knockers of the same type share
// one.
class KnockerTest : public DungeonTest
{
protected:
    Knocker* makeKnocker(int type, float x = 0.0f)
    {
        Knocker* knocker = knockerManager().createKnocker(type, Ogre::Vector3(x, 0.0f, 0.0f), Ogre::Quaternion::IDENTITY);
        // A GoogleTest ASSERT needs a function that returns void, so a null knocker is only
        // reported here and is still returned to the caller.
        EXPECT_NE(knocker, nullptr);
        return knocker;
    }
    // Shows every queued state to the end.
    void drain(Knocker& knocker)
    {
        // A state being shown and states still waiting both count as unfinished. The 200 passes of
        // 10 ms allow two seconds, enough for two queued states of half a second each, and keep a
        // stuck queue from looping for ever.
        for (int pass = 0; pass < 200 && (knocker.getLightPhase() != 0 || !knocker.getLightQueue().empty()); ++pass)
        {
            advance(10);
            knocker.updateVisuals();
        }
    }
    static int markerState(Knocker& knocker)
    {
        // Reads the first state of the main hull's first marker, so the knocker must have a hull
        // with at least one marker that has a state.
        return knocker.getMainHull()->getMarkers().front()->getStates().front();
    }
};
}

TEST_F(KnockerTest, OnlyAHumanOwnersShotKnocksAndOnlyWithAnEmptyQueue)
{
    struct Case
    {
        const char* name;
        Element* source;
        bool knocks;
    };
    const Case cases[] = {{"human", humanShooter.get(), true},
                          {"computer", computerShooter.get(), false},
                          {"no owner", ownerlessShooter.get(), false},
                          {"no source", nullptr, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new knocker for each case starts with an empty queue, so no case depends on the one
        // before.
        Knocker* knocker = makeKnocker(0);
        // The hit returns 0 whether or not it counts as a knock; only the queue tells the cases
        // apart.
        EXPECT_EQ(knocker->applyHit(c.source, 50.0f, nullptr, nullptr, 0), 0.0f);
        EXPECT_EQ(knocker->getLightQueue().size(), c.knocks ? 1u : 0u);
        // A second shot while a state waits is no knock.
        knocker->applyHit(c.source, 50.0f, nullptr, nullptr, 0);
        EXPECT_EQ(knocker->getLightQueue().size(), c.knocks ? 1u : 0u);
    }
}

TEST_F(KnockerTest, LightQueueHoldsTwoStatesEachShownHalfASecond)
{
    Knocker* knocker = makeKnocker(0);
    knocker->queueLight(true);
    knocker->queueLight(false);
    knocker->queueLight(true);
    // The queue is full at two, so the third request is dropped and on, off remain.
    ASSERT_EQ(knocker->getLightQueue().size(), 2u);
    // Two passes, with no time between them, bring the first state to the marker.
    knocker->updateVisuals();
    knocker->updateVisuals();
    EXPECT_TRUE(knocker->isLit());
    EXPECT_EQ(markerState(*knocker), MarkerProgram::stateOn);
    advance(499);
    knocker->updateVisuals();
    // The state on show keeps its place in the queue until its half second is over, so after 499
    // ms there are still two.
    EXPECT_EQ(knocker->getLightQueue().size(), 2u);
    // This millisecond completes the 500; the two passes after it retire the first state and show
    // the second.
    advance(1);
    knocker->updateVisuals();
    knocker->updateVisuals();
    EXPECT_FALSE(knocker->isLit());
    EXPECT_EQ(markerState(*knocker), MarkerProgram::stateOff);
    drain(*knocker);
    EXPECT_TRUE(knocker->getLightQueue().empty());
    EXPECT_EQ(knocker->getLightPhase(), 0);
}

TEST_F(KnockerTest, AbilityTypesDecideLightsAndButtonStates)
{
    // Type 1 lights once and never queues off.
    Knocker* once = makeKnocker(1);
    // An off request is ignored by this type even while the queue is empty.
    once->queueLight(false);
    EXPECT_TRUE(once->getLightQueue().empty());
    once->knock();
    // The button state flips at the knock itself, while the light changes only once the queue has
    // been played, hence the drain before isLit is checked.
    EXPECT_TRUE(knockerManager().getButtonState(1));
    drain(*once);
    EXPECT_TRUE(once->isLit());
    // A lit type-1 knocker still toggles its state bit, but shows nothing more.
    once->knock();
    EXPECT_TRUE(once->getLightQueue().empty());
    EXPECT_FALSE(knockerManager().getButtonState(1));

    // Types 2 to 9 start lit and toggle their button state.
    Knocker* button = makeKnocker(4);
    // The marker is already on before any updateVisuals call, so the starting light does not pass
    // through the queue.
    EXPECT_EQ(markerState(*button), MarkerProgram::stateOn);
    EXPECT_TRUE(knockerManager().getButtonState(4));
    button->knock();
    EXPECT_FALSE(knockerManager().getButtonState(4));
    // The one waiting state is the change of light that the knock asked for.
    EXPECT_EQ(button->getLightQueue().size(), 1u);
    EXPECT_EQ(markerState(*makeKnocker(0)), MarkerProgram::stateOff);
}

TEST_F(KnockerTest, PressButtonChangesTheColourWithinItsRange)
{
    struct Case
    {
        int type;
        Ogre::ColourValue start;
        Ogre::ColourValue expected;
        const char* text;
    };
    const Ogre::ColourValue grey(0.5f, 0.5f, 0.5f, 1.0f);
    // The colour's text shows on the HUD's upper prompter.
    (*hud)->createPrompter("Latin", "Glow", HudManager::upperNode, Ogre::Vector3(0.0f, 2.0f, 7.0f), 0.4f, grey);
    // Each press is checked through this prompter's text, so it must exist before the loop reads
    // it.
    ASSERT_NE((*hud)->getUpperPrompter(), nullptr);
    // One press moves one channel by 0.05: type 4 raises red and 5 lowers it, 6 raises green and 7
    // lowers it, 9 lowers blue. The last two rows sit at the ends of the range: red at 1.0 stays
    // there, and green at 0.02 stops at 0 instead of going to -0.03.
    const Case cases[] = {{4, grey, Ogre::ColourValue(0.55f, 0.5f, 0.5f, 1.0f), "R:0.55 G:0.50 B:0.50"},
                          {5, grey, Ogre::ColourValue(0.45f, 0.5f, 0.5f, 1.0f), "R:0.45 G:0.50 B:0.50"},
                          {6, grey, Ogre::ColourValue(0.5f, 0.55f, 0.5f, 1.0f), "R:0.50 G:0.55 B:0.50"},
                          {9, grey, Ogre::ColourValue(0.5f, 0.5f, 0.45f, 1.0f), "R:0.50 G:0.50 B:0.45"},
                          {4, Ogre::ColourValue(1.0f, 0.0f, 0.0f, 1.0f), Ogre::ColourValue(1.0f, 0.0f, 0.0f, 1.0f), "R:1.00 G:0.00 B:0.00"},
                          {7, Ogre::ColourValue(1.0f, 0.02f, 0.0f, 1.0f), Ogre::ColourValue(1.0f, 0.0f, 0.0f, 1.0f), "R:1.00 G:0.00 B:0.00"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        (*session)->primeColour = c.start;
        EXPECT_TRUE(knockerManager().pressButton(c.type));
        const Ogre::ColourValue colour = (*session)->getPlayerColour();
        // Steps of 0.05 have no exact float value, so the channels are compared with a tolerance;
        // the text is exact because it is rounded to two decimals.
        EXPECT_NEAR(colour.r, c.expected.r, 1e-5f);
        EXPECT_NEAR(colour.g, c.expected.g, 1e-5f);
        EXPECT_NEAR(colour.b, c.expected.b, 1e-5f);
        EXPECT_EQ((*hud)->getUpperPrompter()->getShownText().asUTF8(), c.text);
    }
    (*session)->primeColour = grey;
    // The types below the colour buttons are accepted but must leave the colour alone, as the
    // comparison after the rejected types 10 and 11 confirms.
    for (int type = 0; type <= 3; ++type)
        EXPECT_TRUE(knockerManager().pressButton(type));
    EXPECT_FALSE(knockerManager().pressButton(10));
    EXPECT_FALSE(knockerManager().pressButton(11));
    EXPECT_EQ((*session)->primeColour, grey);
}

// Mended: the sound button only said what it would switch; knocking it now switches the effects
// off and on again.
TEST_F(KnockerTest, TheSoundButtonSwitchesTheEffectsOffAndOn)
{
    // A path that does not exist keeps stored settings from deciding the switch's starting value.
    SoundManager::setSettingsPath("no-such-folder//Sound.xml");
    // The loopback engine renders into memory, so the test can examine the sound without an audio
    // device.
    Audio::SoundEngine* engine = Audio::createLoopbackSoundEngine(44100);
    ASSERT_TRUE(engine);
    auto sound = std::make_unique<SoundManager>(engine);
    // The knocker manager is given no sound manager by the test, so the instance has to be
    // registered for the button to reach it.
    Singleton<SoundManager>::instance = sound.get();
    ASSERT_FLOAT_EQ(sound->getSoundSwitch(), 1.0f);

    // A knock on a sound button flips its state and presses it (no level ships one: the
    // manager is knocked as the knocker would).
    const auto knock = [this] {
        // The state is flipped before the press. From its first setting, true, one knock leaves
        // the state false and the switch at 0, and the next brings both back.
        knockerManager().toggleButtonState(3);
        return knockerManager().pressButton(3);
    };
    ASSERT_TRUE(knockerManager().getButtonState(3));
    EXPECT_TRUE(knock());
    EXPECT_FALSE(knockerManager().getButtonState(3));
    EXPECT_FLOAT_EQ(sound->getSoundSwitch(), 0.0f);
    EXPECT_TRUE(knock());
    EXPECT_FLOAT_EQ(sound->getSoundSwitch(), 1.0f);
    // A cleared manager takes its buttons' first settings again.
    knock();
    // Silence is confirmed first, so the 1.0 that follows can only come from clear.
    ASSERT_FLOAT_EQ(sound->getSoundSwitch(), 0.0f);
    knockerManager().clear();
    EXPECT_FLOAT_EQ(sound->getSoundSwitch(), 1.0f);

    // The silence ends with its level (the level's objects recycled) and with its play state (the
    // manager destroyed): an effect played afterwards is heard. What the engine renders is
    // listened to, not only the stored switch.
    const auto energy = [&] {
        // Each call renders a fifth of a second, 44100 / 5 = 8820 frames, and moves the engine on
        // by that much. The samples are squared so that positive and negative ones cannot cancel
        // out; a sum of 0 means complete silence.
        std::vector<float> samples;
        EXPECT_TRUE(Audio::renderLoopback(engine, 44100 / 5, samples));
        double sum = 0.0;
        for (float sample : samples)
            sum += sample * sample;
        return sum;
    };
    // Up to 100 chunks, 20 seconds of sound, are rendered until one is silent. Without this the
    // tail of an earlier effect could be taken for the new one.
    const auto heard = [&] {
        // The effects played before end first.
        for (int chunk = 0; chunk < 100 && energy() > 0.0; ++chunk)
        {
        }
        sound->playEffect(99, Ogre::Vector3(-50, 0, 0), 1.0f, 0.0f);
        return energy() > 0.0;
    };
    knock();
    EXPECT_FALSE(heard());
    knockerManager().recycleAll();
    // Recycling restores the button state together with the sound, so the two do not drift apart.
    EXPECT_TRUE(knockerManager().getButtonState(3));
    EXPECT_TRUE(heard());
    {
        // A second manager with its own button states lives only in this block. It silences the
        // effects, and its destruction at the closing brace must bring the switch back to 1.
        auto ending = std::make_unique<KnockerManager>();
        ending->toggleButtonState(3);
        ending->pressButton(3);
        EXPECT_FALSE(heard());
    }
    EXPECT_FLOAT_EQ(sound->getSoundSwitch(), 1.0f);
    EXPECT_TRUE(heard());

    // The registered pointer is cleared before its object is destroyed, so that nothing can reach
    // a dead sound manager through it.
    Singleton<SoundManager>::instance = nullptr;
    sound.reset();
    // The settings path is static and would otherwise carry over into later tests.
    SoundManager::restoreDefaultSources();
}

TEST_F(KnockerTest, TypesOutsideTheButtonsChangeNothing)
{
    // These are the nearest values on either side of the valid types 0 to 9.
    for (int type : {-1, 10})
    {
        SCOPED_TRACE(type);
        const std::string path = "KnockerOutOfRange.xml";
        Knocker original(nullptr, "..//XML//Knockers//Knocker0.xml", nullptr, nullptr);
        // The template writer's file with the ability type replaced.
        original.saveTemplate(path);
        XmlDocument document;
        XmlElement* root = XmlFile::loadRoot(&document, path, "KNOCKER");
        ASSERT_NE(root, nullptr);
        // The file stores three times the ability type, so -3 and 30 are written here and read
        // back as -1 and 10.
        root->firstChildElement("KnockerData")->setIntAttribute("AbilityType", type * 3);
        ASSERT_TRUE(XmlFile::save(document, path));
        Knocker knocker(nullptr, path, nullptr, nullptr);
        EXPECT_EQ(knocker.getAbilityType(), type);
        // All ten states are noted before the knock, because an index out of range might flip a
        // neighbour and not only fail to flip its own.
        std::bitset<10> before;
        for (int bit = 0; bit < 10; ++bit)
            before[static_cast<size_t>(bit)] = knockerManager().getButtonState(bit);
        knocker.knock();
        EXPECT_TRUE(knocker.getLightQueue().empty());
        for (int bit = 0; bit < 10; ++bit)
            EXPECT_EQ(knockerManager().getButtonState(bit), before[static_cast<size_t>(bit)]);
        std::remove(path.c_str());
    }
}

namespace
{
// Gives each test one door and a puzzle of three type-0 knockers, to be knocked in the order in
// which they were added.
class PuzzleTest : public KnockerTest
{
protected:
    void SetUp() override
    {
        KnockerTest::SetUp();
        door = std::make_unique<Totem>(nullptr, "..//XML//Totems//Totem113.xml", nullptr, nullptr);
        ASSERT_TRUE(door->isBuilt());
        KnockerPuzzleSettings settings;
        // The item and enemy numbers below all differ, so a check that reads the wrong setting
        // cannot pass by chance.
        settings.firstIterations = 1;
        settings.secondIterations = 1;
        settings.itemType = 3;
        settings.itemNumber = 2;
        settings.enemyType = 5;
        settings.enemyNumber = 4;
        for (int index = 0; index < 3; ++index)
        {
            buttons[index] = makeKnocker(0, 3.0f * static_cast<float>(index));
            // The door identifies the puzzle: the first call creates it and the next two add their
            // knockers to the same one.
            knockerManager().addPuzzle(door.get(), buttons[index], settings);
        }
        puzzle = knockerManager().findPuzzle(door.get());
    }
    void TearDown() override
    {
        // The puzzle refers to the door, so the manager forgets it before the door is destroyed.
        knockerManager().clear();
        door.reset();
        KnockerTest::TearDown();
    }
    // Goes straight to the manager and so skips the knocker's own conditions, a human shooter and
    // an empty light queue. Knocks can therefore follow each other without time passing.
    void knock(std::initializer_list<int> order)
    {
        for (int index : order)
            knockerManager().knock(buttons[index], door.get());
    }

    std::unique_ptr<Totem> door;
    Knocker* buttons[3] = {};
    KnockerPuzzle* puzzle = nullptr;
};
}

TEST_F(PuzzleTest, SequencesSwitchOnlyInTheRightOrder)
{
    ASSERT_NE(puzzle, nullptr);
    ASSERT_EQ(puzzle->knockers.size(), 3u);
    EXPECT_EQ(buttons[1]->getPuzzle(), puzzle);

    // The second knocker first: the puzzle fails and says so on the HUD (its log line).
    CapturedLog log;
    knock({1});
    // A wrong knock throws away the progress made, so the next attempt has to begin with knocker 0
    // again.
    EXPECT_TRUE(puzzle->knocked.empty());
    EXPECT_EQ(log.count("HUD: showWarning("), 1);
    // The same knocker twice counts once.
    knock({0, 0});
    EXPECT_EQ(puzzle->knocked.size(), 1u);
    // Knocker 0 is already counted, so these two complete the sequence. The list is then emptied,
    // ready for the sequence that switches the puzzle back.
    knock({1, 2});
    EXPECT_EQ(puzzle->state, 1);
    EXPECT_TRUE(puzzle->knocked.empty());
    EXPECT_TRUE(door->anyLinkHasCount());
    ASSERT_EQ(drops.items.size(), 2u);
    EXPECT_EQ(drops.items[0].kind, 3);
    EXPECT_EQ((*population)->lastCount, 4);
}

TEST_F(PuzzleTest, SolvedUnsolvedAndSolvedAgainRewardsOnce)
{
    // Each round flips the state: 1, 0, then 1 again. Only the rounds that end in 1 count as
    // solved, which makes two, and only the first of them pays: two items and one enemy request,
    // not double.
    for (int round = 0; round < 3; ++round)
        knock({0, 1, 2});
    EXPECT_EQ(puzzle->state, 1);
    EXPECT_EQ(puzzle->solveCount, 2);
    EXPECT_EQ(drops.items.size(), 2u);
    EXPECT_EQ((*population)->requestCount, 1);
}

TEST_F(PuzzleTest, AHumanShotAdvancesThePuzzleAndClearForgetsIt)
{
    // This knock takes the whole way from a shot, through the knocker, to the puzzle of its door.
    buttons[0]->applyHit(humanShooter.get(), 10.0f, nullptr, nullptr, 0);
    EXPECT_EQ(puzzle->knocked.size(), 1u);
    // State 5 starts on, so switching it off gives clear something to restore.
    knockerManager().toggleButtonState(5);
    // The puzzle and knocker pointers of the fixture must not be used after this. TearDown calls
    // clear again, so clearing an empty manager has to work.
    knockerManager().clear();
    EXPECT_TRUE(knockerManager().getPuzzles().empty());
    EXPECT_TRUE(knockerManager().getPool().getActive().empty());
    // The first settings are off for types 0 and 1 and on for 2 to 9.
    for (int bit = 0; bit < 10; ++bit)
        EXPECT_EQ(knockerManager().getButtonState(bit), bit >= 2);
}

namespace
{
// A door that records the link movements its puzzle gives it.
class RecordingDoor : public Totem
{
public:
    RecordingDoor() : Totem(nullptr, "..//XML//Totems//Totem113.xml", nullptr, nullptr) {}
    void setLinkMovementIterations(int link, int movement, int iterations) override
    {
        given.push_back({link, movement, iterations});
        // The call is passed on after it is noted, so the door still behaves like an ordinary
        // totem.
        Totem::setLinkMovementIterations(link, movement, iterations);
    }
    std::vector<std::array<int, 3>> given;
};
}

TEST_F(KnockerTest, ButtonsBlockMakesOnePuzzleAndItsReferenceLinkTakesTheSideItLeaves)
{
    XmlDocument document;
    document.parse("<BUTTONS Number=\"2\" ReferenceLinkIndex=\"0\" FirstMovementIndex=\"1\" SecondMovementIndex=\"2\" "
                   "FirstIterationsNumber=\"3\" SecondIterationsNumber=\"4\" PuzzleSolved=\"0\">"
                   "<ItemsData ItemType=\"3\" Number=\"2\" />"
                   "<ButtonData ButtonType=\"0\" StartOn=\"0\" GlobalPositionX=\"1\" />"
                   "<ButtonData ButtonType=\"0\" StartOn=\"1\" GlobalPositionX=\"2\" />"
                   "<ButtonData ButtonType=\"0\" StartOn=\"0\" GlobalPositionX=\"3\" /></BUTTONS>");
    // The manager keeps a pointer to this local door, which is why the test ends with clear,
    // before the door goes out of scope.
    RecordingDoor door;
    ASSERT_TRUE(door.isBuilt());
    const Ogre::Vector3 reference(0.0f, 0.0f, 50.0f);
    knockerManager().readPuzzles(document.firstChildElement("BUTTONS"), &door, reference);
    const KnockerPuzzle* puzzle = knockerManager().findPuzzle(&door);
    ASSERT_NE(puzzle, nullptr);
    EXPECT_EQ(knockerManager().getPuzzles().size(), 1u);
    // "Number" counts the knockers read.
    ASSERT_EQ(puzzle->knockers.size(), 2u);
    Ogre::Vector3 second;
    puzzle->knockers[1]->getPosition(second);
    // Despite its name, the button's global position is added to the reference: (2, 0, 0) and (0,
    // 0, 50) give (2, 0, 50).
    EXPECT_TRUE(second.positionEquals(reference + Ogre::Vector3(2.0f, 0.0f, 0.0f), 1e-3f));
    // This is the button with StartOn set to 1; its first light waits in the queue like any other
    // change.
    EXPECT_FALSE(puzzle->knockers[1]->getLightQueue().empty());
    EXPECT_EQ(puzzle->referenceLink, 0);
    EXPECT_EQ(puzzle->itemType, 3);
    EXPECT_EQ(puzzle->itemNumber, 2);

    // Solved (leaving side 0): the second movement; unsolved (leaving side 1): the first.
    const std::array<int, 3> expected[] = {{0, 2, 4}, {0, 1, 3}};
    for (const std::array<int, 3>& movement : expected)
    {
        // Emptied for each round, so the single entry expected below belongs to this sequence
        // alone and shows that the incomplete sequence moved nothing.
        door.given.clear();
        // The loop walks a copy, so a knock that changed the puzzle's own list could not disturb
        // it.
        for (Knocker* knocker : std::vector<Knocker*>(puzzle->knockers))
            knockerManager().knock(knocker, &door);
        ASSERT_EQ(door.given.size(), 1u);
        EXPECT_EQ(door.given.front(), movement);
    }
    // Two complete sequences bring the puzzle back to the side on which it started.
    EXPECT_EQ(puzzle->state, 0);
    knockerManager().clear();
}

// Totems and dungeons on the shared window: glyph numerals, restart and souls, channelled hits
// and destruction, extras and keys, the file round trip, the dungeon reader's clamps, patterns,
// rebuilding and the key count.

#include "Internal/Game/World/DungeonTestSupport.h"

#include "Game/World/Elements/GlyphNumeral.h"
#include "Game/World/Landmarks/Gate.h"
#include "Game/World/LevelStructures/Knocker.h"
#include "Game/World/LevelStructures/Totem.h"
#include "GameEngine/Managers/HighlightAnimator.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlFile.h"
#include "GameEngine/Physics/Component.h"
#include "GameEngine/Scene/MarkerProgram.h"
#include "GameEngine/Scene/Prompter.h"
#include "GameEngine/Scene/SubEntitySet.h"
#include "Internal/GameEngine/Support/CapturedLog.h"

#include <OgreMaterialManager.h>
#include <OgrePass.h>

#include <cstdio>
#include <fstream>

TEST(GlyphNumeralTest, CountsAsGlyphs)
{
    // The signs stand for 36, 144, 576 and 2304, four times the one before, and the rest below 36
    // is written in digits as nines and a remainder. So 80 is 36 + 36 + 8, two colons and then 8
    // on a new line, and 10 is 9 + 1, written 91. Negative numbers stay plain decimals.
    const std::pair<int, const char*> cases[] = {{0, "0"},       {7, "7"},        {9, "9"},         {10, "91"},
                                                 {36, ":"},      {37, ":\n1"},    {80, "::\n8"},    {145, ";\n1"},
                                                 {2305, "=\n1"}, {2304 + 576, "=\n<"}, {-5, "-5"}};
    for (const auto& c : cases)
        EXPECT_EQ(toGlyphNumeral(c.first), c.second) << c.first;
}

namespace
{
// Gives the caller a totem that no pool knows, so it dies with the returned pointer. The file is
// not checked here; a test that depends on it asserts isBuilt or a value read from it.
std::unique_ptr<Totem> loadTotem(int type)
{
    auto totem =
        std::make_unique<Totem>(nullptr, "..//XML//Totems//Totem" + std::to_string(type) + ".xml", nullptr, nullptr);
    // As the pool does when a totem enters play: its vital layers come up.
    totem->refresh();
    return totem;
}
}

TEST_F(DungeonTest, TotemRestartStartsMarkersAndShowsSouls)
{
    auto souls = loadTotem(111);
    ASSERT_TRUE(souls->isBuilt());
    EXPECT_EQ(souls->getSoulsRemaining(), 40);
    ASSERT_NE(souls->getPrompter(), nullptr);
    // 40 is 36 + 4, so the prompter shows a colon with 4 on the line below.
    EXPECT_EQ(souls->getPrompter()->getShownText().asUTF8(), toGlyphNumeral(40));
    EXPECT_EQ(souls->getMainHull()->getMarkers().front()->getKind(), 1);

    // No souls block: no souls and nothing shown.
    auto plain = loadTotem(100);
    EXPECT_EQ(plain->getSoulsCost(), 0);
    EXPECT_EQ(plain->getPrompter(), nullptr);
}

TEST_F(DungeonTest, TheLastSoulDestroysLaterAndKeepsTheExtraSafe)
{
    auto souls = loadTotem(111);
    souls->setGuardedExtra(4);
    const Ogre::ColourValue paid(0.2f, 0.9f, 0.4f, 1.0f);
    // 39 of the 40 souls are paid, which leaves one and must not start the countdown yet.
    for (int soul = 0; soul < 39; ++soul)
        souls->consumeSoul(paid);
    EXPECT_EQ(souls->getPrompter()->getShownText().asUTF8(), "1");
    EXPECT_EQ(souls->getExpiryTime(), 0u);
    souls->consumeSoul(paid);
    EXPECT_EQ(souls->getSoulsRemaining(), 0);
    EXPECT_EQ(souls->getPrompter()->getShownText().asUTF8(), "0");
    // The last soul does not destroy the totem at once but sets an expiry 20 s ahead on the game
    // clock.
    EXPECT_EQ(souls->getExpiryTime(), clock->gameMs + 20000u);
    EXPECT_EQ((*backups)->freeBackupSelections, 1);
    // A payment at zero must neither take the count below zero nor ask for the backup selection a
    // second time.
    souls->consumeSoul(paid);
    EXPECT_EQ(souls->getSoulsRemaining(), 0);
    EXPECT_EQ((*backups)->freeBackupSelections, 1);
}

TEST_F(DungeonTest, DestroyAfterRowsAndChannelledHits)
{
    // One call of destroyAfter on a fresh totem and the state expected right after it.
    struct Case
    {
        int type;
        float seconds;
        bool destroyedNow;
        // Milliseconds from now; 0 stands for no expiry at all, not for one that is due now.
        uint32_t expiry;
    };
    // Type 100 follows the seconds it is given: 0 destroys it in the call, 3.0 gives 3000 ms. The
    // channelling type 102 takes 20000 ms whatever it is given, even 0.
    const Case cases[] = {{100, 0.0f, true, 0}, {100, 3.0f, false, 3000}, {102, 0.0f, false, 20000},
                          {102, 5.0f, false, 20000}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.type) + " after " + std::to_string(c.seconds));
        auto totem = loadTotem(c.type);
        totem->destroyAfter(c.seconds);
        EXPECT_EQ(totem->isDestroyed(), c.destroyedNow);
        // The clock is added only for rows with an expiry, since an unset one reads as plain 0 and
        // not as the current time.
        EXPECT_EQ(totem->getExpiryTime(), c.expiry ? clock->gameMs + c.expiry : 0u);
    }
    // Without vital hulls a stone takes nothing; a channelling stone passes hits to its core.
    auto plain = loadTotem(100);
    EXPECT_EQ(plain->applyHit(humanShooter.get(), 50.0f, nullptr, nullptr, 0), 0.0f);
    auto channel = loadTotem(102);
    EXPECT_GT(channel->applyHit(humanShooter.get(), 50.0f, nullptr, nullptr, 0), 0.0f);
    // Hull 1 is the core here, so its life shows where the hit went; the main hull keeps its own
    // life for the tint checks below.
    EXPECT_LT(channel->getHull(1)->getLife(), channel->getHull(1)->getMaximumLife());

    // A channelled hit of mode 1 tints by the share of main-hull life lost: none at full life,
    // and none either when the main hull has no maximum life (not a full tint).
    HeldSingleton<HighlightAnimator> highlights;
    // Sets the main hull's maximum life, strikes once in mode 1 and returns the value of the
    // newest effect. A missing effect, or one of another kind, gives -1, so it cannot pass for a
    // tint of 0. The changed maximum stays in place after the call.
    const auto tint = [&](float maximumLife) {
        channel->getMainHull()->setMaximumLife(maximumLife);
        channel->applyHit(humanShooter.get(), 1.0f, nullptr, nullptr, 1);
        const std::vector<ElementEffect>& effects = highlights->getElementEffects();
        return effects.empty() || effects.back().kind != HighlightEffect::ColourSet ? -1.0f : effects.back().value;
    };
    // Read before the lambda overwrites it; the assertion that follows makes sure the first case
    // really has a life share to work out.
    const float full = channel->getMainHull()->getMaximumLife();
    ASSERT_GT(full, 0.0f);
    EXPECT_FLOAT_EQ(tint(full), 0.0f);
    // With a maximum of 0 there is no share to divide by, and the tint still has to come out as 0.
    EXPECT_FLOAT_EQ(tint(0.0f), 0.0f);
}

TEST_F(DungeonTest, ExtrasDropAtTheCentreAndKeysDropWithTheirTarget)
{
    auto guardian = loadTotem(10);
    guardian->setGuardedExtra(5);
    // An update while the guardian lives must not give the extra away.
    guardian->updateVisuals();
    EXPECT_TRUE(drops.items.empty());
    guardian->getMainHull()->setLife(0.0f);
    // Two updates after death, one drop: the second must find the extra already handed out.
    guardian->updateVisuals();
    guardian->updateVisuals();
    ASSERT_EQ(drops.items.size(), 1u);
    EXPECT_EQ(drops.items[0].kind, 3);
    EXPECT_EQ(drops.items[0].index, 5);
    EXPECT_TRUE(drops.items[0].position.positionEquals(guardian->getCentre()));
    // Without this the position check above would also hold for a drop left at the origin.
    EXPECT_FALSE(guardian->getCentre().positionEquals(Ogre::Vector3::ZERO));

    auto vault = loadTotem(112);
    auto key = loadTotem(110);
    drops.createdItem = humanShooter.get();
    // Ties the key to the vault under record 2; both values must come back with the drop when the
    // key is destroyed.
    key->setKey(vault.get(), 2);
    key->destroy(true);
    // The guardian's drop is still in the list, so the key's is the second entry.
    ASSERT_EQ(drops.items.size(), 2u);
    EXPECT_EQ(drops.items[1].kind, 13);
    EXPECT_EQ(drops.keyTarget, vault.get());
    EXPECT_EQ(drops.keyRecord, 2);
}

TEST_F(DungeonTest, TemplateRoundTripKeepsTheTotemData)
{
    const std::string path = "TotemRoundTrip.xml";
    {
        // The scope ends the totem's life before the file is changed, so the later values can come
        // only from the file.
        auto souls = loadTotem(111);
        souls->saveTemplate(path);
    }
    {
        // The written file with an activation distance below the totem's size and kind 3.
        XmlDocument document;
        XmlElement* root = XmlFile::loadRoot(&document, path, "TOTEM");
        ASSERT_NE(root, nullptr);
        XmlElement* block = XmlFile::addElement(root, "AutoDestruction");
        // 0.01 is smaller than the totem, so reading has to raise the distance to the largest
        // scale. The check below compares squares, because the totem gives its distance squared.
        block->setFloatAttribute("Distance", 0.01f);
        block->setIntAttribute("SpawnerType", 3);
        XmlFile::addElement(root, "DamageChanneling");
        ASSERT_TRUE(XmlFile::save(document, path));
    }
    Totem read(nullptr, path, nullptr, nullptr);
    EXPECT_EQ(read.getSoulsCost(), 40);
    EXPECT_TRUE(read.channelsDamage());
    // The 3 written above is not taken over as a spawner kind; it reads back as -1.
    EXPECT_EQ(read.getSpawnerKind(), -1);
    EXPECT_FLOAT_EQ(read.getActivationDistanceSquared(), read.getLargestScale() * read.getLargestScale());
    // Saves over the same file, so the second totem reads what the first one wrote. The distance
    // was raised before saving and must come through unchanged.
    read.saveTemplate(path);
    Totem again(nullptr, path, nullptr, nullptr);
    EXPECT_EQ(again.getSoulsCost(), 40);
    EXPECT_TRUE(again.channelsDamage());
    EXPECT_FLOAT_EQ(again.getActivationDistanceSquared(), read.getActivationDistanceSquared());
    std::remove(path.c_str());
}

namespace
{
// Adds reading from a text to the dungeon fixture; the tests call read and then buildDungeon.
class DungeonBuildTest : public DungeonTest
{
protected:
    // Parses the text and passes its DUNGEONS element on with the origin (0, 0, 100), so a dungeon
    // at position 0 starts at z = 100. The text must have DUNGEONS as its outermost element.
    void read(const std::string& dungeons)
    {
        document = std::make_unique<XmlDocument>();
        document->parse(dungeons.c_str());
        totemManager().readDungeons(document->firstChildElement("DUNGEONS"), Ogre::Vector3(0.0f, 0.0f, 100.0f));
    }
    // Describes one dungeon with a step of 2. The forward type can be swapped for one that builds
    // no stone, and the enemy entry can be left out.
    static std::string block(const std::string& pattern, const std::string& forward = "102", bool enemies = true)
    {
        const std::string enemyEntry = enemies ? "<EnemiesData FileName=\"Nope.xml\" Number=\"3\" />" : "";
        return "<DUNGEONS StepDistance=\"2\" ActivationDistance=\"3\" TotemTypeSingle=\"100\" "
               "TotemTypeForwardEntrance=\"101\" TotemTypeForward=\"" + forward + "\" TotemTypeForwardUp=\"103\" "
               "TotemTypeForwardLeftAndRight=\"104\" TotemTypeForwardEnd=\"105\" Number=\"1\"><DUNGEON><DungeonData Pattern=\"" + pattern +
               "\" PositionX=\"0\" PositionY=\"0\" PositionZ=\"0\" />" +
               enemyEntry + "</DUNGEON></DUNGEONS>";
    }
    // Kept in the fixture so that the parsed tree outlives the read call; the next read replaces
    // it.
    std::unique_ptr<XmlDocument> document;
};
}

TEST_F(DungeonBuildTest, ReaderClampsDistancesAndTypes)
{
    // Values outside the range move to its nearest end: -3 and -1 become 0, type 200 becomes 132
    // and type -5 becomes -1, while 7 stays. Number is 2, so the third DUNGEON element is left
    // out.
    read("<DUNGEONS StepDistance=\"-3\" ActivationDistance=\"-1\" TotemTypeForward=\"200\" TotemTypeSingle=\"-5\" "
         "TotemTypeForwardEnd=\"7\" Number=\"2\"><DUNGEON /><DUNGEON /><DUNGEON /></DUNGEONS>");
    EXPECT_EQ(totemManager().getStepDistance(), 0.0f);
    EXPECT_EQ(totemManager().getActivationDistance(), 0.0f);
    EXPECT_EQ(totemManager().getStoneType(TotemManager::Forward), 132);
    EXPECT_EQ(totemManager().getStoneType(TotemManager::Single), -1);
    EXPECT_EQ(totemManager().getStoneType(TotemManager::ForwardEnd), 7);
    EXPECT_EQ(totemManager().getDungeons().size(), 2u);
    // 132 is the top of the clamp but names no totem, so the type is accepted on reading and
    // yields null on creation.
    EXPECT_EQ(totemManager().createTotem(132, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY), nullptr);
    // A null element puts the defaults back: a step of 1, unlike the 0 from clamping, and -1 for
    // the stone types.
    totemManager().readDungeons(nullptr, Ogre::Vector3::ZERO);
    EXPECT_EQ(totemManager().getStepDistance(), 1.0f);
    EXPECT_EQ(totemManager().getStoneType(TotemManager::ForwardEnd), -1);
}

TEST_F(DungeonBuildTest, PatternsBuildStonesOneStepApart)
{
    read(block("o"));
    totemManager().buildDungeon(0);
    ASSERT_EQ(totemManager().getDungeonTotems().size(), 1u);
    ASSERT_EQ(knockerManager().getPuzzles().size(), 1u);
    const KnockerPuzzle& puzzle = *knockerManager().getPuzzles().front();
    EXPECT_EQ(puzzle.element, totemManager().getLastTotem());
    // The unit file is not in the table: the entry stands with type -1 and its count.
    EXPECT_EQ(puzzle.enemyType, -1);
    EXPECT_EQ(puzzle.enemyNumber, 3);
    Ogre::Vector3 knockerPosition;
    puzzle.knockers.front()->getPosition(knockerPosition);
    // The stone stands at (0, 0, 100), so its knocker is offset by 0.7 in x and by -1.3 in z.
    EXPECT_TRUE(knockerPosition.positionEquals(Ogre::Vector3(0.7f, 0.0f, 98.7f), 1e-3f));

    // Without an enemy entry the single stone's puzzle raises none.
    read(block("o", "102", false));
    // Building again replaces the first dungeon, so there is still one puzzle and not two.
    totemManager().buildDungeon(0);
    ASSERT_EQ(knockerManager().getPuzzles().size(), 1u);
    EXPECT_EQ(knockerManager().getPuzzles().front()->enemyType, -1);
    EXPECT_EQ(knockerManager().getPuzzles().front()->enemyNumber, 0);

    // One stone for each character, four in all.
    read(block("o==]"));
    totemManager().buildDungeon(0);
    const std::vector<Totem*>& stones = totemManager().getDungeonTotems();
    ASSERT_EQ(stones.size(), 4u);
    for (size_t s = 0; s < stones.size(); ++s)
    {
        Ogre::Vector3 position;
        stones[s]->getPosition(position);
        // Stone s stands s steps of 2 beyond the origin, which puts the four at z = 100, 102, 104
        // and 106.
        EXPECT_TRUE(position.positionEquals(Ogre::Vector3(0.0f, 0.0f, 100.0f + 2.0f * static_cast<float>(s)), 1e-3f));
    }
    // The single stone has its knocker; the end stone is the boss nest.
    EXPECT_EQ(knockerManager().getPuzzles().size(), 1u);
    ASSERT_FALSE(drops.spawners.empty());
    EXPECT_EQ(drops.spawners.back().kind, 1);
    EXPECT_EQ((*gates)->gateRequests, 0);
}

TEST_F(DungeonBuildTest, UnbuiltStonesLeaveGapsAndASecondBuildDestroysTheFirst)
{
    // Forward type 200 is clamped to 132, which builds nothing, so the middle character gives no
    // stone.
    read(block("{=]", "200"));
    totemManager().buildDungeon(0);
    // A copy, because the next build changes the manager's list and the old stones are still asked
    // for their state afterwards.
    const std::vector<Totem*> first = totemManager().getDungeonTotems();
    ASSERT_EQ(first.size(), 2u);
    Ogre::Vector3 end;
    first[1]->getPosition(end);
    // The missing stone still takes up its step: the end is the third character, at 100 + 2 * 2 =
    // 104.
    EXPECT_TRUE(end.positionEquals(Ogre::Vector3(0.0f, 0.0f, 104.0f), 1e-3f));
    EXPECT_EQ(knockerManager().getPuzzles().size(), 1u);

    // Makes the current level a secondary one reached from area 2; the exit gate below has to lead
    // back to that area.
    Level secondaryLevel;
    secondaryLevel.secondary = true;
    (*areas)->areas = {Area(Ogre::ColourValue::White, false, "", {secondaryLevel})};
    (*areas)->currentArea = 0;
    (*areas)->previousArea = 2;
    (*areas)->previousLevel = 0;
    read(block("{c]"));
    totemManager().buildDungeon(0);
    for (Totem* stone : first)
        EXPECT_TRUE(stone->isDestroyed());
    EXPECT_EQ(totemManager().getDungeonTotems().size(), 3u);
    EXPECT_EQ(knockerManager().getPuzzles().size(), 1u);
    // The count alone would also be 1 if the old puzzle had stayed, so the stone it belongs to is
    // checked too.
    EXPECT_NE(knockerManager().getPuzzles().front()->element, first[0]);
    EXPECT_EQ((*gates)->gateRequests, 1);
    EXPECT_EQ((*gates)->lastType, 3);
    // The way back out of the dungeon is sealed until the boss is beaten.
    const Gate* exit = (*gates)->findExitGate();
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->areaIndex, 2);
    EXPECT_TRUE(exit->hasSeal);
    EXPECT_TRUE(exit->sealed);
    // Past the end of the list: the old stones go and nothing is built.
    totemManager().buildDungeon(1);
    EXPECT_TRUE(totemManager().getDungeonTotems().empty());
}

// A stone type without a template is said against the goals file that names it, though the
// dungeon is built long after the file was read.
TEST_F(DungeonBuildTest, AStoneTypeWithoutATemplateIsSaidAgainstTheGoalsFile)
{
    const std::string path = "DungeonWithoutTemplate.xml";
    // The stream is a temporary, so the file is written and closed before it is loaded. Type 0
    // lies inside the clamped range and is kept on reading; it fails when the stone is created.
    std::ofstream(path) << "<MISSIONS>" << block("{=]", "0") << "</MISSIONS>";
    document = std::make_unique<XmlDocument>();
    // Loaded from a file and not through read(), because a parsed text has no path for the message
    // to name.
    XmlElement* root = XmlFile::loadRoot(document.get(), path, "MISSIONS");
    ASSERT_NE(root, nullptr);
    totemManager().readDungeons(root->firstChildElement("DUNGEONS"), Ogre::Vector3(0.0f, 0.0f, 100.0f));
    // Starts capturing after the reading, so the message counted below comes from the build.
    CapturedLog log;
    totemManager().buildDungeon(0);
    EXPECT_EQ(totemManager().getDungeonTotems().size(), 2u);
    EXPECT_EQ(log.count("File \"" + path + "\": Element file \"..//XML//Totems//Totem0.xml\" cannot be read"), 1)
        << log.text();
    std::remove(path.c_str());
}

TEST_F(DungeonBuildTest, KeysCountDownAndTheLastOpensTheBarrier)
{
    // The vault is made outside the pool, so it is not among the active totems counted below.
    auto vault = loadTotem(112);
    document = std::make_unique<XmlDocument>();
    document->parse("<EXTRAS Number=\"2\">"
                    "<Extra ExtraID=\"1\" LocalPositionX=\"1\" LocalPositionY=\"0\" LocalPositionZ=\"0\">"
                    "<Keys Number=\"3\"><KeyData TotemType=\"110\" GlobalPositionX=\"5\" />"
                    "<KeyData TotemType=\"110\" GlobalPositionX=\"10\" /><KeyData TotemType=\"110\" GlobalPositionX=\"15\" />"
                    "</Keys></Extra>"
                    "<Extra ExtraID=\"7\"><Keys Number=\"1\"><KeyData TotemType=\"110\" /></Keys></Extra></EXTRAS>");
    // Has to be set before the extras are read, because reading is when a collected extra is
    // passed over.
    drops.collectedRecord = 7;
    totemManager().readExtras(document->firstChildElement("EXTRAS"), Ogre::Vector3(0.0f, 0.0f, 50.0f),
                              Ogre::Quaternion::IDENTITY, 2.0f, Ogre::Vector3(0.0f, 10.0f, 0.0f), vault.get());
    // The collected extra builds nothing: one guardian and three keys.
    EXPECT_EQ(totemManager().getPool().getActive().size(), 4u);
    ASSERT_EQ(totemManager().getKeyPairs().size(), 3u);
    EXPECT_EQ(totemManager().getKeyPairs().front().first->getKeyTarget(), vault.get());
    Prompter* marks = vault->getPrompter();
    ASSERT_NE(marks, nullptr);
    EXPECT_EQ(marks->getShownText().asUTF8(), "|||");

    // One mark goes with each key: three bars become two, then one, then an empty text.
    const char* expected[] = {"||", "|", ""};
    for (const char* text : expected)
    {
        // Asked before each key, so the link must still have no count after the first and the
        // second; the third gives it one.
        EXPECT_FALSE(vault->anyLinkHasCount());
        totemManager().collectKey(nullptr, vault.get());
        EXPECT_EQ(marks->getShownText().asUTF8(), text);
    }
    EXPECT_TRUE(vault->anyLinkHasCount());
    ASSERT_EQ((*goals)->events.size(), 1u);
    EXPECT_EQ((*goals)->events.front(), 2015);
    // A key beyond the last changes the text to a single blank and raises no further goal event;
    // the count of 1 at the end covers this call and the null one.
    totemManager().collectKey(nullptr, vault.get());
    EXPECT_EQ(marks->getShownText().asUTF8(), " ");
    // A key that names no element returns at once.
    totemManager().collectKey(nullptr, nullptr);
    EXPECT_EQ((*goals)->events.size(), 1u);
}

TEST_F(DungeonTest, FrameChecksVanishFarTotemsAndWakeWatchers)
{
    // Two totems of the same type: this one is near enough to be woken later, the other stands
    // 200000 units out and has to vanish in the first check.
    Totem* watcher = totemManager().createTotem(114, Ogre::Vector3(0.0f, 0.0f, 50.0f), Ogre::Quaternion::IDENTITY);
    Totem* far = totemManager().createTotem(114, Ogre::Vector3(2e5f, 0.0f, 0.0f), Ogre::Quaternion::IDENTITY);
    ASSERT_NE(watcher, nullptr);
    ASSERT_NE(far, nullptr);
    ASSERT_TRUE(watcher->hasActivationDistance());
    EXPECT_EQ(watcher->getSpawnerKind(), 2);
    advance(40);
    totemManager().updateFrame();
    EXPECT_TRUE(far->isDestroyed());
    // The watcher must stay idle here, or the wake-up further down would prove nothing.
    EXPECT_EQ(watcher->getExpiryTime(), 0u);
    EXPECT_TRUE(drops.spawners.empty());

    (*backdrop)->place(Ogre::Vector3(0.0f, 0.0f, 35.0f), Ogre::Vector3::ZERO);
    // Only 20 ms since the last check, so the new position, 15 units from the watcher, goes
    // unnoticed until the next 20 ms make up the 40.
    advance(20);
    totemManager().updateFrame();
    EXPECT_EQ(watcher->getExpiryTime(), 0u) << "checked at most every 0.04 s";
    advance(20);
    totemManager().updateFrame();
    // Waking sets an expiry 30 s ahead and asks for one spawner of the watcher's own kind.
    EXPECT_EQ(watcher->getExpiryTime(), clock->gameMs + 30000u);
    ASSERT_EQ(drops.spawners.size(), 1u);
    EXPECT_EQ(drops.spawners.front().kind, 2);
}

TEST_F(DungeonTest, FactoriesReuseRecycledStonesAndKnockersByType)
{
    Totem* souls = totemManager().createTotem(111, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
    ASSERT_NE(souls, nullptr);
    // Leaves 39 souls, so the 40 read after the reuse shows that the totem was really restarted.
    souls->consumeSoul(Ogre::ColourValue::Red);
    Knocker* knocker = knockerManager().createKnocker(0, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
    KnockerPuzzleSettings settings;
    knockerManager().addPuzzle(souls, knocker, settings);
    totemManager().recycleAll();
    knockerManager().recycleAll();
    EXPECT_TRUE(knockerManager().getPuzzles().empty());
    // The knocker is handed out again later, so it must not keep a pointer to a puzzle that has
    // been dropped.
    EXPECT_EQ(knocker->getPuzzle(), nullptr);

    // Another type builds anew; the same type hands the recycled one out, restarted.
    EXPECT_NE(totemManager().createTotem(100, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY), souls);
    // The same address shows reuse, even though the new request asks for another position.
    EXPECT_EQ(totemManager().createTotem(111, Ogre::Vector3(5.0f, 0.0f, 0.0f), Ogre::Quaternion::IDENTITY), souls);
    EXPECT_EQ(souls->getSoulsRemaining(), 40);
    EXPECT_EQ(knockerManager().createKnocker(0, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY), knocker);
    EXPECT_EQ(knockerManager().createKnocker(99, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY), nullptr);
    EXPECT_EQ(totemManager().createTotem(-1, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY), nullptr);
}

namespace
{
// Counts all materials OGRE holds, not just the dungeon's, so only the difference between two
// calls says anything.
size_t materialCount()
{
    size_t count = 0;
    Ogre::ResourceManager::ResourceMapIterator materials = Ogre::MaterialManager::getSingleton().getResourceIterator();
    for (; materials.hasMoreElements(); materials.moveNext())
        ++count;
    return count;
}
}

// Every stone and marker model clones its materials; OGRE deletes a removed material's passes
// only when a frame starts. Dungeons built and cleared between frames leave no materials and no
// more than a few waiting passes behind, and the frames that follow draw and free the rest.
TEST_F(DungeonBuildTest, BuildAndClearCyclesBetweenFramesLeaveNoMaterialsBehind)
{
    // One dungeon built and cleared without drawing a frame. A failed assertion leaves the lambda
    // but not the test. The knockers are cleared first, because their puzzles point at the totems.
    const auto cycle = [this] {
        read(block("{==c==]"));
        totemManager().buildDungeon(0);
        ASSERT_EQ(totemManager().getDungeonTotems().size(), 7u);
        knockerManager().clear();
        totemManager().clear();
    };
    // A first round before counting, so that materials which stay loaded after their first use are
    // part of the baseline.
    cycle();
    const size_t materials = materialCount();
    const unsigned int clonesBefore = SubEntitySet::cloneCounter;
    for (int round = 0; round < 8; ++round)
    {
        cycle();
        // Checked in each round, since a pile of waiting passes could grow in the middle and be
        // gone by the end.
        EXPECT_LT(Ogre::Pass::getPassGraveyard().size(), SubEntitySet::passesAwaitingFrame) << "round " << round;
    }
    EXPECT_EQ(materialCount(), materials);
    // The rounds removed many more passes than may wait: one per clone at least.
    EXPECT_GT(SubEntitySet::cloneCounter - clonesBefore, 2 * SubEntitySet::passesAwaitingFrame);

    // The render queues forget the passes freed at once: a drawn dungeon is cleared and its
    // passes freed, and the next frame draws another one.
    const auto buildAndDraw = [this] {
        // Like a cycle but left standing and drawn, so the render queues have seen its passes
        // before they are freed.
        read(block("{==c==]"));
        totemManager().buildDungeon(0);
        handOver();
        settle();
    };
    buildAndDraw();
    knockerManager().clear();
    totemManager().clear();
    // Frees the waiting passes at once, with no frame in between; the graveyard must be empty
    // before the next dungeon is drawn.
    SubEntitySet::releaseRemovedPasses();
    EXPECT_TRUE(Ogre::Pass::getPassGraveyard().empty());
    buildAndDraw();
    // In play a frame frees what the clones of a cleared dungeon left.
    knockerManager().clear();
    totemManager().clear();
    // No explicit release this time: the frames drawn here have to empty the graveyard by
    // themselves and bring the material count back to the baseline.
    handOver();
    settle();
    EXPECT_TRUE(Ogre::Pass::getPassGraveyard().empty());
    EXPECT_EQ(materialCount(), materials);
}

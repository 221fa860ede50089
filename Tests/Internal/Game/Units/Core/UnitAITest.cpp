// The AI unit: behaviour records by hull layer, units without records, damage scaled by the story
// rounds, the boss models and heartbeats, the hurt voice, souls touching by reach and who may hurt
// whom.

#include "Internal/Game/Units/UnitTestSupport.h"

#include "Game/Units/Core/UnitAgent.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlFile.h"
#include "GameEngine/Physics/Component.h"
#include "GameEngine/Scene/ModelObject.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace
{
// Builds units from the game's unit files, or from copies whose "AIUNIT" element has been
// rewritten, and checks what they answer and do. Tests reach a unit in three ways: makeAI builds
// one from a file name, units->createUnit puts one into play through the unit manager, and
// withRecords with fromPath loads one from text the test supplies. The behaviour getters read the
// record chosen by the current vital layer, so their answers change as layers drop. Session,
// clock, graphics settings and recorded goal events belong to the fixture, and the tests set them
// before the calls that depend on them.
class UnitAITest : public UnitWorldTest
{
protected:
    // The game's unit file with its "AIUNIT" element replaced by the given text.
    std::string withRecords(const std::string& name, const std::string& records)
    {
        std::ifstream in(unitFile(name));
        std::stringstream text;
        text << in.rdbuf();
        std::string file = text.str();
        const size_t from = file.find("<AIUNIT");
        const size_t to = file.find("</AIUNIT>");
        // The 9 is the length of "</AIUNIT>", so the closing tag goes with the element. If either
        // tag is not found, the file is written out unchanged.
        if (from != std::string::npos && to != std::string::npos)
            file.replace(from, to + 9 - from, records);
        return write(name, file);
    }
    // Takes a full path, so a file the test has just written can be loaded as a unit of any type.
    std::unique_ptr<UnitAI> fromPath(const std::string& path, int type)
    {
        const Ogre::Vector3 position = Ogre::Vector3::ZERO;
        const Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
        return std::make_unique<UnitAI>(adversary, path, &position, &orientation, type);
    }
};

TEST_F(UnitAITest, TheRecordInForceFollowsTheHullLayer)
{
    struct Case
    {
        int count, layer, index;
    };
    // With three records, layer 7 is held at index 2 and layer -1 at index 0. With one record,
    // layer 3 still answers 0, and with none the index is -1.
    for (const Case& c : {Case{0, 0, -1}, Case{1, 0, 0}, Case{1, 3, 0}, Case{3, 0, 0}, Case{3, 1, 1}, Case{3, 2, 2},
                          Case{3, 7, 2}, Case{3, -1, 0}})
        EXPECT_EQ(UnitAI::recordIndex(c.count, c.layer), c.index) << c.count << " records, layer " << c.layer;

    // The warden enters play behind two layers of weak points: record 2, then 1, then 0.
    UnitAI* warden = units->createUnit(7, adversary, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY, 1.0f, false);
    ASSERT_NE(warden, nullptr);
    ASSERT_EQ(warden->getBehaviours().size(), 3u);
    EXPECT_EQ(warden->getCurrentVitalLayer(), 2);
    EXPECT_EQ(warden->getFormationType(), 5);
    EXPECT_EQ(warden->getBehaviourType(), 6);
    // Lowers the current layer from 2 to 1. The getters pick the record at each call, so the same
    // unit now answers from record 1 without being rebuilt.
    warden->dropVitalLayersAbove(1);
    EXPECT_EQ(warden->getFormationType(), 1);
    EXPECT_FLOAT_EQ(warden->getAttackSpeed(), 50.0f);
    warden->dropVitalLayersAbove(0);
    EXPECT_EQ(warden->getFormationType(), 0);
    EXPECT_FLOAT_EQ(warden->getGroupBehaviourDistance(), 220.0f);
    EXPECT_FLOAT_EQ(warden->getUnitValue(), 500.0f);
}

TEST_F(UnitAITest, MissingRecordsAndAttributesAnswerTheUnitDefaults)
{
    // No "AIUNIT": no records, no agent, the value stays -1, the base answers.
    auto plain = fromPath(withRecords("TrialBoss.xml", ""), 16);
    EXPECT_EQ(plain->getCurrentBehaviour(), nullptr);
    EXPECT_EQ(plain->getAgent(), nullptr);
    EXPECT_FLOAT_EQ(plain->getUnitValue(), -1.0f);

    // A record that names only its behaviour, and a count past the records there are.
    auto sparse = fromPath(withRecords("Hornet.xml", "<AIUNIT Number=\"5\"><Short AIBehaviourType=\"4\" /></AIUNIT>"), 12);
    // Number claims five records but the element holds one, and the records actually present
    // decide the size.
    ASSERT_EQ(sparse->getBehaviours().size(), 1u);
    EXPECT_NE(sparse->getAgent(), nullptr);

    // The kinds default to -1, the speeds and distances to 0, and the separation multiplier to 1,
    // which leaves a product unchanged. A record without an attribute must give the same answers
    // as no record at all.
    for (UnitAI* unit : {plain.get(), sparse.get()})
    {
        EXPECT_EQ(unit->getFormationType(), -1);
        EXPECT_EQ(unit->getGroupBehaviourType(), -1);
        EXPECT_EQ(unit->getGroupAttackBehaviourType(), -1);
        EXPECT_EQ(unit->getAttackBehaviourType(), -1);
        EXPECT_EQ(unit->getGroupAttackSpeed(), 0.0f);
        EXPECT_EQ(unit->getAttackSpeed(), 0.0f);
        EXPECT_EQ(unit->getFormationSeparationMultiplier(), 1.0f);
        EXPECT_EQ(unit->getGroupBehaviourDistance(), 0.0f);
        EXPECT_EQ(unit->getBehaviourDistance(), 0.0f);
    }
    // Checked outside the loop because this is the one attribute the sparse record names, so the
    // two units differ here.
    EXPECT_EQ(plain->getBehaviourType(), -1);
    EXPECT_EQ(sparse->getBehaviourType(), 4);
}

TEST_F(UnitAITest, RecordsAndValueReadBackAsWritten)
{
    auto lancer = makeAI(10, "Lancer.xml");
    XmlDocument document;
    XmlElement* root = XmlFile::createDocument(&document, "COMPOUND", true);
    lancer->saveData(root);
    const std::string path = (folder / "Saved.xml").string();
    ASSERT_TRUE(XmlFile::save(document, path));
    auto copy = fromPath(path, 10);
    // Must stop the test on a mismatch, because the loop below uses one index for both lists and
    // would run past the end of the shorter one.
    ASSERT_EQ(copy->getBehaviours().size(), lancer->getBehaviours().size());
    // Rules out the -1 a unit without records answers. Otherwise the comparison below could pass
    // with two units that both lack a value.
    EXPECT_GT(lancer->getUnitValue(), 0.0f);
    EXPECT_FLOAT_EQ(copy->getUnitValue(), lancer->getUnitValue());
    for (size_t index = 0; index < copy->getBehaviours().size(); ++index)
    {
        const UnitAIData& a = *lancer->getBehaviours()[index];
        const UnitAIData& b = *copy->getBehaviours()[index];
        EXPECT_EQ(a.getFormationType(), b.getFormationType());
        EXPECT_EQ(a.getGroupBehaviourType(), b.getGroupBehaviourType());
        EXPECT_EQ(a.getBehaviourType(), b.getBehaviourType());
        EXPECT_EQ(a.getGroupAttackBehaviourType(), b.getGroupAttackBehaviourType());
        EXPECT_FLOAT_EQ(a.getGroupAttackSpeed(), b.getGroupAttackSpeed());
        EXPECT_FLOAT_EQ(a.getFormationSeparationMultiplier(), b.getFormationSeparationMultiplier());
        EXPECT_FLOAT_EQ(a.getBehaviourDistance(), b.getBehaviourDistance());
    }
}

TEST_F(UnitAITest, DamageShrinksWithTheStoryRoundsCompleted)
{
    EXPECT_FLOAT_EQ(UnitAI::scaleDamage(10.0f, 1.0f), 10.0f);
    EXPECT_FLOAT_EQ(UnitAI::scaleDamage(10.0f, 0.5f), 10.0f); // a factor below 1 never raises it
    // Damage is divided by the factor: 19.53125 / 1.953125 = 10.
    EXPECT_FLOAT_EQ(UnitAI::scaleDamage(19.53125f, 1.953125f), 10.0f);

    // The number of completed rounds picks the entry. Round 0 has factor 1 and the hit costs its
    // full 19.53125, round 3 has 1.953125 and it costs 10. Round 40 is past the end and uses the
    // last entry, so it costs 10 as well.
    session->progressionTable = {1.0f, 1.25f, 1.5625f, 1.953125f};
    for (uint32_t rounds : {0u, 3u, 40u})
    {
        session->zizirLevel = rounds;
        // A new hornet for each pass, so that every hit lands on an undamaged unit.
        auto hornet = makeAI(12, "Hornet.xml");
        const float life = hornet->getLife();
        hornet->applyHit(nullptr, 19.53125f, nullptr, nullptr, 0);
        EXPECT_FLOAT_EQ(life - hornet->getLife(), rounds == 0 ? 19.53125f : 10.0f) << rounds << " rounds";
    }
}

TEST_F(UnitAITest, BossModelsByType)
{
    // The eyes flag stands for the eye and the cortex model together, since a unit has both or
    // neither.
    struct Case
    {
        int type;
        const char* file;
        bool eyes, squid, pulse;
    };
    for (const Case& c : {Case{7, "Warden.xml", true, false, true}, Case{6, "Squid.xml", false, true, false},
                          Case{5, "Serpent.xml", false, false, false}, Case{12, "Hornet.xml", false, false, false}})
    {
        auto unit = makeAI(c.type, c.file);
        EXPECT_EQ(unit->hasEyeVisuals(), c.eyes) << c.file;
        EXPECT_EQ(unit->getEyeModel() != nullptr, c.eyes) << c.file;
        EXPECT_EQ(unit->getCortexModel() != nullptr, c.eyes) << c.file;
        EXPECT_EQ(unit->hasSquidVisuals(), c.squid) << c.file;
        EXPECT_EQ(unit->getSquidModel() != nullptr, c.squid) << c.file;
        EXPECT_EQ(unit->isHullPulseOn(), c.pulse) << c.file;
        EXPECT_TRUE(unit->isInputEnabled());
    }
    // The warden's eye shows at 0.7 of the unit's alpha, the cortex at half that; both fade with it.
    auto warden = makeAI(7, "Warden.xml");
    EXPECT_FLOAT_EQ(warden->getEyeModel()->getAlpha(), 0.7f);
    EXPECT_FLOAT_EQ(warden->getCortexModel()->getAlpha(), 0.35f);
    warden->setAlpha(0.5f);
    // Half the unit's alpha gives 0.5 * 0.7 = 0.35.
    EXPECT_FLOAT_EQ(warden->getEyeModel()->getAlpha(), 0.35f);
    warden->setInputEnabled(false);
    EXPECT_FLOAT_EQ(warden->getEyeModel()->getAlpha(), 0.0f);

    // A type-2 pointer's eye is fainter while the compositor setting is on, whatever the
    // compositors' controller (there is none here).
    for (const bool compositors : {false, true})
    {
        graphics->settings.hasCompositors = compositors;
        // Type 2 is built here from the warden's file, so the fainter eye must come from the type
        // and not from the file.
        auto pointer = makeAI(2, "Warden.xml");
        EXPECT_FLOAT_EQ(pointer->getEyeAlpha(), compositors ? 0.4f : 0.7f) << compositors;
    }
    // The loop's last pass leaves the setting on.
    graphics->settings.hasCompositors = false;
}

TEST_F(UnitAITest, HeartbeatsQuickenAsTheUnitWeakens)
{
    // Seconds of 1 ms steps until the rise reaches its top, and the fall back to 1.
    const auto timing = [](float ratio, float& rise, float& fall) {
        float pulse = 1.0f;
        int steps = 0;
        // The step that reaches the top returns true and leaves the pulse at -1.5, the negative
        // sign marking the fall. The cap of 100000 steps ends the loop if the top is not reached.
        while (!UnitAI::stepPulse(pulse, ratio, 0.001f) && steps < 100000)
            ++steps;
        // The step that returned true ended the loop before it was counted, hence the 1 added
        // here. The fall below counts each step inside its loop and needs no correction.
        rise = 0.001f * static_cast<float>(steps + 1);
        EXPECT_FLOAT_EQ(pulse, -1.5f);
        steps = 0;
        while (pulse < 0.0f && steps < 100000)
        {
            UnitAI::stepPulse(pulse, ratio, 0.001f);
            ++steps;
        }
        fall = 0.001f * static_cast<float>(steps);
        EXPECT_FLOAT_EQ(pulse, 1.0f);
    };
    float rise = 0.0f;
    float fall = 0.0f;
    timing(1.0f, rise, fall);
    // The tolerance is two steps of 1 ms, enough for the rounding to whole steps.
    EXPECT_NEAR(rise, 1.0f / 6.0f, 0.002f);
    EXPECT_NEAR(fall, 1.0f, 0.002f);
    timing(0.01f, rise, fall); // held at 0.1: 2.8 times faster
    // About 0.060 s for the rise and 0.357 s for the fall, against 0.167 s and 1 s at full life.
    EXPECT_NEAR(rise, 1.0f / 6.0f / 2.8f, 0.002f);
    EXPECT_NEAR(fall, 1.0f / 2.8f, 0.002f);

    // The warden's hull swells with the pulse, its collision shape does not.
    auto warden = makeAI(7, "Warden.xml");
    Component* main = warden->getMainHull();
    const Ogre::Vector3 scale = main->getWorldScale();
    // At full life the rise takes about 0.167 s, so one step of 0.05 s ends while the pulse is
    // still climbing and its value is above 1, not yet negative.
    clock->renderStepSeconds = 0.05f;
    warden->updatePulse();
    EXPECT_GT(warden->getHullPulse(), 1.0f);
    EXPECT_EQ(main->getWorldScale(), scale);
}

// A placed unit turning solid gets its visuals back as at a reset; a soul keeps its colour.
TEST_F(UnitAITest, TurningSolidResetsTheVisualsAndASoulKeepsItsColour)
{
    auto warden = makeAI(7, "Warden.xml");
    warden->getEyeModel()->setAlpha(0.0f);
    warden->finishMaterialising();
    EXPECT_FLOAT_EQ(warden->getEyeModel()->getAlpha(), 0.7f);

    auto soul = makeAI(9, "Soul.xml");
    const Ogre::ColourValue gold(1.0f, 0.8f, 0.1f, 1.0f);
    soul->setColour(gold, true);
    soul->finishMaterialising();
    Ogre::ColourValue kept;
    soul->getColour(kept);
    EXPECT_EQ(kept, gold);
}

TEST_F(UnitAITest, TheHurtVoiceIsMutedForSoulsAndWhileInvulnerable)
{
    auto warden = makeAI(7, "Warden.xml");
    // Asked before the invulnerability starts, to show that it is what mutes the voice. The soul
    // below is muted without it.
    EXPECT_FALSE(warden->isHurtVoiceMuted());
    warden->startInvulnerability(-1.0f);
    EXPECT_TRUE(warden->isHurtVoiceMuted());
    auto soul = makeAI(9, "Soul.xml");
    EXPECT_TRUE(soul->isHurtVoiceMuted());
    EXPECT_FALSE(soul->isBoss());
    EXPECT_FALSE(soul->hasActiveWeapon());
    EXPECT_EQ(soul->getCollisionGroup(), 13);
    EXPECT_EQ(warden->getCollisionGroup(), 3);
}

TEST_F(UnitAITest, ASoulTouchesTheShipOnceWithinReach)
{
    const Ogre::Quaternion identity = Ogre::Quaternion::IDENTITY;
    UnitHuman* ship = units->createPlayerShip(human, Ogre::Vector3::ZERO, identity, Ogre::Vector3::ZERO, "Ship.xml");
    ASSERT_NE(ship, nullptr);
    const float reach = 0.5f * ship->getLargestScale();
    // One soul starts 5 units beyond the ship's reach and one well inside it.
    for (const float distance : {reach + 5.0f, reach * 0.5f})
    {
        UnitAI* soul = units->createUnit(9, adversary, Ogre::Vector3(0.0f, 0.0f, distance), identity, 1.0f, false);
        ASSERT_NE(soul, nullptr);
        ASSERT_NE(soul->getAgent(), nullptr);
        // The event list keeps growing over both passes, so the count below starts from the events
        // already there.
        const size_t events = goals->events.size();
        advance(10);
        soul->update();
        const bool touched = std::count(goals->events.begin() + static_cast<long>(events), goals->events.end(), 2004) == 1;
        // The soul's own scale adds to the reach. The nearer soul is within it for any positive
        // scale, the farther one only if its scale exceeds 5, so the expectation is computed from
        // the loaded unit.
        const bool within = distance < reach + soul->getLargestScale();
        EXPECT_EQ(touched, within) << distance;
        // A touch uses the soul up, while one out of reach stays alive.
        EXPECT_EQ(soul->isDestroyed(), within) << distance;
    }
}

TEST_F(UnitAITest, WhoMayHurtWhom)
{
    auto hornet = makeAI(12, "Hornet.xml");
    auto otherHornet = makeAI(12, "Hornet.xml");
    auto lancer = makeAI(10, "Lancer.xml");
    auto warden = makeAI(7, "Warden.xml");
    auto squid = makeAI(6, "Squid.xml");
    FiringShip ship(human);
    // The target is an Element, so units, the player's ship and no target at all fit in one table.
    struct Case
    {
        UnitAI* attacker;
        Element* target;
        bool hurts;
    };
    // A hornet spares its own type and the warden but hurts a lancer, and the squid spares the
    // warden too. The warden may hurt a hornet, so the rule is not symmetric. The ship can be hurt
    // by both, and a null target counts as one that may be hit.
    for (const Case& c : {Case{hornet.get(), otherHornet.get(), false}, Case{hornet.get(), lancer.get(), true},
                          Case{hornet.get(), warden.get(), false}, Case{squid.get(), warden.get(), false},
                          Case{warden.get(), hornet.get(), true}, Case{hornet.get(), &ship, true},
                          Case{warden.get(), &ship, true}, Case{hornet.get(), nullptr, true}})
        EXPECT_EQ(c.attacker->canHit(c.target), c.hurts)
            << c.attacker->getUnitType() << " on " << (c.target && c.target->asUnit() ? c.target->asUnit()->getUnitType() : 0);
    EXPECT_FALSE(warden->isSwallowable());
    EXPECT_TRUE(hornet->isSwallowable());
}
}

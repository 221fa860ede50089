// The compound with recording systems: the sections it builds, what it writes back, the order of
// the forwarding rows, systems stepped only while the main hull lives, and a system that takes a
// hit ending it.

#include "Internal/Game/World/ElementTestSupport.h"

#include "Game/Rules/GoalManager.h"
#include "Game/Units/Modules/ModuleReactors.h"
#include "Game/Units/Modules/ModuleWeaponryWeaponsAI.h"
#include "Game/World/Elements/Compound.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlFile.h"

namespace
{
// Has no owner. The default file brings its own systems; the tests that pass the two-hull file add
// recorders by hand instead.
class TestCompound : public Compound
{
public:
    explicit TestCompound(const std::string& path = fixture("CompoundSystems.xml"))
        : Compound(nullptr, path, nullptr, nullptr)
    {
    }
    int onContact(btCollisionShape*, ContactElement*, btCollisionShape*, const Ogre::Vector3&) override { return 1; }
    void reportKillFirst() override { ++killReports; }
    int killReports = 0;
};

// Records its calls as "<name>.<call>" in a shared list.
class RecordingReactors : public ModuleReactors
{
public:
    RecordingReactors(Compound* owner, const std::string& name, std::vector<std::string>& calls, float hitAnswer = 0.0f)
        : ModuleReactors(owner, nullptr), name(name), calls(calls), hitAnswer(hitAnswer)
    {
    }
    void reset() override { calls.push_back(name + ".reset"); }
    void update() override { calls.push_back(name + ".update"); }
    void updateFrame() override { calls.push_back(name + ".updateFrame"); }
    void control(ControllerList*) override { calls.push_back(name + ".control"); }
    void controlFrame(ControllerList*) override { calls.push_back(name + ".controlFrame"); }
    // The answer is fixed, whatever the damage: 0 leaves the hit to whoever is asked next, while a
    // value such as 500 stands for damage this system took.
    float applyHit(Element*, float, btCollisionShape*, const Ogre::ColourValue*, int) override
    {
        calls.push_back(name + ".applyHit");
        return hitAnswer;
    }
    void destroy(bool) override { calls.push_back(name + ".destroy"); }
    void translate(const Ogre::Vector3&) override { calls.push_back(name + ".translate"); }
    void setColour(const Ogre::ColourValue&) override { calls.push_back(name + ".setColour"); }

    std::string name;
    // A reference to the test's own list, shared by its recorders so that the order between
    // systems shows. The list must be declared before the compound to outlive it.
    std::vector<std::string>& calls;
    float hitAnswer;
};

class CompoundTest : public WorldTest
{
};
}

// Three systems are built, yet of the four getters asked here two answer. A later weaponry section
// takes over the getter while the earlier system stays in the list, and saving follows the getter.
TEST_F(CompoundTest, SectionsBuildSystemsAndOnlyTypedOnesAreWritten)
{
    TestCompound compound;
    ASSERT_EQ(compound.getSystems().size(), 3u);
    EXPECT_EQ(compound.getMovement(), nullptr);
    EXPECT_NE(compound.getReactors(), nullptr);
    EXPECT_EQ(compound.getHealers(), nullptr);
    // Must be an ASSERT, because the next check dereferences the pointer.
    ASSERT_NE(compound.getWeaponry(), nullptr);
    EXPECT_EQ(compound.getWeaponry()->asHuman(), nullptr); // the section read last
    EXPECT_TRUE(compound.hasActiveWeapon());

    XmlDocument document;
    XmlElement* root = XmlFile::createDocument(&document, "COMPOUND", true);
    // Writes below the given root in memory, so the sections can be checked without a file.
    compound.saveData(root);
    EXPECT_NE(root->firstChildElement("REACTORS"), nullptr);
    EXPECT_NE(root->firstChildElement("WEAPONRYWEAPONSAI"), nullptr);
    EXPECT_EQ(root->firstChildElement("WEAPONRYWEAPONSHUMAN"), nullptr);
    // The same call also writes the element's own hulls, next to the systems.
    EXPECT_NE(root->firstChildElement("HULL"), nullptr);
}

TEST_F(CompoundTest, SystemsStepInOrderOnlyWhileTheMainHullLives)
{
    std::vector<std::string> calls;
    TestCompound compound(fixture("ElementTwoHulls.xml"));
    compound.setReactors(new RecordingReactors(&compound, "A", calls));
    // A second call adds a system and does not replace the first: both A and B appear in the lists
    // below.
    compound.setReactors(new RecordingReactors(&compound, "B", calls));
    compound.update();
    compound.updateVisuals();
    compound.translate(Ogre::Vector3::UNIT_X);
    // Calls are grouped by system, not by kind: A finishes control and update before B starts, and
    // the frame calls pair up in the same way. Swapping the two loops' nesting would give
    // A.control, B.control first and fail here.
    EXPECT_EQ(calls, (std::vector<std::string>{"A.control", "A.update", "B.control", "B.update", "A.controlFrame",
                                               "A.updateFrame", "B.controlFrame", "B.updateFrame", "A.translate",
                                               "B.translate"}));
    Ogre::Vector3 position;
    // The recorders move nothing, so arriving at (1, 0, 0) shows that the compound moves its own
    // hulls besides forwarding the call.
    EXPECT_EQ(compound.getPosition(position), Ogre::Vector3::UNIT_X);

    calls.clear();
    // Empties the main hull without calling destroy, which separates the effect of a dead hull
    // from that of destruction. Stepping and colouring then no longer reach the systems.
    compound.setLife(0.0f);
    compound.update();
    compound.updateVisuals();
    compound.setColour(Ogre::ColourValue::Red, false);
    EXPECT_TRUE(calls.empty());
    // Destroy and reset are forwarded even though the main hull is already dead, so systems can
    // clean up and start again.
    compound.destroy(true);
    compound.reset(nullptr, nullptr, nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"A.destroy", "B.destroy", "A.reset", "B.reset"}));
}

// A hit of 500 would empty the 100 life of the main hull five times over. A answers 0, so B is
// asked; B answers 500, which becomes the result, and the hull loses nothing.
TEST_F(CompoundTest, ASystemThatTakesTheHitEndsIt)
{
    std::vector<std::string> calls;
    // Declared before the source, which keeps a pointer to it as owner.
    TestPlayer human(0, 0, 0);
    TestElement source(fixture("ElementTwoHulls.xml"), &human);
    TestCompound compound(fixture("ElementTwoHulls.xml"));
    compound.setReactors(new RecordingReactors(&compound, "A", calls));
    compound.setReactors(new RecordingReactors(&compound, "B", calls, 500.0f));
    EXPECT_FLOAT_EQ(compound.applyHit(&source, 500.0f, nullptr, nullptr, 0), 500.0f);
    EXPECT_FLOAT_EQ(compound.getLife(), 100.0f);
    // The source belongs to a human, the case in which a death would be reported, so 0 here really
    // means that no kill took place.
    EXPECT_EQ(compound.killReports, 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"A.applyHit", "B.applyHit"}));
}

// Walks through three states: no goal manager, a manager without mission records, and one with a
// record.
TEST_F(CompoundTest, GuidancePointFollowsTheMissionOrLooksAhead)
{
    TestCompound compound(fixture("ElementTwoHulls.xml"));
    Ogre::Vector3 point;
    // The compound stands unturned at the origin, so looking ahead gives a point 1000 units along
    // its Z axis.
    EXPECT_EQ(compound.getGuidancePoint(point), Ogre::Vector3(0.0f, 0.0f, 1000.0f));
    Singleton<GoalManager>::create();
    // Set before there is a record, to show that a target position alone does not change the
    // answer.
    Singleton<GoalManager>::instance->targetPosition = Ogre::Vector3(5.0f, 6.0f, 7.0f);
    EXPECT_EQ(compound.getGuidancePoint(point), Ogre::Vector3(0.0f, 0.0f, 1000.0f));
    // One default record is enough to switch from the point ahead to the target.
    Singleton<GoalManager>::instance->missionManager.setRecords({MissionRecord()});
    EXPECT_EQ(compound.getGuidancePoint(point), Ogre::Vector3(5.0f, 6.0f, 7.0f));
    // The checks above are EXPECTs, so a failing one still gets here and the manager does not leak
    // into the next test of the process.
    Singleton<GoalManager>::destroy();
}

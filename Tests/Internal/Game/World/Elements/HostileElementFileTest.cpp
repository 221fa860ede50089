// Shipped element files with values no game file should hold: masses and scales out of range,
// counts nothing bounds, collision meshes and models that are missing, hull and link kinds and
// indexes that name nothing. Each variant builds, runs through physics steps, hits, breaks and
// resets with every hull at a finite place, and the warning names the file on its own line.

#include "Internal/Game/World/ElementTestSupport.h"

#include "GameEngine/Physics/Hull.h"
#include "GameEngine/Physics/Link.h"
#include "GameEngine/Physics/LinkRope.h"
#include "GameEngine/Physics/LinkSet.h"
#include "GameEngine/Physics/SoftObjectRope.h"
#include "GameEngine/Physics/Structure.h"
#include "Internal/GameEngine/Support/CapturedLog.h"
#include "Support/TestPaths.h"

#include <OgreSceneNode.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

namespace
{
std::string shipped(const std::string& name)
{
    std::ifstream in(std::string(testPath(GAME_SOURCE_DIR)) + "/XML/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool finite(const Ogre::Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

struct Variant
{
    const char* file;      // under XML/
    const char* attribute; // every value of it replaced
    const char* value;
    const char* logged;    // what the log must say about it, empty: nothing asked
};

class HostileElementFileTest : public WorldTest
{
protected:
    // The shipped file with every value of the attribute replaced, written beside the test.
    std::string variant(const Variant& v, int index)
    {
        const std::string text = std::regex_replace(shipped(v.file), std::regex("\\b" + std::string(v.attribute) + "=\"[^\"]*\""),
                                                    std::string(v.attribute) + "=\"" + v.value + "\"");
        const std::string path = "Hostile" + std::to_string(index) + ".xml";
        std::ofstream(path) << text;
        return path;
    }
    void expectFinite(TestElement& element, const char* what)
    {
        if (Structure* structure = element.getStructure())
        {
            for (Hull* hull : structure->getHulls())
                EXPECT_TRUE(finite(hull->getWorldPosition()) && finite(hull->getWorldScale())) << what;
        }
    }
};
}

TEST_F(HostileElementFileTest, VariantsOfShippedFilesBuildRunAndSayWhatTheyRefused)
{
    const Variant variants[] = {
        {"Sandbox/Ship.xml", "ObjectMass", "1e38", "attribute \"ObjectMass\" of <PhysicalObjectData> is \"1e38\""},
        {"Sandbox/Ship.xml", "ObjectMass", "-1e38", "attribute \"ObjectMass\" of <PhysicalObjectData> is \"-1e38\""},
        {"Sandbox/RopePair.xml", "ObjectMass", "5e6", "attribute \"ObjectMass\" of <PhysicalObjectData> is 5e+06, outside"},
        {"Sandbox/RopePair.xml", "ObjectMass", "nan", "attribute \"ObjectMass\" of <PhysicalObjectData> is \"nan\""},
        {"Sandbox/RopePair.xml", "RopeElements", "100000", "attribute \"RopeElements\" of <LinkRopeData> is 100000, outside 0 to 100"},
        {"Sandbox/Ship.xml", "InitialScaleX", "1e38", "attribute \"InitialScaleX\" of <GENERAL> is \"1e38\""},
        {"Sandbox/Ship.xml", "InitialScaleY", "-2", "attribute \"InitialScaleY\" of <GENERAL> is -2, outside 0.001 to"},
        {"Sandbox/RopePair.xml", "ScaleX", "0", "attribute \"ScaleX\" of <ObjectData> is 0, outside 0.001 to"},
        {"TestLevels/Structure0.xml", "CollisionModelFileName", "missing.obj", "\"missing.obj\" gives no shape"},
        {"TestLevels/Structure0.xml", "PositionY", "1e38", "attribute \"PositionY\""},
        // Rotations of no length (every "W" 0 where the others are 0): NaN poses before.
        {"TestLevels/Structure0.xml", "OrientationW", "0", "attribute \"Orientation\" of <ObjectData> is a rotation of no length"},
        {"Projectiles/ProjectileMine.xml", "OrientationW", "0", "attribute \"Orientation\" of <ObjectData> is a rotation of no length"},
        {"TestLevels/Structure0.xml", "RopeElements", "2147483647", "attribute \"RopeElements\" of <LinkRopeData> is 2147483647"},
        // What the readers say about the file's structure (hull and link kinds, indexes, counts)
        // and what the models and bodies built from its values say.
        {"Sandbox/RopePair.xml", "HullType", "7", "hull type 7 is neither 0 nor 1"},
        {"Sandbox/RopePair.xml", "LinkType", "9", "link type 9 is none of 0..3"},
        {"Sandbox/RopePair.xml", "HullIndexSecond", "50", "second hull index 50 names none of the 2 hulls"},
        {"Sandbox/RopePair.xml", "Number", "9", "Structure \"HULL\" names 9 children but holds"},
        {"TestLevels/Structure0.xml", "Number", "40", "Links names 40 children but holds 9"},
        {"Sandbox/RopePair.xml", "ModelFileName", "missing.mesh", "Mesh \"missing.mesh\" could not be loaded"},
        {"Sandbox/RopePair.xml", "CollisionModelFileName", "missing.obj", "collision model \"missing.obj\" gives no shape"},
        {"Sandbox/RopePair.xml", "HullIndexParent", "5", "parent hull index 5 names no other hull"},
        // What is said later, when the file's read is over: a link joining at a reset, a prompter
        // whose font is looked up when its text is made.
        {"TestLevels/Structure0.xml", "HullIndexSecond", "0", "would close a loop of links; it joins nothing"},
        {"Sandbox/Ship.xml", "FontName", "missing", "MovableText: unknown font \"missing\""},
    };
    int index = 0;
    for (const Variant& v : variants)
    {
        const std::string what = std::string(v.file) + " " + v.attribute + "=" + v.value;
        const std::string path = variant(v, index++);
        CapturedLog log;
        {
            TestElement element(path);
            element.enableSimulation(true);
            for (int step = 0; step < 20; ++step)
            {
                advance(10);
                Singleton<PhysicsManager>::instance->stepSimulation(0.01f);
                element.update();
                element.updateVisuals();
            }
            expectFinite(element, what.c_str());
            if (Structure* structure = element.getStructure())
            {
                const LinkSet* links = structure->getLinkSet();
                for (const Link* link : links ? links->getLinks() : std::vector<Link*>())
                {
                    if (link->getLinkType() == Link::ropeType)
                    {
                        EXPECT_LE(static_cast<const LinkRope*>(link)->getRopeElements(), SoftObjectRope::maximumRopeElements)
                            << what;
                    }
                }
                structure->disconnectLinks(true);
                advance(10);
                Singleton<PhysicsManager>::instance->stepSimulation(0.01f);
                structure->reset();
                structure->update();
            }
            expectFinite(element, what.c_str());
        }
        // The warning names the file on its own line.
        std::istringstream lines(log.text());
        std::string line;
        bool found = false;
        while (std::getline(lines, line))
            if (line.find(v.logged) != std::string::npos)
            {
                found = true;
                EXPECT_NE(line.find("File \"" + path + "\": "), std::string::npos) << what << "\n" << line;
            }
        EXPECT_TRUE(found) << what << "\n" << log.text();
        std::remove(path.c_str());
    }
}

// The inputs with which the fuzzers once stopped the game (bodies and poses that turned NaN,
// rotations of no length) build, run, break, reset and go without an assertion or a crash; the
// scene keeps every node at a finite place even where a hull's own pose is lost.
TEST_F(HostileElementFileTest, InputsThatOnceStoppedTheGameRunThrough)
{
    const std::filesystem::path found = std::filesystem::path(testPath(GAME_SOURCE_DIR)) / "Tests/Fuzz/corpus-world";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(found))
    {
        const std::string what = entry.path().filename().string();
        ++files;
        TestElement element(entry.path().string());
        element.enableSimulation(true);
        for (int step = 0; step < 20; ++step)
        {
            advance(10);
            Singleton<PhysicsManager>::instance->stepSimulation(0.01f);
            element.update();
            element.updateVisuals();
        }
        if (Structure* structure = element.getStructure())
        {
            structure->disconnectLinks(true);
            advance(10);
            Singleton<PhysicsManager>::instance->stepSimulation(0.01f);
            structure->reset();
            structure->update();
            for (Hull* hull : structure->getHulls())
                if (const Ogre::SceneNode* node = hull->getNode())
                {
                    EXPECT_FALSE(node->getPosition().isNaN()) << what;
                    EXPECT_FALSE(node->getScale().isNaN()) << what;
                }
        }
    }
    EXPECT_GE(files, 5);
}

// The shipped case that such a warning once hid: the trial boss's three cores name the main
// hull, read before them, as their parent; they hang on it and nothing is said.
TEST_F(HostileElementFileTest, HullsHangOnTheEarlierHullTheirParentIndexNames)
{
    CapturedLog log;
    TestElement element(std::string(testPath(GAME_SOURCE_DIR)) + "/XML/Units/TrialBoss.xml");
    const Structure* structure = element.getStructure();
    ASSERT_NE(structure, nullptr);
    ASSERT_EQ(structure->getHullCount(), 4);
    for (int index = 1; index < 4; ++index)
    {
        EXPECT_EQ(structure->getHull(index)->getHullIndexParent(), 0) << index;
        EXPECT_EQ(structure->getHull(index)->getParentHull(), structure->getHull(0)) << index;
    }
    EXPECT_EQ(log.text().find("names no other hull"), std::string::npos) << log.text();
}

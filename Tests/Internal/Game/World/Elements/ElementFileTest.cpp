// Element files: the "GENERAL" and "PROMPTER" blocks with their defaults and odd values, the
// element that is not built, and a written template read back.

#include "Internal/Game/World/ElementTestSupport.h"
#include "Internal/GameEngine/Support/CapturedLog.h"

#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Physics/Component.h"
#include "GameEngine/Scene/MovableText.h"
#include "GameEngine/Scene/Prompter.h"
#include "GameEngine/Scene/TextPair.h"

#include <cstdio>
#include <fstream>
#include <sstream>


namespace
{
// The two-hull fixture with its "GENERAL" line replaced.
std::string withGeneral(const std::string& general)
{
    std::ifstream in(fixture("ElementTwoHulls.xml"));
    std::stringstream text;
    text << in.rdbuf();
    std::string content = text.str();
    const size_t start = content.find("  <GENERAL");
    const size_t end = content.find('\n', start);
    content.replace(start, end - start, general);
    // One file per test: ctest runs the tests of this file side by side in one folder.
    const std::string path = std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".xml";
    std::ofstream(path) << content;
    return path;
}

class ElementFileTest : public WorldTest
{
};
}

TEST_F(ElementFileTest, GeneralBlockDefaultsAndOddValues)
{
    struct Case
    {
        const char* general;
        float linear;
        float delay;
        float killMultiplier;
        Ogre::Vector3 initialScale;
        uint32_t killMask;
        uint32_t destroyMask;
    };
    const Case cases[] = {
        // No block: every default.
        {"", 0.0f, 0.0f, 1.0f, Ogre::Vector3::UNIT_SCALE, 0u, 0u},
        // Only the kill mask: the destroy mask repeats it.
        {"<GENERAL EffectsMaskKill=\"110\" />", 0.0f, 0.0f, 1.0f, Ogre::Vector3::UNIT_SCALE, 6u, 6u},
        // Malformed numbers leave the defaults; a mask stops at its first other character.
        {"<GENERAL LinearVelocityLossPerSecond=\"fast\" DestructionDelay=\"2.5\" EffectsMaskKill=\"1x11\" "
         "EffectsMaskDestroy=\"\" />",
         0.0f, 2.5f, 1.0f, Ogre::Vector3::UNIT_SCALE, 3u, 0u},
        // Attributes in another order read the same.
        {"<GENERAL EffectsMaskDestroy=\"1\" InitialScaleZ=\"3\" InitialScaleY=\"2\" InitialScaleX=\"1\" "
         "EffectMultiplierKill=\"4\" LinearVelocityLossPerSecond=\"0.5\" />",
         0.5f, 0.0f, 4.0f, Ogre::Vector3(1.0f, 2.0f, 3.0f), 0u, 1u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.general);
        TestElement element(withGeneral(c.general));
        EXPECT_TRUE(element.isBuilt());
        EXPECT_FLOAT_EQ(element.getLinearDamping(), c.linear);
        EXPECT_FLOAT_EQ(element.getDestructionDelay(), c.delay);
        EXPECT_FLOAT_EQ(element.getKillEffectMultiplier(), c.killMultiplier);
        EXPECT_EQ(element.getInitialScale(), c.initialScale);
        EXPECT_EQ(element.getKillEffectsMask(), c.killMask);
        EXPECT_EQ(element.getDestroyEffectsMask(), c.destroyMask);
    }
    std::remove("GeneralBlockDefaultsAndOddValues.xml");
}

TEST_F(ElementFileTest, PrompterBlockHullIndexAndScaledPosition)
{
    struct Case
    {
        const char* block;
        bool present;
        int hullIndex;
        Ogre::Vector3 position;
        bool shadow;
    };
    const Case cases[] = {
        {"<ROOT />", false, 0, Ogre::Vector3::ZERO, false},
        {"<ROOT><PROMPTER /></ROOT>", true, 0, Ogre::Vector3::ZERO, false},
        {"<ROOT><PROMPTER HullIndex=\"1\" LocalPositionX=\"1\" LocalPositionY=\"2\" LocalPositionZ=\"3\" "
         "IsShadowUsed=\"5\" /></ROOT>",
         true, 1, Ogre::Vector3(2.0f, 6.0f, 12.0f), true},
        // Not below the hull count, compared unsigned: hull 0.
        {"<ROOT><PROMPTER HullIndex=\"2\" /></ROOT>", true, 0, Ogre::Vector3::ZERO, false},
        {"<ROOT><PROMPTER HullIndex=\"-1\" /></ROOT>", true, 0, Ogre::Vector3::ZERO, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.block);
        XmlDocument document;
        document.parse(c.block);
        ASSERT_FALSE(document.error());
        PrompterSettings settings;
        EXPECT_EQ(settings.read(document.firstChildElementAny(), 2, Ogre::Vector3(2.0f, 3.0f, 4.0f)), c.present);
        EXPECT_EQ(settings.hullIndex, c.hullIndex);
        EXPECT_EQ(settings.localPosition, c.position);
        EXPECT_EQ(settings.shadow, c.shadow);
    }
}

// A missing file, a file without root and a file without hulls build nothing; the element's
// operations then do nothing and its queries answer zero.
TEST_F(ElementFileTest, ElementWithoutHullsIsNotBuiltAndHarmless)
{
    std::ofstream("ElementEmpty.xml") << "";
    std::ofstream("ElementNoHull.xml") << "<?xml version=\"1.0\" ?>\n<ASTEROID><GENERAL DestructionDelay=\"1\" /></ASTEROID>\n";
    for (const char* path : {"Missing.xml", "ElementEmpty.xml", "ElementNoHull.xml"})
    {
        SCOPED_TRACE(path);
        TestElement element(path);
        EXPECT_FALSE(element.isBuilt());
        EXPECT_EQ(element.getMainHull(), nullptr);
        element.materialise(Ogre::Vector3(1.0f, 2.0f, 3.0f), Ogre::Quaternion::IDENTITY);
        element.setScale(Ogre::Vector3(2.0f, 2.0f, 2.0f));
        passes(element, 3);
        EXPECT_FLOAT_EQ(element.applyHit(nullptr, 10.0f, nullptr, nullptr, 0), 0.0f);
        element.destroyAfter(0.0f);
        EXPECT_FLOAT_EQ(element.getLife(), 0.0f);
        EXPECT_EQ(element.getMass(), 0.0f);
        EXPECT_TRUE(Element::discardIfNotBuilt(new TestElement(path), path));
    }
    TestElement kept;
    EXPECT_FALSE(Element::discardIfNotBuilt(&kept, "fixture"));
    EXPECT_TRUE(Element::discardIfNotBuilt(nullptr, "nothing"));
    std::remove("ElementEmpty.xml");
    std::remove("ElementNoHull.xml");
}

// The physics takes a velocity loss per second as a share from 0 to 1 and holds a larger one at 1,
// which stops a body at every step (a ship's turns never started): one outside is kept within,
// with a line naming the file.
TEST_F(ElementFileTest, VelocityLossesAreKeptWithinZeroAndOne)
{
    CapturedLog log;
    TestElement element(withGeneral("<GENERAL LinearVelocityLossPerSecond=\"-0.5\" AngularVelocityLossPerSecond=\"3\" />"));
    EXPECT_FLOAT_EQ(element.getLinearDamping(), 0.0f);
    EXPECT_FLOAT_EQ(element.getAngularDamping(), 1.0f);
    EXPECT_NE(log.text().find("\"AngularVelocityLossPerSecond\" of <GENERAL> is 3, outside 0 to 1"), std::string::npos)
        << log.text();
    EXPECT_NE(log.text().find("\"LinearVelocityLossPerSecond\""), std::string::npos) << log.text();
}

TEST_F(ElementFileTest, WrittenTemplateReadsBack)
{
    TestElement original(withGeneral("<GENERAL LinearVelocityLossPerSecond=\"0.125\" AngularVelocityLossPerSecond=\"0.875\" "
                                     "InitialScaleX=\"1.5\" InitialScaleY=\"1\" InitialScaleZ=\"0.5\" "
                                     "DestructionDelay=\"0.75\" EffectMultiplierKill=\"2\" EffectMultiplierDestroy=\"0.5\" "
                                     "EffectsMaskKill=\"10000000000000000000000000000101\" EffectsMaskDestroy=\"110\" />"));
    original.saveTemplate("ElementWritten.xml");
    XmlDocument document;
    ASSERT_TRUE(document.loadFile("ElementWritten.xml"));
    XmlElement* root = document.firstChildElementAny();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->value(), "COMPOUND");
    const std::string* kill = root->firstChildElement("GENERAL")->attribute("EffectsMaskKill");
    ASSERT_NE(kill, nullptr);
    // Bit 31 is kept in the text.
    EXPECT_EQ(*kill, "10000000000000000000000000000101");

    TestElement copy("ElementWritten.xml");
    EXPECT_TRUE(copy.isBuilt());
    EXPECT_EQ(copy.getHullCount(), 2);
    EXPECT_FLOAT_EQ(copy.getLinearDamping(), 0.125f);
    EXPECT_FLOAT_EQ(copy.getAngularDamping(), 0.875f);
    EXPECT_EQ(copy.getInitialScale(), Ogre::Vector3(1.5f, 1.0f, 0.5f));
    EXPECT_FLOAT_EQ(copy.getDestructionDelay(), 0.75f);
    EXPECT_FLOAT_EQ(copy.getKillEffectMultiplier(), 2.0f);
    EXPECT_FLOAT_EQ(copy.getDestroyEffectMultiplier(), 0.5f);
    EXPECT_EQ(copy.getKillEffectsMask(), 0x80000005u);
    EXPECT_EQ(copy.getDestroyEffectsMask(), 6u);
    EXPECT_FLOAT_EQ(copy.getMaximumLife(), 100.0f);
    EXPECT_EQ(copy.getHull(1)->getWorldPosition(), original.getHull(1)->getWorldPosition());
    std::remove("ElementWritten.xml");
    std::remove("WrittenTemplateReadsBack.xml");
}

// The prompter hangs on hull 0 when its index names no hull, keeps its texts depth-tested and
// writes its current (scaled) offset, which reading scales again.
TEST_F(ElementFileTest, PrompterIsBuiltAndWrittenBack)
{
    TestElement element(fixture("ElementPrompter.xml"));
    Prompter* prompter = element.getPrompter();
    ASSERT_NE(prompter, nullptr);
    EXPECT_EQ(element.getPrompterHullIndex(), 0);
    EXPECT_TRUE(prompter->isSingle());
    ASSERT_NE(prompter->getFront()->second, nullptr); // the shadow copy
    EXPECT_FALSE(prompter->getFront()->main->isDrawnOnTop());
    EXPECT_EQ(prompter->getFront()->main->getOffset(), Ogre::Vector3(0.0f, 2.0f, 1.0f));

    element.saveTemplate("ElementPrompterWritten.xml");
    TestElement copy("ElementPrompterWritten.xml");
    ASSERT_NE(copy.getPrompter(), nullptr);
    EXPECT_EQ(copy.getPrompter()->getFront()->main->getOffset(), Ogre::Vector3(0.0f, 4.0f, 2.0f));
    EXPECT_FLOAT_EQ(copy.getPrompter()->getCharacterHeight(), 0.3f);
    EXPECT_NE(copy.getPrompter()->getFront()->second, nullptr);
    std::remove("ElementPrompterWritten.xml");
}

// Shrines on the shared window: the file round trip (gate offsets stored scaled and written back
// unscaled, optional blocks written only when present), the reader's refusals and repairs, the
// wheel built once, the reset and the pending start.

#include "Internal/Game/World/ShrineTestSupport.h"

#include "Game/World/Elements/GlyphNumeral.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Scene/MovableText.h"
#include "GameEngine/Scene/Prompter.h"
#include "GameEngine/Scene/TextPair.h"
#include "Support/TestPaths.h"

namespace
{
Ogre::Vector3 readVector(XmlElement* root, const char* block, const char* name)
{
    Ogre::Vector3 value(-1.0f, -1.0f, -1.0f);
    if (XmlElement* element = root ? root->firstChildElement(block) : nullptr)
        element->queryVector3Attribute(name, &value);
    return value;
}
}

TEST_F(ShrineTest, RoundTripKeepsTheFileAndWritesOnlyWhatTheShrineHas)
{
    const std::string wheel = R"(<ProgressWheelData ProgressWheelOffsetX="0" ProgressWheelOffsetY="450" ProgressWheelOffsetZ="0" />)";
    const std::string gates = R"(<FirstGateData FirstGateOffsetX="-600" FirstGateOffsetY="-40" FirstGateOffsetZ="10" />
        <SecondGateData SecondGateOffsetX="600" SecondGateOffsetY="0" SecondGateOffsetZ="-5" />)";
    const std::string three = R"(<THISAUROSLOCATIONS Number="3">
        <ThisaurosLocation ThisaurosOffsetX="-20" ThisaurosOffsetY="-40" ThisaurosOffsetZ="62" />
        <ThisaurosLocation ThisaurosOffsetX="0" ThisaurosOffsetY="-40" ThisaurosOffsetZ="62" />
        <ThisaurosLocation /></THISAUROSLOCATIONS>)";
    struct Case
    {
        const char* name;
        std::string blocks;
        bool wheel;
        bool gates;
        size_t prompters;
    };
    const std::string data = R"(<ShrineData SacredPositionOffsetX="0" SacredPositionOffsetY="-40" SacredPositionOffsetZ="90" />)";
    const Case cases[] = {
        {"Full", data + wheel + gates + three, true, true, 3},
        {"NumberZero", data + R"(<THISAUROSLOCATIONS Number="0"><ThisaurosLocation /></THISAUROSLOCATIONS>)", false, false, 0},
        {"NoLocations", data + gates, false, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Shrine read(writeShrine(c.name, c.blocks), &Ogre::Vector3::ZERO, &Ogre::Quaternion::IDENTITY);
        ASSERT_TRUE(read.isBuilt());
        // Entering play (as a pool does) gives it the file's initial scale.
        read.refresh();
        ASSERT_EQ(read.getScale(), Ogre::Vector3(2.0f));
        EXPECT_EQ(read.getSacredPositionOffset(), Ogre::Vector3(0.0f, -40.0f, 90.0f));
        EXPECT_EQ(read.hasProgressWheel(), c.wheel);
        EXPECT_EQ(read.hasFirstGate(), c.gates);
        EXPECT_EQ(read.hasSecondGate(), c.gates);
        ASSERT_EQ(read.getThisaurosPrompters().size(), c.prompters);
        if (c.gates)
        {
            // Stored multiplied by the scale (2).
            EXPECT_EQ(read.getFirstGateOffset(), Ogre::Vector3(-1200.0f, -80.0f, 20.0f));
            EXPECT_EQ(read.getSecondGateOffset(), Ogre::Vector3(1200.0f, 0.0f, -10.0f));
        }
        if (c.prompters)
        {
            // A location without its offset stands at the hull's origin.
            EXPECT_EQ(read.getThisaurosPrompters()[2]->getBaseOffset(), Ogre::Vector3::ZERO);
        }
        // Without "ProgressWheelData" no wheel is ever built.
        read.buildProgressWheel();
        EXPECT_EQ(read.getProgressWheel() != nullptr, c.wheel);

        const std::string copy = temporaryPath(std::string(c.name) + "_ShrineCopy.xml").string();
        written.push_back(copy);
        read.saveTemplate(copy);
        XmlDocument document;
        XmlElement* root = XmlFile::loadRoot(&document, copy, "SHRINE");
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->firstChildElement("ProgressWheelData") != nullptr, c.wheel);
        EXPECT_EQ(root->firstChildElement("FirstGateData") != nullptr, c.gates);
        EXPECT_EQ(root->firstChildElement("THISAUROSLOCATIONS") != nullptr, c.prompters > 0);
        if (c.gates)
        {
            EXPECT_EQ(readVector(root, "FirstGateData", "FirstGateOffset"), Ogre::Vector3(-600.0f, -40.0f, 10.0f));
            EXPECT_EQ(readVector(root, "SecondGateData", "SecondGateOffset"), Ogre::Vector3(600.0f, 0.0f, -5.0f));
        }
        // Read back, the copy is the same shrine.
        Shrine again(copy, nullptr, nullptr);
        ASSERT_TRUE(again.isBuilt());
        EXPECT_EQ(again.getSacredPositionOffset(), read.getSacredPositionOffset());
        EXPECT_EQ(again.getProgressWheelOffset(), read.getProgressWheelOffset());
        EXPECT_EQ(again.getFirstGateOffset(), read.getFirstGateOffset());
        EXPECT_EQ(again.getSecondGateOffset(), read.getSecondGateOffset());
        ASSERT_EQ(again.getThisaurosPrompters().size(), c.prompters);
        for (size_t k = 0; k < c.prompters; ++k)
            EXPECT_EQ(again.getThisaurosPrompters()[k]->getBaseOffset(), read.getThisaurosPrompters()[k]->getBaseOffset());
    }
}

TEST_F(ShrineTest, FaultyFilesAreRefusedOrGetWhatTheyHold)
{
    const std::string data = R"(<ShrineData SacredPositionOffsetX="1" SacredPositionOffsetY="2" SacredPositionOffsetZ="3" />)";
    struct Case
    {
        const char* name;
        std::string blocks;
        const char* root;
        bool built;
        size_t prompters;
    };
    const Case cases[] = {
        // "Number" promises four locations, the block holds two: two prompters.
        {"ShortBlock", data + R"(<THISAUROSLOCATIONS Number="4"><ThisaurosLocation /><ThisaurosLocation /></THISAUROSLOCATIONS>)",
         "SHRINE", true, 2},
        // A count far beyond what the file holds costs nothing.
        {"HugeNumber", data + R"(<THISAUROSLOCATIONS Number="2147483647"><ThisaurosLocation /></THISAUROSLOCATIONS>)",
         "SHRINE", true, 1},
        // More children than "Number": only "Number" of them.
        {"LongBlock", data + R"(<THISAUROSLOCATIONS Number="1"><ThisaurosLocation /><ThisaurosLocation /></THISAUROSLOCATIONS>)",
         "SHRINE", true, 1},
        {"NoShrineData", R"(<ProgressWheelData /><FirstGateData />)", "SHRINE", false, 0},
        {"NotAShrine", data, "GATE", false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Shrine shrine(writeShrine(c.name, c.blocks, c.root), nullptr, nullptr);
        EXPECT_EQ(shrine.isBuilt(), c.built);
        EXPECT_EQ(shrine.getThisaurosPrompters().size(), c.prompters);
        shrine.buildProgressWheel();
        EXPECT_EQ(shrine.getProgressWheel(), nullptr);
    }
}

TEST_F(ShrineTest, TheWheelIsBuiltOnceAndResetToIdle)
{
    (*goals)->CurrentSoulsCounter = 37;
    Shrine shrine("..//XML//Shrines//Shrine0.xml", &Ogre::Vector3::ZERO, &Ogre::Quaternion::IDENTITY);
    ASSERT_TRUE(shrine.isBuilt());
    ASSERT_TRUE(shrine.hasProgressWheel());
    EXPECT_EQ(shrine.getProgressWheel(), nullptr);
    shrine.buildProgressWheel();
    Milestone* wheel = shrine.getProgressWheel();
    ASSERT_NE(wheel, nullptr);
    // Every scene set-up asks again: the wheel that stands is kept.
    shrine.buildProgressWheel();
    EXPECT_EQ(shrine.getProgressWheel(), wheel);
    EXPECT_EQ(wheel->getSpokes().size(), 4u);

    // A pending start begins the show at the next frame, once.
    shrine.wheelStartPending = true;
    frames(shrine, 1);
    EXPECT_FALSE(shrine.wheelStartPending);
    EXPECT_EQ(wheel->phase, Milestone::Gears);
    frames(shrine, 250);
    EXPECT_GE(wheel->phase, Milestone::Lighting);

    // A reset: back to idle, the prompters cleared, the souls counter shown in glyph numerals.
    shrine.getThisaurosPrompters()[0]->setText(0.0f, -1.0f, "Alpha", true, 0.0f);
    shrine.wheelStartPending = true;
    shrine.reset(nullptr, &Ogre::Vector3::ZERO, &Ogre::Quaternion::IDENTITY);
    EXPECT_EQ(shrine.getProgressWheel(), wheel);
    EXPECT_EQ(wheel->phase, Milestone::Idle);
    EXPECT_FALSE(shrine.wheelStartPending);
    EXPECT_EQ(shrine.getThisaurosPrompters()[0]->getState(), Prompter::Idle);
    ASSERT_NE(shrine.getPrompter(), nullptr);
    EXPECT_EQ(shrine.getPrompter()->getShownText(), Ogre::UTFString(toGlyphNumeral(37)));

    // A static element: no damage, never swallowed, massless group 12; a contact counts when the
    // other element responds to contacts.
    EXPECT_FLOAT_EQ(shrine.applyHit(humanShooter.get(), 50.0f, nullptr, nullptr, 0), 0.0f);
    EXPECT_FALSE(shrine.isSwallowable());
    EXPECT_EQ(shrine.getCollisionGroup(), 12);
    humanShooter->clearCollisionFlags();
    EXPECT_EQ(shrine.onContact(nullptr, humanShooter.get(), nullptr, Ogre::Vector3::ZERO), 1);
    humanShooter->setNoContactResponse();
    EXPECT_EQ(shrine.onContact(nullptr, humanShooter.get(), nullptr, Ogre::Vector3::ZERO), 0);
}

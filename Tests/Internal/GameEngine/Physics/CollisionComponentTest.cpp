// Collision components read from and written to their blocks, alone and as a list.

#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Physics/CollisionComponent.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// The caller supplies the document because the returned element is a node of its tree, so the
// document has to stay alive for as long as the element is used.
XmlElement* parse(XmlDocument& document, const char* text)
{
    document.parse(text);
    return document.firstChildElementAny();
}
}

TEST(CollisionComponentTest, ReadsItsBlockAndDefaultsWhatIsMissing)
{
    XmlDocument document;
    // The component is given the enclosing element and finds the "CollisionComponentData" child
    // itself, so every text here wraps the block in an outer tag.
    XmlElement* full = parse(document, R"(<C><CollisionComponentData CollisionModelFileName="CUBOID"
        ComponentScaleX="1" ComponentScaleY="2" ComponentScaleZ="1"
        ComponentLocalPositionX="0" ComponentLocalPositionY="0" ComponentLocalPositionZ="3"
        ComponentLocalOrientationW="0" ComponentLocalOrientationX="0" ComponentLocalOrientationY="1" ComponentLocalOrientationZ="0"/></C>)");
    CollisionComponent component(full);
    EXPECT_EQ(component.collisionModelFileName, "CUBOID");
    EXPECT_EQ(component.scale, Ogre::Vector3(1, 2, 1));
    EXPECT_EQ(component.localPosition, Ogre::Vector3(0, 0, 3));
    EXPECT_EQ(component.localTransform.getOrigin(), btVector3(0, 0, 3));
    // W 0 with Y 1 is a half turn about y: cos(90°) = 0 and sin(90°) = 1. The file names W first
    // while Bullet's quaternion takes x, y, z, w, so passing the parts on in file order would put
    // the 1 in z and fail here.
    EXPECT_NEAR(component.localTransform.getRotation().y(), 1.0f, 1e-6f);
    // Reading only records the model's name; it builds no collision shape.
    EXPECT_EQ(component.shape, nullptr);

    // A block without scale, position or orientation: unit scale, the owner's origin, no turn.
    XmlDocument sparse;
    CollisionComponent bare(parse(sparse, R"(<C><CollisionComponentData CollisionModelFileName="SPHEROID"/></C>)"));
    EXPECT_EQ(bare.scale, Ogre::Vector3::UNIT_SCALE);
    EXPECT_EQ(bare.localPosition, Ogre::Vector3::ZERO);
    EXPECT_EQ(bare.localOrientation, Ogre::Quaternion::IDENTITY);
    EXPECT_EQ(bare.localTransform.getOrigin(), btVector3(0, 0, 0));

    XmlDocument none;
    CollisionComponent empty(parse(none, "<C/>"));
    EXPECT_TRUE(empty.collisionModelFileName.empty());
}

// A list reads its first "Number" child elements whatever their tag; the writer's list reads back.
TEST(CollisionComponentTest, ListsReadTheirNumberOfChildrenAndWriteThemBack)
{
    // The count is the smaller of "Number" and the child elements present: 2 of three gives 2, and
    // 5 with two elements gives 2 because the comment is no element. A negative or missing
    // "Number", or no list at all, gives 0.
    const struct
    {
        const char* text;
        size_t count;
    } lists[] = {
        {R"(<P><CollisionComponents Number="2"><A/><B/><C/></CollisionComponents></P>)", 2},
        {R"(<P><CollisionComponents Number="5"><A/><!-- note --><B/></CollisionComponents></P>)", 2},
        {R"(<P><CollisionComponents Number="-3"><A/></CollisionComponents></P>)", 0},
        {R"(<P><CollisionComponents><A/></CollisionComponents></P>)", 0},
        {R"(<P/>)", 0},
    };
    for (const auto& list : lists)
    {
        XmlDocument document;
        std::vector<CollisionComponent*> components;
        CollisionComponent::loadList(parse(document, list.text), components);
        // This check does not end the test on failure, so the loop below still frees whatever was
        // loaded.
        EXPECT_EQ(components.size(), list.count) << list.text;
        for (CollisionComponent* component : components)
            delete component;
    }

    XmlDocument source;
    std::vector<CollisionComponent*> written;
    // One entry gives only a scale and the other only a position, so defaults have to survive the
    // round trip as well as values from the text.
    CollisionComponent::loadList(parse(source, R"(<P><CollisionComponents Number="2">
        <X><CollisionComponentData CollisionModelFileName="BOX" ComponentScaleX="2" ComponentScaleY="2" ComponentScaleZ="2"/></X>
        <Y><CollisionComponentData CollisionModelFileName="hull0.obj" ComponentLocalPositionX="1" ComponentLocalPositionY="0" ComponentLocalPositionZ="0"/></Y>
        </CollisionComponents></P>)"),
                                 written);
    ASSERT_EQ(written.size(), 2u);
    XmlElement block("Block");
    CollisionComponent::saveList(&block, written);
    const XmlElement* saved = block.firstChildElement("CollisionComponents");
    ASSERT_NE(saved, nullptr);
    int number = 0;
    saved->queryIntAttribute("Number", &number);
    EXPECT_EQ(number, 2);
    // The entries came in as X and Y, but the writer gives them its own tag.
    const XmlElement* data = saved->firstChildElement("CollisionComponent")->firstChildElement("CollisionComponentData");
    ASSERT_NE(data, nullptr);
    int layoutAttributes = 0;
    // The attributes are walked one by one because several share the name "$", and a lookup by
    // name could not count them.
    for (const XmlAttribute* attribute = data->attributes().first(); attribute; attribute = attribute->next())
        layoutAttributes += attribute->name() == "$";
    EXPECT_EQ(layoutAttributes, 3);

    std::vector<CollisionComponent*> read;
    // The block is read straight from memory, without being printed and parsed in between.
    CollisionComponent::loadList(&block, read);
    ASSERT_EQ(read.size(), 2u);
    for (size_t i = 0; i < read.size(); ++i)
    {
        EXPECT_EQ(read[i]->collisionModelFileName, written[i]->collisionModelFileName);
        EXPECT_EQ(read[i]->scale, written[i]->scale);
        EXPECT_EQ(read[i]->localPosition, written[i]->localPosition);
        EXPECT_EQ(read[i]->localOrientation, written[i]->localOrientation);
    }
    // The two lists hold separate objects, and saving leaves the written ones with this test, so
    // each is deleted once.
    for (auto* list : {&written, &read})
        for (CollisionComponent* component : *list)
            delete component;
}

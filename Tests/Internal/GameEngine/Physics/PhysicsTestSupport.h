#pragma once
// Stand-ins for the game's side of contacts: an element that records the questions it is asked
// and answers as told, and a physical object whose velocity, material and owner a test sets;
// and the singletons and parsed XML texts that the physics fixtures share.

#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Physics/ContactElement.h"
#include "GameEngine/Physics/PhysicalObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace PhysicsTest
{
struct Question
{
    ContactElement* asked;
    btCollisionShape* ownPart;
    ContactElement* other;
    btCollisionShape* otherPart;
    Ogre::Vector3 point;
};

class RecordingElement : public ContactElement
{
public:
    RecordingElement(std::vector<Question>& questions, int answer = 1, ContactElement* root = nullptr)
        : questions(questions), answer(answer), root(root)
    {
    }
    int onContact(btCollisionShape* ownPart, ContactElement* other, btCollisionShape* otherPart,
                  const Ogre::Vector3& point) override
    {
        questions.push_back({this, ownPart, other, otherPart, point});
        return answer;
    }
    ContactElement* getRootOwner() override { return root ? root : this; }
    int getCollisionGroup() const override { return group; }
    bool isUnitOrProjectile() const override { return false; }

    std::vector<Question>& questions;
    int answer;
    ContactElement* root;
    int group = 1;
};

class ProbeObject : public PhysicalObject
{
public:
    ProbeObject(int material, const Ogre::Vector3& velocity, ContactElement* owner = nullptr)
        : PhysicalObject("", Ogre::Vector3::UNIT_SCALE, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY, "", 0.0f),
          owner(owner), linearVelocity(velocity)
    {
        this->material = material;
    }
    void syncNodeFromBody() override { ++syncs; }
    Ogre::Vector3 getLinearVelocity() const override { return linearVelocity; }
    ContactElement* getOwnerElement() const override { return owner; }

    ContactElement* owner;
    Ogre::Vector3 linearVelocity;
    int syncs = 0;
};

// Creates the singleton unless there is one; true when this call created it.
template <typename T>
bool createIfMissing()
{
    if (Singleton<T>::instance)
        return false;
    Singleton<T>::create();
    return true;
}

// A singleton a test needs: made unless there is one, and destroyed again only when made here.
template <typename T>
class TestSingleton
{
public:
    void create() { owned = createIfMissing<T>(); }
    void destroy()
    {
        if (owned)
            Singleton<T>::destroy();
        owned = false;
    }

private:
    bool owned = false;
};

// Parsed XML texts, kept until cleared.
class ParsedTexts
{
public:
    // The root element of the parsed text.
    XmlElement* root(const std::string& text)
    {
        documents.push_back(std::make_unique<XmlDocument>());
        documents.back()->parse(text.c_str());
        XmlElement* element = documents.back()->firstChildElementAny();
        EXPECT_NE(element, nullptr) << text;
        return element;
    }
    void clear() { documents.clear(); }

private:
    std::vector<std::unique_ptr<XmlDocument>> documents;
};
}

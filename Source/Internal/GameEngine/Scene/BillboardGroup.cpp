/*
 * Fills a fixed-capacity billboard set and aims each billboard by its own direction vector. The
 * constructor makes the set and its node under one shared name, createBillboard pairs each OGRE
 * billboard with an entry, and faceTowards rewrites the directions. Entries belong to the group
 * and die with it, and the scene must outlive the group because the destructor goes back to its
 * scene manager.
 */
#include "GameEngine/Scene/BillboardGroup.h"

#include "GameEngine/Scene/Scene.h"

#include <OgreBillboard.h>
#include <OgreBillboardSet.h>
#include <OgreResourceGroupManager.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

BillboardGroup::BillboardGroup(Scene* scene, const std::string& name, const std::string& materialName)
    : scene(scene), name(name)
{
    Ogre::SceneManager* sceneManager = scene->getSceneManager();
    billboardSet = sceneManager->createBillboardSet(name, capacity);
    billboardSet->setMaterialName(materialName, Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
    billboardSet->setCullIndividually(true);
    // With this type each billboard is perpendicular to its own mDirection, which is what lets
    // faceTowards turn them one by one.
    billboardSet->setBillboardType(Ogre::BBT_PERPENDICULAR_SELF);
    Ogre::SceneNode* node = sceneManager->createSceneNode(name);
    node->attachObject(billboardSet);
    sceneManager->getRootSceneNode()->addChild(node);
    entries.reserve(capacity);
}

BillboardGroup::~BillboardGroup()
{
    for (BillboardEntry* entry : entries)
    {
        billboardSet->removeBillboard(entry->billboard);
        delete entry;
    }
    entries.clear();
    Ogre::SceneManager* sceneManager = scene->getSceneManager();
    // The node is found again by name, as no pointer to it is kept, and is skipped if it has
    // already gone.
    if (sceneManager->hasSceneNode(name))
        sceneManager->getSceneNode(name)->detachAllObjects();
    sceneManager->destroyBillboardSet(name);
    if (sceneManager->hasSceneNode(name))
        sceneManager->destroySceneNode(name);
}

BillboardEntry* BillboardGroup::createBillboard()
{
    if (entries.size() >= static_cast<size_t>(capacity))
        return nullptr;
    BillboardEntry* entry = new BillboardEntry();
    entry->billboard = billboardSet->createBillboard(Ogre::Vector3::ZERO, Ogre::ColourValue::White);
    entry->group = this;
    if (billboardSet->getBillboardType() == Ogre::BBT_ORIENTED_SELF)
        entry->billboard->mDirection = Ogre::Vector3::UNIT_Z;
    else if (billboardSet->getBillboardType() == Ogre::BBT_PERPENDICULAR_SELF)
        entry->billboard->mDirection = Ogre::Vector3::UNIT_X;
    entries.push_back(entry);
    return entry;
}

void BillboardGroup::faceTowards(const Ogre::Vector3& point)
{
    for (BillboardEntry* entry : entries)
    {
        // For a billboard at the origin and the point (0, 3, 4) the length is 5 and the direction
        // (0, 0.6, 0.8).
        const Ogre::Vector3 d = point - entry->billboard->getPosition();
        const float length = d.length();
        entry->billboard->mDirection = length > 0.0f ? d / length : d;
    }
}

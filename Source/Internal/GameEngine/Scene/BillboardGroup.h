#pragma once
// A named OGRE billboard set of at most ten billboards on a scene node of its own under the
// scene's root node. The cloud layers build their clouds from groups and turn the billboards
// towards a point every frame.

#include <OgreVector.h>

#include <string>
#include <vector>

namespace Ogre
{
class Billboard;
class BillboardSet;
}

class Scene;
class BillboardGroup;

struct BillboardEntry
{
    Ogre::Billboard* billboard = nullptr; // owned by the group's set
    BillboardGroup* group = nullptr;
};

class BillboardGroup
{
public:
    static constexpr int capacity = 10;

    BillboardGroup(Scene* scene, const std::string& name, const std::string& materialName);
    ~BillboardGroup();
    BillboardGroup(const BillboardGroup&) = delete;
    BillboardGroup& operator=(const BillboardGroup&) = delete;

    // Null once the group holds ten billboards.
    BillboardEntry* createBillboard();
    // Turns every billboard's own direction towards the point (zero when it sits on it).
    void faceTowards(const Ogre::Vector3& point);

    Ogre::BillboardSet* getBillboardSet() const { return billboardSet; }
    size_t size() const { return entries.size(); }

private:
    Ogre::BillboardSet* billboardSet = nullptr;
    Scene* scene = nullptr;
    std::string name;
    std::vector<BillboardEntry*> entries; // owned
};

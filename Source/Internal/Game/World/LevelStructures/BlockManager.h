#pragma once
// Builds the block walls of a level: rectangular matrices of cube blocks described in the goals
// file, solid or hollow, some of whose blocks are gas blocks (kind 1) or bonus blocks (kind 2).
// The mission reader also asks it for single blocks. Blocks are pooled by kind.

#include "Game/World/Elements/PooledElementManager.h"

#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <cstdint>
#include <vector>

class Block;
class XmlElement;

class BlockManager : public PooledElementManager
{
public:
    static constexpr int32_t poolCapacity = 1000;
    // The most cells a block matrix may have along one axis: a full matrix fills the pool.
    static constexpr int maximumMatrixDimension = 10;
    // The edge of a block at scale 14 plus a tenth.
    static constexpr float spacing = 16.165813f + 1.6165813f;
    static constexpr float blockScale = 14.0f;
    // A cell that a hollow matrix removes.
    static constexpr int removedCell = -1;

    BlockManager();
    ~BlockManager() override;
    BlockManager(const BlockManager&) = delete;
    BlockManager& operator=(const BlockManager&) = delete;

    // A pooled block of the kind reset there, or a new one from its template; scaled 14 and set
    // up by kind. Null when the template builds no element.
    Block* createBlock(int kind, const Ogre::Vector3& position, const Ogre::Quaternion& orientation);
    // The "BlocksMatrix" children of a mission's "BLOCKSMATRICES" element, up to its "Number"
    // (stopping at the last child present; a missing count reads none).
    void readBlocksMatrices(XmlElement* blocks, const Ogre::Vector3& position, const Ogre::Quaternion& orientation,
                            float scale);
    void buildBlocksMatrix(XmlElement* matrix, const Ogre::Vector3& position, const Ogre::Quaternion& orientation,
                           float scale);

    // The kind of every cell of an nx x ny x nz matrix in cell order (i fastest, then j, then k):
    // removedCell for the interior of a hollow matrix, the first type1 remaining cells kind 1,
    // the next type2 kind 2, the rest kind 0.
    static std::vector<int> cellKinds(int nx, int ny, int nz, bool hollow, int type1, int type2);
    // The template of a kind ("..//XML//Blocks//Block" + digit + ".xml"; no digit outside 0..2).
    static std::string templatePath(int kind);
};

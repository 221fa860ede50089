/*
 * Builds walls of blocks out of the matrices in a level's XML. Each matrix is first laid out as a
 * flat list of kinds, with x running fastest, then y, then z; the list is then walked, and each
 * kept cell becomes a block at a place worked out from its index. Both steps must agree on that
 * index order. Blocks come from a pool, so createBlock sets scale and drop on new and reused ones
 * alike.
 */
#include "Game/World/LevelStructures/BlockManager.h"

#include "Game/Rules/SessionManager.h"
#include "Game/World/LevelStructures/Block.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReadScope.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReport.h"

#include <algorithm>
#include <string>

namespace
{
// A null parent or a missing child gives 0, which assignKind takes as no cells.
int readCount(XmlElement* parent, const char* child)
{
    int count = 0;
    if (XmlElement* element = parent ? parent->firstChildElement(child) : nullptr)
        element->queryIntAttribute("Number", &count);
    return count;
}

// Gives the next count cells that are not removed the kind, from cell onwards; answers the
// cell after the last one given.
size_t assignKind(std::vector<int>& cells, size_t cell, int count, int kind)
{
    // A removed cell is stepped over without using up the count: in {0, removed, 0, 0}, a count of
    // 2 from cell 0 fills cells 0 and 2 and answers 3. A count larger than the cells left ends at
    // cells.size(), from where a further call gives nothing.
    for (int given = 0; given < count && cell < cells.size(); ++cell)
        if (cells[cell] != BlockManager::removedCell)
        {
            cells[cell] = kind;
            ++given;
        }
    return cell;
}
}

BlockManager::BlockManager() : PooledElementManager(poolCapacity) {}

BlockManager::~BlockManager() = default;

std::string BlockManager::templatePath(int kind)
{
    std::string path = "..//XML//Blocks//Block";
    // Kind 1 gives "..//XML//Blocks//Block1.xml"; a kind outside 0 to 2 gives the unnumbered
    // "Block.xml" in the same folder.
    if (kind >= 0 && kind <= 2)
        path += std::to_string(kind);
    return path + ".xml";
}

Block* BlockManager::createBlock(int kind, const Ogre::Vector3& position, const Ogre::Quaternion& orientation)
{
    Block* block = nullptr;
    if (Element* pooled = pool.acquire(kind))
    {
        block = static_cast<Block*>(pooled);
        block->reset(nullptr, &position, &orientation);
    }
    else
    {
        const std::string path = templatePath(kind);
        block = new Block(path, &position, &orientation);
        if (Element::discardIfNotBuilt(block, path))
            return nullptr;
        pool.add(block, kind);
    }
    block->setScale(Ogre::Vector3(blockScale));
    // This has to follow the reset or construction above, since both put the drop back to -1 and
    // spawnsEnemies to false.
    block->droppedItemKind = kind == 1 ? 7 : 12;
    if (kind == 1)
    {
        const SessionManager* session = Singleton<SessionManager>::instance;
        const Ogre::ColourValue prime = session ? session->getPlayerColour() : Ogre::ColourValue::White;
        static const std::vector<std::string> glyphs{"CuboidGlyphSolar"};
        // The emissive colour is a quarter of the player's, so 0.8 becomes 0.2, with alpha kept.
        // It is set at each placement, as a reused block may carry an earlier colour.
        const Ogre::ColourValue glow(prime.r * 0.25f, prime.g * 0.25f, prime.b * 0.25f, prime.a);
        block->setMaterialParameters(prime, glow, &glyphs, true);
        block->spawnsEnemies = true;
    }
    return block;
}

std::vector<int> BlockManager::cellKinds(int nx, int ny, int nz, bool hollow, int type1, int type2)
{
    if (nx <= 0 || ny <= 0 || nz <= 0)
        return {};
    // Each factor is widened before multiplying, so the product is not formed in int. Cells that
    // neither type count reaches stay kind 0.
    std::vector<int> cells(static_cast<size_t>(nx) * static_cast<size_t>(ny) * static_cast<size_t>(nz), 0);
    // Removing 1 to n - 2 on each axis leaves a shell one cell thick: a 3 by 3 by 3 matrix loses
    // only cell 1 + 3 * (1 + 3 * 1) = 13 and keeps 26. If an axis has fewer than three cells,
    // nothing is removed.
    if (hollow)
        for (int k = 1; k < nz - 1; ++k)
            for (int j = 1; j < ny - 1; ++j)
                for (int i = 1; i < nx - 1; ++i)
                    cells[static_cast<size_t>(i + nx * (j + ny * k))] = removedCell;
    // Type 2 carries on where type 1 stopped: with counts 4 and 3 and no removed cells, cells 0 to
    // 3 become kind 1 and cells 4 to 6 kind 2.
    const size_t next = assignKind(cells, 0, type1, 1);
    assignKind(cells, next, type2, 2);
    return cells;
}

void BlockManager::readBlocksMatrices(XmlElement* blocks, const Ogre::Vector3& position,
                                      const Ogre::Quaternion& orientation, float scale)
{
    if (!blocks)
        return;
    // What the objects this block places say about its values names the file.
    const XmlReadScope reading(xmlSourcePath(blocks));
    int count = 0;
    blocks->queryIntAttribute("Number", &count);
    XmlElement* matrix = blocks->firstChildElement("BlocksMatrix");
    // The walk ends at the promised number or after the last matrix, whichever comes first.
    for (int index = 0; index < count && matrix; ++index, matrix = matrix->nextSiblingElement("BlocksMatrix"))
        buildBlocksMatrix(matrix, position, orientation, scale);
}

void BlockManager::buildBlocksMatrix(XmlElement* matrix, const Ogre::Vector3& position,
                                     const Ogre::Quaternion& orientation, float scale)
{
    if (!matrix)
        return;
    int nx = 0;
    int ny = 0;
    int nz = 0;
    // Without this block the sizes stay 0 and cellKinds answers an empty list, so the loop below,
    // which divides by nx and ny, is not entered.
    if (XmlElement* dimensions = matrix->firstChildElement("DimensionsData"))
    {
        dimensions->queryIntAttribute("DimensionX", &nx, 0, maximumMatrixDimension);
        dimensions->queryIntAttribute("DimensionY", &ny, 0, maximumMatrixDimension);
        dimensions->queryIntAttribute("DimensionZ", &nz, 0, maximumMatrixDimension);
    }
    Ogre::Vector3 local = Ogre::Vector3::ZERO;
    if (XmlElement* placement = matrix->firstChildElement("LocalPositionData"))
        placement->queryVector3Attribute("LocalPosition", &local);
    const bool hollow = matrix->firstChildElement("HollowMatrix") != nullptr;
    const std::vector<int> cells = cellKinds(nx, ny, nz, hollow, readCount(matrix, "Type1BlocksData"),
                                             readCount(matrix, "Type2BlocksData"));
    const Ogre::Vector3 x = orientation.xAxis();
    const Ogre::Vector3 y = orientation.yAxis();
    const Ogre::Vector3 z = orientation.zAxis();
    // The scale stretches only the matrix's local position; the blocks keep blockScale and spacing
    // whatever it is.
    const Ogre::Vector3 centre = position + orientation * (local * scale);
    for (size_t cell = 0; cell < cells.size(); ++cell)
    {
        if (cells[cell] == removedCell)
            continue;
        // These three lines undo the index i + nx * (j + ny * k): cell 14 of a 3 by 3 by 3 matrix
        // gives i = 2, j = 4 % 3 = 1 and k = 1.
        const float i = static_cast<float>(cell % static_cast<size_t>(nx));
        const float j = static_cast<float>(cell / static_cast<size_t>(nx) % static_cast<size_t>(ny));
        const float k = static_cast<float>(cell / (static_cast<size_t>(nx) * static_cast<size_t>(ny)));
        // Taking off half of n - 1 puts the middle of the matrix on centre: three cells lie at -1,
        // 0 and 1, two at -0.5 and 0.5, counted in steps of spacing along the turned axes.
        const Ogre::Vector3 offset = (i - (nx - 1) * 0.5f) * x + (j - (ny - 1) * 0.5f) * y + (k - (nz - 1) * 0.5f) * z;
        createBlock(cells[cell], centre + spacing * offset, orientation);
    }
}

/*
 * Handles a wall cube's placement, contacts, death and kill report. What it drops and whether it
 * calls enemies must be set from outside after each construction or reset, because both clear
 * them. While the block materialises, a contact can remove what stands in its way; after that, a
 * contact with another element only answers whether that element responds.
 */
#include "Game/World/LevelStructures/Block.h"

#include "Game/Rules/GoalManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/Units/Core/PopulationController.h"
#include "Game/World/Items/ItemManager.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlFile.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReadScope.h"

#include <algorithm>

Block::Block(const std::string& path, const Ogre::Vector3* position, const Ogre::Quaternion* orientation)
    : Element(nullptr, path, position, orientation)
{
    const XmlReadScope reading(path); // what is built from the file names it in the log
    XmlDocument document;
    if (!XmlFile::loadRoot(&document, path, "BLOCK"))
        return;
    placementSetUp();
    // 4: the lock-on class of exposed vital cores.
    setQueryFlags(4);
}

Block::~Block() = default;

void Block::placementSetUp()
{
    // Shared by the constructor and reset, so a reused block starts with no drop and no enemies
    // from its last placement.
    enableSimulation(isUnitOrProjectile());
    clearCollisionFlags();
    droppedItemKind = -1;
    spawnsEnemies = false;
}

void Block::reset(Player* newOwner, const Ogre::Vector3* position, const Ogre::Quaternion* orientation)
{
    Element::reset(newOwner, position, orientation);
    placementSetUp();
}

void Block::saveTemplate(const std::string& path)
{
    writeTemplate(path, "BLOCK");
}

void Block::saveData(XmlElement* root)
{
    Element::saveData(root);
    if (!root)
        return;
    XmlFile::addSeparator(root);
    XmlFile::addElement(root, "BlockData");
    XmlFile::addSeparator(root);
}

void Block::destroy(bool withEffects)
{
    // The drop comes first because it reads the block's position and needs the block still alive.
    // A block that is already dead, or one removed without effects, leaves nothing.
    if (isAlive() && withEffects)
        dropItem();
    Element::destroy(withEffects);
}

void Block::dropItem()
{
    if (droppedItemKind == -1)
        return;
    const SessionManager* session = Singleton<SessionManager>::instance;
    Ogre::Vector3 position;
    Ogre::Quaternion orientation;
    getPosition(position);
    getOrientation(orientation);
    // Without a session the item is still created, only with a null player.
    if (ItemManager* items = Singleton<ItemManager>::instance)
        items->createItem(session ? session->player : nullptr, droppedItemKind, &position, &orientation, 0, true);
    if (droppedItemKind == 2)
        if (GoalManager* goals = Singleton<GoalManager>::instance)
            goals->onEvent(2002);
}

int Block::onContact(btCollisionShape*, ContactElement* other, btCollisionShape*, const Ogre::Vector3&)
{
    Element* element = dynamic_cast<Element*>(other);
    if (!element)
        return 1;
    const bool response = element->hasContactResponse();
    // Clearing the space needs a materialising block and a solid element that either responds to
    // contacts or is itself materialising. Everything else leaves here with the plain answer.
    if (!isMaterialising() || !element->isSolid() || (!response && !element->isMaterialising()))
        return response ? 1 : 0;
    if (response)
    {
        // A block materialising into something solid destroys it.
        element->destroyAfter(0.0f);
        return 1;
    }
    // Reached only when the other element is solid, still materialising and without contact
    // response: it vanishes, and no response is asked for.
    element->vanish(0.0f);
    return 0;
}

void Block::reportKillFirst()
{
    if (!spawnsEnemies)
        return;
    const float m = std::clamp(getMeanScale(), 0.0f, 30.0f);
    // The cast cuts off the fraction: scale 0 gives 1, scale 15 gives 15 / 30 * 11 + 1 = 6.5 and
    // so 6, and scale 30 or more gives 12.
    const int count = std::max(static_cast<int>(m / 30.0f * 11.0f + 1.0f), 1);
    Ogre::Vector3 position;
    getPosition(position);
    if (PopulationController* population = Singleton<PopulationController>::instance)
        population->requestSpawn(count, 9, 0.25f * m, position, 0);
}

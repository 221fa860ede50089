/*
 * Builds a row of items, a block matrix and three spawners for a test level, then keeps them
 * running on timers. The constructor first makes sure the singletons exist, then lays the row,
 * reads the matrix and places the spawners through the three manager pointers it keeps. After
 * that, fixedUpdate runs the managers' logic steps, while update advances the show's own clock,
 * which times the gauges, the shots at the blocks and the relaying of the row. Origin shifts add
 * up in offset, so that items laid later line up with those already moved.
 */
#include "Game/States/Sandbox/ItemSandbox.h"

#include "Game/Presentation/EventPresenter.h"
#include "Game/Presentation/HudManager.h"
#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/BackupManager.h"
#include "Game/Rules/GoalManager.h"
#include "Game/Rules/ScoreManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/States/Sandbox/FieldSandbox.h"
#include "Game/States/Sandbox/WorldDrivers.h"
#include "Game/Units/Core/PopulationController.h"
#include "Game/Units/Core/Unit.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/World/LevelStructures/Block.h"
#include "Game/World/LevelStructures/BlockManager.h"
#include "Game/World/Items/ItemGauge.h"
#include "Game/World/Items/ItemGasBottle.h"
#include "Game/World/Items/ItemManager.h"
#include "Game/World/Items/ItemMarker.h"
#include "Game/World/Items/ItemRules.h"
#include "Game/World/Landmarks/ShrineManager.h"
#include "Game/World/LevelStructures/SpawnerManager.h"
#include "Game/World/LevelStructures/TotemManager.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlFile.h"

namespace
{
const char* const goalsPath = "..//XML//Sandbox//ItemSandboxGoals.xml";
// The row starts a little ahead of the ship's start and spreads over a stretch of the loop.
constexpr float firstAngle = 0.12f;
constexpr float angleStep = 0.05f;
// The matrix and the spawners stand this far outside the loop, clear of the ship's path.
const Ogre::Vector3 matrixPlace(150.0f, 0.0f, -85.0f);
const float spawnerAngles[3] = {0.6f, 1.4f, 2.2f};
// Gauges drain while spent and are refilled after this long.
constexpr float spendSeconds = 3.0f;

bool isGauge(int kind)
{
    // rideGauges casts an item of these kinds to ItemGauge without a check, so a kind may be
    // listed here only if its items are of that class.
    return kind == 8 || kind == 9 || kind == 16 || kind == 17;
}

Ogre::Vector3 outside(float angle)
{
    // Scaling moves the point away from the origin before the lift is added: a loop point at
    // (1000, 0, 0) gives (1200, 30, 0).
    return FieldSandbox::loopPoint(angle) * 1.2f + Ogre::Vector3(0.0f, 30.0f, 0.0f);
}
}

ItemSandbox::ItemSandbox(Element* ship, WorldDrivers* drivers) : ship(ship)
{
    // Only singletons that don't exist yet are made and owned. The order also sets the teardown,
    // which runs backwards, so the spawner, block and item managers go before the rule managers
    // made ahead of them.
    owned.create<GoalManager>();
    owned.create<ScoreManager>();
    owned.create<SessionManager>();
    AreaCatalogue* areas = owned.create<AreaCatalogue>();
    owned.create<BackupManager>();
    owned.create<HudManager>();
    owned.create<EventPresenter>();
    owned.create<PopulationController>();
    owned.create<UnitManager>();
    owned.create<TotemManager>();
    owned.create<ShrineManager>();
    items = owned.create<ItemManager>();
    blocks = owned.create<BlockManager>();
    spawners = owned.create<SpawnerManager>();

    SessionManager* session = Singleton<SessionManager>::instance;
    // A session that already has a player unit is left alone. The flag records that the values
    // were set here, so the destructor clears nothing that belongs to someone else.
    if (ship && !session->playerUnit)
    {
        session->playerUnit = ship->asUnit();
        session->player = ship->getOwner();
        ownsSessionUnit = true;
    }
    if (areas->areas.empty())
        areas->areas = {{Ogre::ColourValue(0.4f, 0.7f, 1.0f), false, ""},
                        {Ogre::ColourValue(1.0f, 0.6f, 0.3f), false, ""},
                        {Ogre::ColourValue(0.7f, 0.4f, 1.0f), true, ""}};
    // The step moves what is already placed and also sums the shifts. After shifts of -100 and -50
    // along z, offset.z is -150, which layRow adds to the loop points it computes afresh.
    if (drivers)
        drivers->shiftSteps.push_back([this](const Ogre::Vector3& shift) {
            offset += shift;
            items->shiftOrigin(shift);
            blocks->shiftOrigin(shift);
            spawners->shiftOrigin(shift);
        });

    // These calls use the manager pointers and the session's state, so they come after the set-up
    // above.
    layRow();
    readMatrix();
    for (int kind = 0; kind < 3; ++kind)
        spawners->createSpawner(kind, outside(spawnerAngles[kind]), Ogre::Quaternion::IDENTITY);
}

ItemSandbox::~ItemSandbox()
{
    SessionManager* session = Singleton<SessionManager>::instance;
    // The session manager may be one that owned destroys, so its pointers are cleared first. If it
    // was made elsewhere it lives on, and must not keep pointing at this show's ship.
    if (ownsSessionUnit && session)
    {
        session->playerUnit = nullptr;
        session->player = nullptr;
    }
    owned.destroyAll();
}

void ItemSandbox::layRow()
{
    Player* owner = ship ? ship->getOwner() : nullptr;
    for (int kind = 0; kind < ItemRules::kindCount; ++kind)
    {
        // A kind still in play is skipped, so the repeated calls from update replace only what has
        // gone and never double an item.
        if (items->findNearestItem(kind))
            continue;
        // The angle depends on the kind alone, so a relaid item returns to its old place in the
        // row: kind 10 lies at 0.12 + 10 * 0.05 = 0.62.
        const float angle = firstAngle + angleStep * static_cast<float>(kind);
        const Ogre::Vector3 place = FieldSandbox::loopPoint(angle) + offset;
        const Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
        // This kind is made by its own call, which takes a message number in place of the kind.
        if (kind == 14)
        {
            items->createMessageItem(4000 + 450, owner, place, orientation);
            continue;
        }
        if (!items->createItem(owner, kind, &place, &orientation, 0, true))
            continue;
        // getLastItem is read only after createItem has succeeded; after a failure it could not
        // stand for this kind.
        Item* item = items->getLastItem();
        if (kind == 1)
            if (ItemMarker* marker = item->asItemMarker())
                marker->assignNextArea();
        if (kind == 6)
            item->startBonusTimer(30.0f);
    }
    logLine("Item sandbox: the row of items is laid", 3);
}

void ItemSandbox::readMatrix()
{
    XmlDocument document;
    XmlElement* root = XmlFile::loadRoot(&document, goalsPath, "MISSIONS");
    XmlElement* mission = root ? root->firstChildElement("MISSION") : nullptr;
    XmlElement* matrices = mission ? mission->firstChildElement("BLOCKSMATRICES") : nullptr;
    if (!matrices)
    {
        logLine(std::string("Item sandbox: no block matrices in ") + goalsPath, 2);
        return;
    }
    Ogre::Vector3 reference = Ogre::Vector3::ZERO;
    // Without the attribute the reference stays zero, and the matrix stands at matrixPlace plus
    // the shifts so far.
    if (XmlElement* data = mission->firstChildElement("MissionData"))
        data->queryVector3Attribute("ReferencePosition", &reference);
    blocks->readBlocksMatrices(matrices, reference + matrixPlace + offset, Ogre::Quaternion::IDENTITY, 1.0f);
    // Each active block is materialised at the pose it already has. The getters fill the two
    // locals and their results are passed straight on.
    for (const auto& entry : blocks->getPool().getActive())
    {
        Ogre::Vector3 position;
        Ogre::Quaternion orientation;
        entry.object->materialise(entry.object->getPosition(position), entry.object->getOrientation(orientation));
    }
}

void ItemSandbox::rideGauges()
{
    if (!ship)
        return;
    Ogre::Vector3 position;
    Ogre::Quaternion orientation;
    ship->getPosition(position);
    ship->getOrientation(orientation);
    const Ogre::Vector3 scale = ship->getScale();
    // Whole spans of three seconds alternate: at 2 s the quotient is 0 and the gauges drain, at 4
    // s it is 1 and they rest, at 7 s it is 2 and they drain again.
    const bool spending = static_cast<int>(seconds / spendSeconds) % 2 == 0;
    for (const auto& entry : items->getPool().getActive())
    {
        if (!isGauge(entry.typeId))
            continue;
        ItemGauge* gauge = static_cast<ItemGauge*>(entry.object);
        // Gauges hung on a ship (the pilot show's gas bottles) ride with it and are its to spend.
        if (gauge->isAttached())
            continue;
        // The attach point is scaled in the ship's own axes, then turned, then moved. With scale
        // 3, no turn and the ship at (10, 0, 0), an attach point of (0, 2, 0) ends at (10, 6, 0).
        gauge->setPosition(position + orientation * (gauge->getAttachPosition() * scale));
        gauge->setOrientation(orientation);
        // This catches the one step on which draining ends, so it must read inUse before setInUse
        // changes it below.
        if (gauge->inUse && !spending)
        {
            gauge->updateCounterText(1.0f);
            gauge->ringPulse = 0.0f;
        }
        gauge->setInUse(spending);
        if (ItemGasBottle* bottle = dynamic_cast<ItemGasBottle*>(gauge))
            bottle->streamAim = orientation * Ogre::Vector3::NEGATIVE_UNIT_Z;
    }
}

void ItemSandbox::shootBlock()
{
    for (const auto& entry : blocks->getPool().getActive())
    {
        Element* block = entry.object;
        // Broken blocks and those still growing in are passed over. The first one left takes the
        // hit and the loop ends, so a call costs at most one shot, and a block that survives can
        // be hit again next time.
        if (!block->isAlive() || block->isMaterialising())
            continue;
        ++shots;
        block->applyHit(ship, 100.0f, nullptr, nullptr, 0);
        if (block->getLife() <= 0.0f)
            logLine("Item sandbox: a block breaks and leaves its item", 3);
        return;
    }
}

void ItemSandbox::fixedUpdate()
{
    items->update();
    blocks->update();
    spawners->update();
}

void ItemSandbox::update()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    // Timers move only on render steps and with the time scale, so a time scale of zero holds the
    // gauges, shots and relays. The managers' frame work below runs on every pass.
    if (clock && clock->renderStep)
    {
        seconds += clock->renderStepSeconds * clock->timeScale;
        rideGauges();
        if (seconds >= nextShot)
        {
            // The due time advances by the interval rather than being set from the current time,
            // so shots fall at 6.0, 7.2, 8.4 s and so on. After a long step, at most one shot is
            // fired per render step until the timer has caught up.
            nextShot += hitIntervalSeconds;
            shootBlock();
        }
        if (seconds >= nextRelay)
        {
            nextRelay += relaySeconds;
            layRow();
        }
    }
    items->updateFrame();
    blocks->updateFrame();
    spawners->updateFrame();
}

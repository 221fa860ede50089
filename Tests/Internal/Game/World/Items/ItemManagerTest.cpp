// The item manager on the game's own item files: the class each kind builds, reuse and the
// create flag, colours by kind, extra-bonus scores, thisauros records with their stages and
// notifications, restored collections, pending requests served last first and emptied by a
// clear, goal items, and the nearest (tracked) item.

#include "Game/World/Items/ItemBonus.h"
#include "Game/World/Items/ItemExtraBonus.h"
#include "Game/World/Items/ItemGauge.h"
#include "Game/World/Items/ItemAddOn1Pack.h"
#include "Game/World/Items/ItemGasBottle.h"
#include "Game/World/Items/ItemMarker.h"
#include "Game/World/Items/ItemMessage.h"
#include "Game/World/Items/ItemRules.h"
#include "Game/World/Items/ItemAddOn1.h"
#include "Game/World/Items/ItemArmourUp.h"
#include "Game/World/Items/ItemGas.h"
#include "Game/World/Items/ItemKey.h"
#include "Game/World/Items/ItemSoulVial.h"
#include "Game/World/Items/ItemThisauros.h"
#include "Game/World/Items/ItemWeaponUp.h"
#include "GameEngine/Scene/Prompter.h"

#include "Internal/Game/Presentation/HudTestSupport.h"
#include "Internal/Game/World/ItemTestSupport.h"

#include <functional>

namespace
{
using ItemManagerTest = ItemWorldTest;

// Compares all four channels with a tolerance, since the expected colours below are float products
// such as 0.74f * 0.2f. Alpha counts too, so a right hue with another alpha fails.
bool sameColour(const Ogre::ColourValue& a, const Ogre::ColourValue& b)
{
    return std::abs(a.r - b.r) < 1e-5f && std::abs(a.g - b.g) < 1e-5f && std::abs(a.b - b.b) < 1e-5f &&
           std::abs(a.a - b.a) < 1e-5f;
}
}

namespace
{
// Mission records from (status, goal notice) pairs.
std::vector<MissionRecord> records(const std::vector<std::pair<int, int>>& pairs)
{
    // Only the status and the goal notice are set; the other fields keep their defaults. The order
    // of the pairs becomes the order of the missions.
    std::vector<MissionRecord> list;
    for (const auto& [status, notice] : pairs)
    {
        MissionRecord record;
        record.status = status;
        record.goalNotice = notice;
        list.push_back(record);
    }
    return list;
}
}

TEST_F(ItemManagerTest, EveryKindBuildsItsClassFromItsFile)
{
    using Check = std::function<bool(Item*)>;
    // The null pointer passed in carries nothing but its type: decltype(typed) is the target of
    // the dynamic_cast, and a failed cast gives null, which the function turns into false. A class
    // derived from the expected one would pass as well.
    const auto is = [](auto* typed) { return Check([](Item* item) { return dynamic_cast<decltype(typed)>(item); }); };
    // The position in this list is the kind number, so a new kind needs its entry at the matching
    // place. If kindCount outgrew the list, the remaining entries would be empty functions, which
    // throw when called.
    const Check checks[ItemRules::kindCount] = {
        is((ItemMarker*)nullptr),    is((ItemMarker*)nullptr),     is((ItemWeaponUp*)nullptr),
        is((ItemThisauros*)nullptr), is((ItemSoulVial*)nullptr),   is((ItemArmourUp*)nullptr),
        is((ItemBonus*)nullptr),     is((ItemGas*)nullptr),        is((ItemGasBottle*)nullptr),
        is((ItemGasBottle*)nullptr), is((ItemExtraBonus*)nullptr), is((ItemExtraBonus*)nullptr),
        is((ItemExtraBonus*)nullptr), is((ItemKey*)nullptr),       is((ItemMessage*)nullptr),
        is((ItemAddOn1*)nullptr),    is((ItemAddOn1Pack*)nullptr), is((ItemAddOn1Pack*)nullptr),
        is((ItemMarker*)nullptr)};
    for (int kind = 0; kind < ItemRules::kindCount; ++kind)
    {
        Item* item = make(kind);
        ASSERT_TRUE(item) << kind;
        EXPECT_TRUE(item->isBuilt()) << kind;
        EXPECT_TRUE(checks[kind](item)) << kind;
        // The whole || chain is the condition of the ?: because that binds more loosely. Both gas
        // bottles (8, 9) and both add-on packs (16, 17) expect group 11, the other kinds group 8.
        EXPECT_EQ(item->getCollisionGroup(), kind == 8 || kind == 9 || kind == 16 || kind == 17 ? 11 : 8) << kind;
        EXPECT_EQ(items->getLastCreationTimes()[static_cast<size_t>(kind)], clock->gameMs) << kind;
    }
    // The variant is not the kind less ten: kind 11 carries variant 2 and kind 12 variant 1.
    // Swapping them would go unnoticed in the loop above, where all three share one class.
    EXPECT_EQ(dynamic_cast<ItemExtraBonus*>(make(10))->getVariant(), 0);
    EXPECT_EQ(dynamic_cast<ItemExtraBonus*>(make(11))->getVariant(), 2);
    EXPECT_EQ(dynamic_cast<ItemExtraBonus*>(make(12))->getVariant(), 1);
    // Kind 18 shares ItemMarker with kinds 0 and 1, so the class check cannot tell them apart.
    // What sets it apart is its state after creation: attracted, marking an area, not respawning
    // and with an expiry time.
    ItemMarker* omega = dynamic_cast<ItemMarker*>(make(18));
    EXPECT_TRUE(omega->isAttracted());
    EXPECT_TRUE(omega->getMarksArea());
    EXPECT_FALSE(omega->getRespawns());
    EXPECT_EQ(omega->getTargetArea(), -2); // no areas loaded: the count less two
    EXPECT_NE(omega->getExpiryTime(), 0u);
}

TEST_F(ItemManagerTest, ReuseAndTheCreateFlag)
{
    const Ogre::Vector3 origin = Ogre::Vector3::ZERO;
    const Ogre::Quaternion identity = Ogre::Quaternion::IDENTITY;
    // The last argument is the create flag. With it false the manager may only reuse a free item,
    // and the pool holds none yet, so the call fails and leaves no active item behind.
    EXPECT_FALSE(items->createItem(player.get(), 4, &origin, &identity, 0, false));
    EXPECT_TRUE(items->getPool().getActive().empty());
    EXPECT_EQ(items->getLastItem(), nullptr);

    // The clear returns this item to the pool instead of deleting it, which is why the pointer can
    // still be compared and read afterwards. The call without the create flag then hands out the
    // very same object, moved to its new position.
    Item* first = make(4);
    items->clear();
    EXPECT_EQ(items->getLastItem(), nullptr);
    const Ogre::Vector3 there(5.0f, 6.0f, 7.0f);
    EXPECT_TRUE(items->createItem(player.get(), 4, &there, &identity, 0, false));
    EXPECT_EQ(items->getLastItem(), first);
    Ogre::Vector3 position;
    EXPECT_EQ(first->getPosition(position), there);
    // None free any more: the failed call keeps the earlier item as the last one.
    EXPECT_FALSE(items->createItem(player.get(), 4, &there, &identity, 0, false));
    EXPECT_EQ(items->getLastItem(), first);
}

TEST_F(ItemManagerTest, ColoursByKind)
{
    session->primeColour = Ogre::ColourValue(0.2f, 0.4f, 0.6f, 1.0f);
    // The alpha of 0.5 is deliberately not 1: the expectation for kind 18 has full alpha, so it
    // shows that the alpha is not carried over.
    session->finalColour = Ogre::ColourValue(1.0f, 0.5f, 0.0f, 0.5f);
    player->colour[0] = 0.9f;
    player->colour[1] = 0.1f;
    player->colour[2] = 0.3f;
    auto* areas = Singleton<AreaCatalogue>::instance;
    // The first area is an ordinary one and the second the limbus area. Their colours differ
    // clearly, so each case shows which of the two a kind takes.
    areas->areas = {{Ogre::ColourValue(0.1f, 0.9f, 0.1f), false, ""}, {Ogre::ColourValue(0.7f, 0.2f, 0.9f), true, ""}};
    const Ogre::ColourValue limbus(0.7f, 0.2f, 0.9f);
    const Ogre::ColourValue extra(0.82f * 0.2f, 0.74f * 0.2f, 0.39f * 0.2f, 1.0f);
    // One or more kinds for each colour source: 3, 13 and 15 take the limbus area's colour, 6 the
    // player's, 10 and 12 a fixed one, and 0 and 2 the first area's. Kind 18 takes the final
    // colour times 0.7, so (1, 0.5, 0) becomes (0.7, 0.35, 0).
    const struct
    {
        int kind;
        Ogre::ColourValue colour;
    } cases[] = {{3, limbus},  {13, limbus}, {15, limbus}, {6, Ogre::ColourValue(0.9f, 0.1f, 0.3f)},
                 {10, extra},  {12, extra},  {18, Ogre::ColourValue(0.7f, 0.35f, 0.0f, 1.0f)},
                 {0, Ogre::ColourValue(0.1f, 0.9f, 0.1f)}, {2, Ogre::ColourValue(0.1f, 0.9f, 0.1f)}};
    for (const auto& c : cases)
        EXPECT_TRUE(sameColour(ItemManager::kindColour(c.kind), c.colour)) << c.kind;

    // Without a limbus area: the prime colour at brightness 0.7.
    areas->areas[1].limbus = false;
    // Brightness here is a weighted length, the weights being the squares of 1.15 for green and
    // 0.95 for blue. The prime colour (0.2, 0.4, 0.6) measures about 0.759 by it, so an unscaled
    // copy would miss 0.7.
    const Ogre::ColourValue dim = ItemManager::kindColour(5);
    EXPECT_NEAR(std::sqrt(dim.r * dim.r + 1.3225f * dim.g * dim.g + 0.9025f * dim.b * dim.b), 0.7f, 1e-4f);
}

TEST_F(ItemManagerTest, ThisaurosRecordsStagesAndNotifications)
{
    // Held by reference through the whole test, across every clear, so it relies on the manager
    // refilling the same container. The name hides the helper records() inside this test.
    auto& records = items->getThisaurosRecords();
    ASSERT_EQ(records.size(), 12u);
    EXPECT_FLOAT_EQ(items->getCollectedRatio(), 0.0f);
    auto* log = Singleton<NotificationLog>::instance;
    session->zizirLevel = 1;
    for (int index = 0; index < 12; ++index)
    {
        const Ogre::Vector3 origin = Ogre::Vector3::ZERO;
        const Ogre::Quaternion identity = Ogre::Quaternion::IDENTITY;
        ASSERT_TRUE(items->createItem(player.get(), 3, &origin, &identity, index, true));
        auto* thisauros = dynamic_cast<ItemThisauros*>(items->getLastItem());
        EXPECT_EQ(thisauros->name, records[static_cast<size_t>(index)].name);
        // The prompter's text starts with the blank its typing begins with.
        EXPECT_EQ(thisauros->getPrompter()->getPendingText().asUTF8(),
                  " " + records[static_cast<size_t>(index)].displayText.asUTF8());
        score->resetRun(); // the charge of earlier collections would raise the stage itself
        EXPECT_EQ(touch(*thisauros, *unit), 1);
        EXPECT_EQ(items->getLastThisaurosIndex(), index);
        // At this point index + 1 records are collected. The second one (index 1) raises the stage
        // to 1 and the fourth (index 3) to 2; the other counts leave the stage at the 0 that
        // resetRun gave it.
        EXPECT_EQ(score->multiplierStage, index == 1 ? 1 : index == 3 ? 2 : 0) << index;
        // Entry 9 appears with the second collection and stays shown, while entry 12 waits for the
        // complete set of twelve.
        EXPECT_EQ(log->entries[9].shown, index >= 1) << index;
        EXPECT_EQ(log->entries[12].shown, index == 11) << index;
        items->clear();
        // Marks everything collected so far again. Without this each pass would start from an
        // empty table, the count would stay at one, and neither the stages nor the notice for the
        // full set would come.
        for (int kept = 0; kept <= index; ++kept)
            records[static_cast<size_t>(kept)].collected = true; // the clear rebuilt the table
    }
    EXPECT_TRUE(log->entries[8].shown);
    EXPECT_EQ(log->entries[12].titleText, 370);
    EXPECT_EQ(log->entries[12].dataText, 396);
    EXPECT_FLOAT_EQ(items->getCollectedRatio(), 1.0f);

    // An index beyond the table leaves the name as it was (the pooled item kept the last one).
    const Ogre::Vector3 origin = Ogre::Vector3::ZERO;
    const Ogre::Quaternion identity = Ogre::Quaternion::IDENTITY;
    items->createItem(player.get(), 3, &origin, &identity, 12, true);
    EXPECT_EQ(dynamic_cast<ItemThisauros*>(items->getLastItem())->name, records[11].name);

    // Restored from the backup: only the names it lists; without a backup record, none.
    auto* backups = Singleton<BackupManager>::instance;
    backups->currentSlot = 0;
    // The slot needs its full number of records before one is filled in. Only the second record
    // gets names, so the restore has to find them past an empty first one.
    backups->slots[0].assign(BackupManager::backupsPerSlot, BackupRecord());
    backups->slots[0][1].thisaurosNames = {records[2].name, records[5].name};
    backups->slots[0][1].Date = "2024-01-01";
    // The loop above left all twelve marked. With the flags down, the two found afterwards can
    // come only from the restore.
    for (auto& record : records)
        record.collected = false;
    items->restoreCollectedThisauros();
    EXPECT_TRUE(records[2].collected && records[5].collected && !records[0].collected);
    EXPECT_NEAR(items->getCollectedRatio(), 2.0f / 12.0f, 1e-6f);
    backups->slots[0][1].reset();
    // Records 2 and 5 are still marked from the restore before. The ratio falling back to 0 shows
    // that a restore also takes flags away instead of only adding them.
    items->restoreCollectedThisauros();
    backups->currentSlot = -1;
    EXPECT_FLOAT_EQ(items->getCollectedRatio(), 0.0f);
}

TEST_F(ItemManagerTest, RequestsAreServedLastFirstAndAClearDropsThem)
{
    items->requestExtraBonus(player.get(), Ogre::Vector3(1, 0, 0), Ogre::Quaternion::IDENTITY);
    items->requestExtraBonus(otherPlayer.get(), Ogre::Vector3(2, 0, 0), Ogre::Quaternion::IDENTITY);
    ASSERT_EQ(items->getPendingRequests().size(), 2u);
    // Requests are served in render steps only; on other frames updateFrame keeps the queue as it
    // is.
    clock->renderStep = false;
    items->updateFrame();
    EXPECT_EQ(items->getPendingRequests().size(), 2u);
    clock->renderStep = true;
    items->updateFrame();
    EXPECT_TRUE(items->getPendingRequests().empty());
    // The first request queued is created last.
    EXPECT_EQ(items->getLastItem()->getOwner(), player.get());
    ASSERT_EQ(items->getPool().getActive().size(), 2u);
    // The active list keeps the order of creation, so its first entry belongs to the request
    // served first, the one queued last.
    EXPECT_EQ(items->getPool().getActive()[0].object->getOwner(), otherPlayer.get());

    // Requests queued before a clear carry players the clear may delete: none survive it.
    items->requestExtraBonus(otherPlayer.get(), Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
    items->clear();
    EXPECT_TRUE(items->getPendingRequests().empty());
}

TEST_F(ItemManagerTest, GoalItemsAndNearestItems)
{
    // Five missions give only four items. Notice 2000 makes kind 0 and 3000 makes kind 1, while
    // the last three notices together make two items of kind 2. The expected list follows the
    // order of the missions.
    goals->missionManager.setRecords(records({{1, 2000}, {1, 3000}, {1, 2002}, {1, 2005}, {1, 2001}}));
    items->createGoalItems();
    ASSERT_EQ(items->getPool().getActive().size(), 4u);
    const int expected[] = {0, 1, 2, 2};
    for (size_t index = 0; index < 4; ++index)
        EXPECT_EQ(items->getPool().getActive()[index].typeId, expected[index]);
    items->clear();

    // Distances are taken from this point at x = 100, not from the world's origin. The items below
    // lie 100, 10, 10, 1 and 5 units away in the order they are made, so the first item of kind 5
    // is the farthest of all.
    Singleton<AltarBackdrop>::instance->place(Ogre::Vector3(100, 0, 0), Ogre::Vector3::ZERO);
    make(5, Ogre::Vector3(0, 0, 0));
    Item* near = make(5, Ogre::Vector3(90, 0, 0));
    make(5, Ogre::Vector3(90, 0, 0)); // a tie keeps the earlier one
    Item* closest = make(14, Ogre::Vector3(99, 0, 0));
    Item* bonus = make(10, Ogre::Vector3(95, 0, 0));
    EXPECT_EQ(items->findNearestItem(5), near);
    EXPECT_EQ(items->findNearestItem(14), closest);
    EXPECT_EQ(items->findNearestItem(7), nullptr);
    int kind = 0;
    // Messages are not tracked; extra bonus 10 is, unless the session's mode flags are set.
    EXPECT_EQ(items->findNearestTrackedItem(kind), bonus);
    EXPECT_EQ(kind, 10);
    // With the flag set, the bonus 5 units away drops out, and the next tracked item is the kind 5
    // one at 10 units. The message at 1 unit is passed over both times.
    session->storyFlag = true;
    EXPECT_EQ(items->findNearestTrackedItem(kind), near);
    EXPECT_EQ(kind, 5);
    items->clear();
    EXPECT_EQ(items->findNearestTrackedItem(kind), nullptr);
    // With nothing to track, the output is overwritten with -1, so the 5 of the earlier search
    // does not linger.
    EXPECT_EQ(kind, -1);
}

TEST_F(ItemManagerTest, AlternativeMarkerTakesTheNextAreaAndItsColour)
{
    auto* areas = Singleton<AreaCatalogue>::instance;
    areas->areas = {{Ogre::ColourValue::Red, false, ""}, {Ogre::ColourValue::Green, false, ""}, {Ogre::ColourValue::Blue, true, ""}};
    goals->missionManager.setRecords(records({{3, 3000}, {1, 3000}, {1, 3000}}));
    goals->missionManager.currentIndex = 1;
    ItemMarker* marker = make<ItemMarker>(1);
    marker->assignNextArea();
    EXPECT_EQ(marker->getTargetArea(), 2);
    EXPECT_TRUE(marker->getRespawns());

    // Collected: hand-over recorded when it marks areas, the limbus notices, then 3000 and points.
    hud->createCockpit("Latin", "Glow", HudManager::axisNode, HudManager::panelNode, Ogre::Vector3(-3, 1, 3),
                       Ogre::Vector3(-2, 0, 3), Ogre::Vector3(0, 2, 3), 0.1f, Ogre::ColourValue::White, true);
    // The touch below is judged by this model's spark, so the cockpit has to be built before it.
    // The assertion ends the test here instead of reading through a null pointer later.
    ASSERT_NE(hud->getCockpit()->spiritModel, nullptr);
    marker->setMarksArea(true);
    // Differs from the marker's target, area 2, so the check on savedUnitArea shows that the area
    // being left is recorded and not the one ahead.
    areas->currentArea = 1;
    goals->missionManager.cycles = 2;
    touch(*marker, *unit);
    EXPECT_TRUE(areas->unitAreaSaved);
    EXPECT_EQ(areas->savedUnitArea, 1);
    EXPECT_FLOAT_EQ(hud->getCockpit()->spiritModel->sparkProgress, -1.0f); // its spark burst
    EXPECT_EQ(hud->countTickerTexts(), 2u);
    EXPECT_EQ(score->lastPoints, 300);
    EXPECT_EQ(goals->events.back(), 3000);

    // Without any area the walk is skipped and the marker leads to area 0.
    areas->areas.clear();
    marker->assignNextArea();
    EXPECT_EQ(marker->getTargetArea(), 0);
}

TEST_F(ItemManagerTest, MessageItemsExpireTogether)
{
    ASSERT_TRUE(items->createMessageItem(4000, player.get(), Ogre::Vector3(0, 0, 10), Ogre::Quaternion::IDENTITY));
    Item* first = items->getLastItem();
    ASSERT_TRUE(items->createMessageItem(4001, player.get(), Ogre::Vector3(0, 0, 20), Ogre::Quaternion::IDENTITY));
    Item* second = items->getLastItem();
    // A marker made alongside the messages serves as the control: its expiry time is read before
    // the call and must be the same afterwards.
    Item* marker = make(0, Ogre::Vector3(0, 0, 30));
    ASSERT_NE(marker, nullptr);
    const uint32_t markerExpiry = marker->getExpiryTime();
    items->expireMessageItems(1.0f);
    // The argument is in seconds and the expiry times are in milliseconds, so 1.0 means 1000 ms
    // from now. The sum is exact only because the fake clock does not move between the call and
    // this line.
    const uint32_t due = GameClock::currentGameMs() + 1000;
    EXPECT_EQ(first->getExpiryTime(), due);
    EXPECT_EQ(second->getExpiryTime(), due);
    EXPECT_EQ(marker->getExpiryTime(), markerExpiry);
}

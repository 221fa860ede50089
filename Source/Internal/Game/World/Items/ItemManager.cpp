/*
 * Hands out pooled items and keeps the tables around them. createItem takes a pooled object of the
 * wanted kind or builds one, sets it up by kind, colours it and remembers it as the last item,
 * which createMessageItem reads straight afterwards. Requests wait in a queue that updateFrame
 * drains on render steps, after the base class has done its own frame work. The thisauros records
 * are matched by name and drive the notices, the score multiplier stage and the collected ratio.
 * Other managers are reached through singletons that may be null; the code then falls back to a
 * default or does nothing.
 */
#include "Game/World/Items/ItemManager.h"

#include "Game/Presentation/AltarBackdrop.h"
#include "Game/Presentation/HudManager.h"
#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/BackupManager.h"
#include "Game/Rules/GoalManager.h"
#include "Game/Rules/ScoreManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/Units/Players/Player.h"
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
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GameLanguage.h"
#include "GameEngine/Managers/NotificationLog.h"
#include "GameEngine/Scene/Prompter.h"

#include <algorithm>
#include <limits>

namespace
{
void showNotification(int entry, int title, int data)
{
    NotificationLog* log = Singleton<NotificationLog>::instance;
    // The entry is an index, so entry 12 needs a log of at least 13 entries; with a shorter log or
    // none the notice is dropped silently.
    if (log && log->getEntryCount() > entry)
        log->showEntry(entry, title, data);
}

// Kinds 10 and 12 count only while the mode flags are unset, but kind 11 counts either way. An
// unlisted kind is tracked by default, so a new kind must be added here to stay off the compass.
bool isTracked(int kind, bool modeFlags)
{
    switch (kind)
    {
    case 0: case 1: case 6: case 8: case 9: case 14: case 16: case 17:
        return false;
    case 10: case 12:
        return !modeFlags;
    default:
        return true;
    }
}
}

ItemManager::ItemManager() : PooledElementManager(poolCapacity)
{
    stampCreationTimes();
    pendingRequests.clear();
    buildThisaurosTable();
}

ItemManager::~ItemManager() = default;

void ItemManager::stampCreationTimes()
{
    // One slot per kind, because createItem writes by kind without growing the vector. A kind not
    // handed out since then reads as created at this moment.
    lastCreationTimes.assign(ItemRules::kindCount, GameClock::currentGameMs());
}

// Names and texts are paired by index, so both lists must keep the same order and the texts must
// be at least as many as the names. A rebuild also drops every collected flag.
void ItemManager::buildThisaurosTable()
{
    const std::vector<std::string>& names = ItemRules::thisaurosNames();
    const std::vector<std::string>& texts = ItemRules::thisaurosTexts();
    thisaurosRecords.clear();
    for (size_t index = 0; index < names.size(); ++index)
        thisaurosRecords.push_back({false, names[index], Ogre::UTFString(texts[index])});
}

// Returns null for a number that is no item kind. Kinds that share a class differ by their item
// file and, for the extra bonuses, by the last constructor argument.
Item* ItemManager::buildItem(int kind, Player* owner, const Ogre::Vector3* position,
                             const Ogre::Quaternion* orientation)
{
    const std::string path = std::string(ItemRules::itemFolder) + ItemRules::fileName(kind);
    switch (kind)
    {
    case 0: case 1: case 18:
        return new ItemMarker(owner, path, position, orientation);
    case 2:
        return new ItemWeaponUp(owner, path, position, orientation);
    case 3:
        return new ItemThisauros(owner, path, position, orientation);
    case 4:
        return new ItemSoulVial(owner, path, position, orientation);
    case 5:
        return new ItemArmourUp(owner, path, position, orientation);
    case 6:
        return new ItemBonus(owner, path, position, orientation);
    case 7:
        return new ItemGas(owner, path, position, orientation);
    case 8: case 9:
        return new ItemGasBottle(owner, path, position, orientation);
    case 10:
        // The last argument does not follow the kind order: kinds 10, 11 and 12 pass 0, 2 and 1.
        return new ItemExtraBonus(owner, path, position, orientation, 0);
    case 11:
        return new ItemExtraBonus(owner, path, position, orientation, 2);
    case 12:
        return new ItemExtraBonus(owner, path, position, orientation, 1);
    case 13:
        return new ItemKey(owner, path, position, orientation);
    case 14:
    {
        ItemMessage* message = new ItemMessage(owner, path, position, orientation);
        message->textId = -1;
        return message;
    }
    case 15:
        return new ItemAddOn1(owner, path, position, orientation);
    case 16: case 17:
        return new ItemAddOn1Pack(owner, path, position, orientation);
    default:
        return nullptr;
    }
}

bool ItemManager::createItem(Player* owner, int kind, const Ogre::Vector3* position,
                             const Ogre::Quaternion* orientation, int32_t index, bool create)
{
    Item* item = nullptr;
    // Both paths meet below: a reused item is brought back to its starting state by reset, a new
    // one by its constructor, and neither knows the index or the kind's colour yet.
    if (Element* pooled = pool.acquire(kind))
    {
        item = pooled->asItem();
        item->reset(owner, position, orientation);
    }
    else
    {
        // Without create only an already pooled object will do. On this return the last item and
        // the creation time stay as they were.
        if (!create)
            return false;
        item = buildItem(kind, owner, position, orientation);
        if (!item)
            return false; // not an item kind: callers never ask for one
        pool.add(item, kind);
    }
    setUpByKind(*item, kind, index);
    applyKindColour(*item, kindColour(kind));
    lastItem = item;
    lastCreationTimes[static_cast<size_t>(kind)] = GameClock::currentGameMs();
    return true;
}

// Only kind 3 uses the index; the other kinds ignore it. Runs on every hand-out, since a reused
// item has just been reset.
void ItemManager::setUpByKind(Item& item, int kind, int32_t index)
{
    switch (kind)
    {
    case 3:
        // An index outside the table leaves the name and the prompter text untouched.
        if (index >= 0 && index < static_cast<int32_t>(thisaurosRecords.size()))
        {
            const ThisaurosRecord& record = thisaurosRecords[static_cast<size_t>(index)];
            // collectThisauros finds the record by this name, so it must equal the record's name
            // exactly.
            static_cast<ItemThisauros&>(item).name = record.name;
            if (Prompter* prompter = item.getPrompter())
                prompter->setText(0.0f, -1.0f, record.displayText, true, 0.5f);
        }
        break;
    case 10: case 11: case 12:
    {
        const GoalManager* goals = Singleton<GoalManager>::instance;
        // The value is fixed when the item is handed out, from the progress at that time. Without
        // a goal manager the zeros give 30 for kind 10, 50 for kind 11 and 100 for kind 12.
        static_cast<ItemExtraBonus&>(item).timer.score =
            goals ? ItemRules::extraBonusValue(kind, goals->mode, goals->getColumnsAdvanced(), goals->missionManager.cycles)
                  : ItemRules::extraBonusValue(kind, 0, 0, 0);
        break;
    }
    case 15:
        static_cast<ItemAddOn1&>(item).setAddOnIndex(0);
        break;
    case 18:
    {
        const AreaCatalogue* areas = Singleton<AreaCatalogue>::instance;
        ItemMarker& marker = static_cast<ItemMarker&>(item);
        // The target is the last area but one: 5 areas give index 3. With fewer than two areas the
        // index is negative, and ItemMarker::onCollected then treats the marker as a plain one
        // that reports 2000.
        marker.setTargetArea((areas ? areas->getAreaCount() : 0) - 2, false);
        // ItemMarker::reset clears these two flags, so they have to be set again for a reused
        // marker.
        marker.setAttracted(true);
        marker.setMarksArea(true);
        marker.setExpiry(10.0f);
        break;
    }
    default:
        break;
    }
}

Ogre::ColourValue ItemManager::kindColour(int kind)
{
    const AreaCatalogue* areas = Singleton<AreaCatalogue>::instance;
    const SessionManager* session = Singleton<SessionManager>::instance;
    switch (kind)
    {
    case 3: case 5: case 7: case 8: case 9: case 13: case 14: case 15:
        return areas ? areas->getLimbusColour() : Ogre::ColourValue::White;
    case 6:
    {
        // A bonus takes the colour of the session's player, not of the owner it was created for.
        const Player* player = session ? session->player : nullptr;
        return player ? Ogre::ColourValue(player->colour[0], player->colour[1], player->colour[2], player->colour[3])
                      : Ogre::ColourValue::White;
    }
    case 10: case 11: case 12:
    {
        // The factor scales alpha as well, so alpha is put back to 1 afterwards; the result is
        // about (0.164, 0.148, 0.078, 1). Kind 18 below does the same with 0.7.
        Ogre::ColourValue colour = Ogre::ColourValue(0.82f, 0.74f, 0.39f, 1.0f) * 0.2f;
        colour.a = 1.0f;
        return colour;
    }
    case 18:
    {
        Ogre::ColourValue colour = (session ? session->finalColour : Ogre::ColourValue::White) * 0.7f;
        colour.a = 1.0f;
        return colour;
    }
    default:
        return areas ? areas->getCurrentMainColour() : Ogre::ColourValue::White;
    }
}

// The second colour is the first at half brightness with the same alpha: (0.8, 0.4, 0.2, 1) gives
// (0.4, 0.2, 0.1, 1). It needs no manager instance, and ItemMarker::assignNextArea uses it to
// recolour a marker for its new area.
void ItemManager::applyKindColour(Item& item, const Ogre::ColourValue& c)
{
    static const std::vector<std::string> lights{"AltarLight", "ignition", "Crystal", "DarkCrystal"};
    item.setMaterialParameters(c, Ogre::ColourValue(c.r * 0.5f, c.g * 0.5f, c.b * 0.5f, c.a), &lights, true);
}

void ItemManager::requestExtraBonus(Player* owner, const Ogre::Vector3& position, const Ogre::Quaternion& orientation)
{
    // Position and orientation are copied, so the caller's references may end with the call. The
    // owner stays a plain pointer and must live until the request is served or clear empties the
    // queue.
    pendingRequests.push_back({owner, 10, position, orientation, 0, true});
}

bool ItemManager::createMessageItem(int textId, Player* owner, const Ogre::Vector3& position,
                                    const Ogre::Quaternion& orientation)
{
    const bool created = createItem(owner, 14, &position, &orientation, 0, true);
    // createItem returns only a flag, so the new item is picked up through lastItem; nothing may
    // hand out another item in between. The cast guards against a last item of another class.
    ItemMessage* message = lastItem ? dynamic_cast<ItemMessage*>(lastItem) : nullptr;
    if (!message)
        return created;
    // Written on each call because ItemMessage::reset keeps the former text id. A request for 4137
    // becomes text 137, which has a focus size of 70.
    message->textId = ItemRules::messageTextId(textId);
    const float size = ItemRules::messageFocusSize(message->textId);
    HudManager* hud = Singleton<HudManager>::instance;
    // A text without a focus size leaves the HUD's present focus as it is.
    if (size > 0.0f && hud)
    {
        hud->messageFocus.on = true;
        hud->messageFocus.size = size;
        hud->messageFocus.startTime = GameClock::currentGameMs();
        // The focus point lies 50 units along both the item's own x and y axes; with the identity
        // orientation that is position + (50, 50, 0).
        hud->messageFocus.point = position + 50.0f * (orientation.xAxis() + orientation.yAxis());
        hud->messageFocus.orientation = orientation;
    }
    return created;
}

void ItemManager::createGoalItems()
{
    const GoalManager* goals = Singleton<GoalManager>::instance;
    if (!goals)
        return;
    for (const MissionRecord& record : goals->missionManager.records)
    {
        int kind = -1;
        if (record.goalNotice == 2000)
            kind = 0;
        else if (record.goalNotice == 3000)
            kind = 1;
        else if (record.goalNotice == 2001 || record.goalNotice == 2002)
            kind = 2;
        // Goal items have no owner and start at the world origin. Records with the same notice get
        // an item each, and records with other notices get none.
        if (kind >= 0)
            createItem(nullptr, kind, &Ogre::Vector3::ZERO, &Ogre::Quaternion::IDENTITY, 0, true);
    }
}

// Scans the active items for the closest accepted one, measured from the origin when there is no
// backdrop. kind is written only on a hit, so a caller that needs a "none" value must set it
// first.
template <typename Accept>
Item* ItemManager::findNearest(Accept accept, int* kind) const
{
    const AltarBackdrop* backdrop = Singleton<AltarBackdrop>::instance;
    const Ogre::Vector3 point = backdrop ? backdrop->getFollowedPoint() : Ogre::Vector3::ZERO;
    Item* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    for (const auto& entry : pool.getActive())
    {
        if (!accept(entry.typeId))
            continue;
        Ogre::Vector3 position;
        entry.object->getPosition(position);
        // Squared distances sort like true ones and spare the square root.
        const float d2 = point.squaredDistance(position);
        // The first accepted item is taken whatever its distance; on a tie the one met first
        // stays.
        if (!nearest || d2 < best)
        {
            nearest = entry.object->asItem();
            best = d2;
            if (kind)
                *kind = entry.typeId;
        }
    }
    return nearest;
}

Item* ItemManager::findNearestItem(int kind) const
{
    return findNearest([kind](int type) { return type == kind; }, nullptr);
}

void ItemManager::expireMessageItems(float seconds)
{
    const auto& active = pool.getActive();
    // Walking down from the end keeps the indices still to visit valid even if an entry leaves the
    // list. The test before the decrement also ends the loop at once for an empty list.
    for (size_t i = active.size(); i-- > 0;)
        if (active[i].typeId == 14)
            active[i].object->setExpiry(seconds);
}

Item* ItemManager::findNearestTrackedItem(int& kind) const
{
    const SessionManager* session = Singleton<SessionManager>::instance;
    const bool modeFlags = session && session->checkModeFlags();
    // Set beforehand because findNearest leaves it alone when nothing is accepted.
    kind = -1;
    return findNearest([modeFlags](int type) { return isTracked(type, modeFlags); }, &kind);
}

Ogre::UTFString ItemManager::getItemText(int kind) const
{
    const GameLanguage* language = Singleton<GameLanguage>::instance;
    // An unknown kind has text -1 and yields an empty string instead of a lookup.
    const int text = ItemRules::textId(kind);
    return language && text >= 0 ? language->getText(text) : Ogre::UTFString();
}

// Marks the record with the item's name, then judges progress by the number of marked records.
// Collecting the same name again does not raise the count, but it does update the last index and
// repeat the notices and stage that belong to the count.
void ItemManager::collectThisauros(Item* item)
{
    const ItemThisauros* thisauros = item ? dynamic_cast<ItemThisauros*>(item) : nullptr;
    if (!thisauros)
        return;
    bool found = false;
    for (size_t index = 0; index < thisaurosRecords.size(); ++index)
        if (thisaurosRecords[index].name == thisauros->name)
        {
            thisaurosRecords[index].collected = true;
            lastThisaurosIndex = static_cast<int32_t>(index);
            found = true;
            break;
        }
    if (!found)
        return;
    const int collected = static_cast<int>(std::count_if(thisaurosRecords.begin(), thisaurosRecords.end(),
                                                         [](const ThisaurosRecord& r) { return r.collected; }));
    // A full set returns here, before the multiplier stage is looked at.
    if (collected == static_cast<int>(thisaurosRecords.size()))
    {
        showNotification(12, 370, 396);
        const SessionManager* session = Singleton<SessionManager>::instance;
        if (session && session->zizirLevel != 0)
            showNotification(8, 363, 389);
        return;
    }
    const int stage = ItemRules::thisaurosStage(collected);
    ScoreManager* score = Singleton<ScoreManager>::instance;
    // The stage is positive only at exactly 2 collected (stage 1) and 4 collected (stage 2); at
    // other counts the multiplier is left unchanged.
    if (stage > 0 && score)
        score->setMultiplierStage(stage);
    if (stage == 1)
        showNotification(9, 364, 390);
}

// Without a backup all records become uncollected. With one, flags are only set and never cleared,
// so a record already marked stays marked even if the backup lacks its name.
void ItemManager::restoreCollectedThisauros()
{
    const BackupManager* backups = Singleton<BackupManager>::instance;
    const BackupRecord* latest = backups ? backups->getLatestUsedBackup(backups->currentSlot) : nullptr;
    if (!latest)
    {
        for (ThisaurosRecord& record : thisaurosRecords)
            record.collected = false;
        return;
    }
    for (ThisaurosRecord& record : thisaurosRecords)
        if (std::find(latest->thisaurosNames.begin(), latest->thisaurosNames.end(), record.name) !=
            latest->thisaurosNames.end())
            record.collected = true;
}

float ItemManager::getCollectedRatio() const
{
    const size_t collected = static_cast<size_t>(std::count_if(
        thisaurosRecords.begin(), thisaurosRecords.end(), [](const ThisaurosRecord& r) { return r.collected; }));
    // An empty table counts as complete, which also avoids dividing by zero. Otherwise 3 of 12
    // gives 0.25.
    if (thisaurosRecords.empty() || collected == thisaurosRecords.size())
        return 1.0f;
    return static_cast<float>(collected) / static_cast<float>(thisaurosRecords.size());
}

void ItemManager::updateFrame()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    // On steps that are not render steps the requests simply stay queued.
    if (!clock || !clock->renderStep)
        return;
    PooledElementManager::updateFrame();
    // Requests are served last first.
    while (!pendingRequests.empty())
    {
        // Copied before pop_back destroys the entry, because createItem gets pointers into the
        // request. Anything queued while it runs is served in this same loop.
        const ItemRequest request = pendingRequests.back();
        pendingRequests.pop_back();
        createItem(request.owner, request.kind, &request.position, &request.orientation, request.index,
                   request.create);
    }
}

// Lighter than clear: the thisauros records, creation times and pending requests survive the
// change of level.
void ItemManager::recycleLevelItems()
{
    pool.recycleAll();
    lastItem = nullptr;
}

void ItemManager::clear()
{
    stampCreationTimes();
    pool.recycleAll();
    lastItem = nullptr;
    lastThisaurosIndex = 0;
    // All records are uncollected after this, so restoreCollectedThisauros has to run after clear,
    // not before it.
    buildThisaurosTable();
    // Requests may carry players that the same clear deletes: none is left for the next level.
    pendingRequests.clear();
}

/*
 * Answers profile look-ups and edits from one JSON tree held in memory, which the first operation
 * that needs it loads from disk. Look-ups find an entry by its tags, or a user by name, and copy
 * the values into a new Profile, whose single reference passes to the caller. Edits change only
 * the cached tree. Operations on the cache hold one lock and call each other while holding it, so
 * that lock has to allow the same thread in again.
 */
#include "HeadMountedDisplay/Kernel/ProfileManager.h"

#include "HeadMountedDisplay/Kernel/Log.h"
#include "HeadMountedDisplay/Kernel/PosixPlatform.h"

#include <stdlib.h>
#include <string.h>

namespace CVR {

namespace {

// Says once per database read which of its tagged entries are not an object with a "tags" list
// and a "vals" object (they are passed over in every look-up).
void sayMalformedEntries(const JSON* database, const String& path)
{
    const JSON* taggedData = database->itemByName("TaggedData");
    if (!taggedData || taggedData->type != JSON_Array)
    {
        logError("[Profile] \"%s\" has no \"TaggedData\" list: its values are not used", path.toCStr());
        return;
    }
    int malformed = 0;
    int position = 0;
    int first = 0;
    for (const JSON* entry = taggedData->firstItem(); entry; entry = taggedData->nextItem(entry))
    {
        ++position;
        const JSON* tags = entry->itemByName("tags");
        const JSON* vals = entry->itemByName("vals");
        if (entry->type != JSON_Object || !tags || tags->type != JSON_Array || !vals || vals->type != JSON_Object)
        {
            // The post-increment lets only the first bad entry see a count of 0, so first keeps
            // its position, counted from 1: with entries 2 and 5 bad, the log says 2 entries and
            // names entry 2.
            if (malformed++ == 0)
                first = position;
        }
    }
    if (malformed > 0)
        logError("[Profile] \"%s\": %d of the \"TaggedData\" entries (the first is entry %d) are not a \"tags\" list "
                 "with a \"vals\" object: passed over",
                 path.toCStr(), malformed, first);
}

// Turns an empty field of a key into null, which defaultUser takes as nothing to search for.
const char* textOrNull(const String& text)
{
    return text.isEmpty() ? nullptr : text.toCStr();
}

} // namespace

String sanitizeProductName(const char* productName)
{
    String result;
    if (!productName)
        return result;
    // The prefix is found anywhere in the name and its 7 characters are skipped along with
    // whatever stands before it: "My Corvid Iris HS1" ends as "IrisHS1", the form used in the
    // "Product" tags.
    const char* start = strstr(productName, "Corvid ");
    const char* p = start ? start + 7 : productName;
    for (; *p; ++p)
    {
        if (*p != ' ')
            result.appendText(p, 1);
    }
    return result;
}

// A product id of 0 leaves the key invalid, and profile() then skips the device file; the name and
// serial still take part in the user look-up.
DeviceProfileKey::DeviceProfileKey(const char* productName, int deviceType, const char* serial, int productId)
    : valid(productId != 0), deviceType(deviceType), serial(serial), productName(sanitizeProductName(productName)),
      productId(productId)
{
}

// Only the folder path is worked out here; the database is read when an operation first finds the
// cache empty.
ProfileManager::ProfileManager()
{
    char folder[4096];
    PosixPlatform::applicationDataFolder(folder, sizeof folder);
    profileFolderPath = String(folder) + "/Corvid";
    registerForStop();
}

ProfileManager::~ProfileManager()
{
}

// The manager deletes itself here, so it has to have been created with new, and nothing may use it
// afterwards.
void ProfileManager::onSystemStop()
{
    delete this;
}

// The look-ups, the defaults and the legacy conversion all make their profiles through this
// virtual method, so an override changes the profiles of every one of them.
Profile* ProfileManager::createProfile()
{
    return new Profile(profileFolderPath);
}

// The version goes in first, where hasVersion expects it in a file. The two empty arrays give
// createUser and setTaggedProfile something to add to.
JSON* ProfileManager::newDatabase()
{
    JSON* database = JSON::createObject();
    database->addNamedItem("Corvid Profile Version", JSON::createNumber(2));
    database->addNamedItem("Users", JSON::createArray());
    database->addNamedItem("TaggedData", JSON::createArray());
    return database;
}

// Tries the current file, then the legacy one, and starts an empty database only when create is
// set. A file that loads but has the wrong version ends the search with no cache, even with create
// set, so an edit then fails instead of starting from an empty database.
void ProfileManager::loadCache(bool create)
{
    Lock::Locker hold(&lock);
    cache.clear();
    cacheFile = profileFolderPath + "/ProfileDB.json";
    Ptr<JSON> database = Ptr<JSON>::adopt(Profile::loadFile(cacheFile));
    if (database)
    {
        if (Profile::hasVersion(database.get(), cacheFile, "Corvid Profile Version", 2, 2))
        {
            sayMalformedEntries(database.get(), cacheFile);
            // This adds a reference of the cache's own; the local pointer drops its reference on
            // return.
            cache = database;
        }
        return;
    }
    const String legacyFile = profileFolderPath + "/Profiles.json";
    Ptr<JSON> legacy = Ptr<JSON>::adopt(Profile::loadFile(legacyFile));
    if (legacy)
    {
        if (Profile::hasVersion(legacy.get(), legacyFile, "Corvid Profile Version", 1, 1))
        {
            convertLegacyProfiles(legacy.get());
            cacheFile = legacyFile;
        }
        return;
    }
    // Look-ups pass false, so without a file the cache stays null and the next look-up tries the
    // disk again.
    if (create)
        cache = Ptr<JSON>::adopt(newDatabase());
}

// Copies the values of the entry whose tags are exactly the n given pairs into a new profile. Null
// means no database, no list or no such entry; otherwise the caller has a reference to release.
Profile* ProfileManager::taggedProfile(const char* const* names, const char* const* tagValues, int n)
{
    Lock::Locker hold(&lock);
    if (!cache)
        loadCache(false);
    if (!cache)
        return nullptr;
    JSON* taggedData = cache->itemByName("TaggedData");
    if (!taggedData)
        return nullptr;
    Profile* result = createProfile();
    JSON* vals = findTaggedValues(taggedData, names, tagValues, n);
    if (!vals)
    {
        // The profile has only its creator's reference at this point, so the release deletes it.
        result->release();
        return nullptr;
    }
    result->addSource(cacheFile);
    for (JSON* member = vals->firstItem(); member; member = vals->nextItem(member))
        result->setValue(member);
    return result;
}

const char* ProfileManager::defaultUser(const char* product, const char* serial)
{
    if (!product || !serial)
        return nullptr;
    Lock::Locker hold(&lock);
    const char* names[2] = {"Product", "Serial"};
    const char* tagValues[2] = {product, serial};
    Ptr<Profile> found = Ptr<Profile>::adopt(taggedProfile(names, tagValues, 2));
    // The same arrays with a count of 1 ask for the product alone. Tags must match exactly, so the
    // first query, for product and serial, cannot find an entry tagged with just the product.
    if (!found)
        found = Ptr<Profile>::adopt(taggedProfile(names, tagValues, 1));
    if (!found)
        return nullptr;
    // A number, an overlong text or one with control characters or broken UTF-8 names no user:
    // said with the file, not looked up as a user that cannot be there.
    const char* user = found->nameText("DefaultUser", longestUserName);
    if (!user || !user[0])
        return nullptr;
    // The text belongs to the profile found, which is released on return, so the manager keeps its
    // own copy for the caller.
    defaultUserText = user;
    return defaultUserText.toCStr();
}

// Joins the device file's values with the user's. Without a user, a valid key gives the device
// values or null, and an invalid key gives an empty profile. With a user, the result is null when
// loadUser finds nothing, even if the device file had values. No database means null in every
// case.
Profile* ProfileManager::profile(const DeviceProfileKey& key, const char* user)
{
    Lock::Locker hold(&lock);
    if (!cache)
        loadCache(false);
    if (!cache)
        return nullptr;
    Profile* result = createProfile();
    if (key.valid)
    {
        // Read before the user's values, the less specific first; whether anything was found
        // matters only when there is no user.
        const bool found = result->loadDeviceFile(key.productId, key.serial.toCStr());
        if (!user)
        {
            if (found)
                return result;
            result->release();
            return nullptr;
        }
    }
    else if (!user)
    {
        return result;
    }
    result->addSource(cacheFile);
    if (!result->loadUser(cache.get(), user, textOrNull(key.productName), textOrNull(key.serial)))
    {
        result->release();
        return nullptr;
    }
    return result;
}

Profile* ProfileManager::defaultUserProfile(const DeviceProfileKey& key)
{
    // Held across both steps, so no edit from another thread can come between finding the user and
    // reading that user's values.
    Lock::Locker hold(&lock);
    const char* found = defaultUser(textOrNull(key.productName), textOrNull(key.serial));
    const String user(found);
    Profile* result = profile(key, found ? user.toCStr() : nullptr);
    if (!result)
        result = defaultProfile(key.deviceType);
    return result;
}

Profile* ProfileManager::defaultProfile(int deviceType)
{
    Profile* result = createProfile();
    result->setText("User", "default");
    result->setText("Name", "Default");
    result->setText("Gender", "Unknown");
    // Single-precision values, as the vendor's tools store them.
    result->setNumber("PlayerHeight", 1.778f);
    // setNumber takes a double, so the float is widened and the stored number is about 1.67499995,
    // not 1.675.
    result->setNumber("EyeHeight", 1.675f);
    result->setNumber("IPD", 0.064f);
    const float eyeToNose[2] = {0.032f, 0.032f};
    result->setFloats("EyeToNoseDist", eyeToNose, 2);
    const float neckEye[2] = {0.0805f, 0.075f};
    result->setFloats("NeckEyeDistance", neckEye, 2);
    // Type 0 gets no eye cup, relief or plate values, so readers of those keys fall back on their
    // own defaults.
    if (deviceType != 0)
    {
        result->setText("EyeCup", "A");
        result->setNumber("EyeReliefDial", 3);
        const float plate = (deviceType == 6 || deviceType == 7) ? 0.03765f : 0.04057f;
        const float maxEyeToPlate[2] = {plate, plate};
        result->setFloats("MaxEyeToPlateDist", maxEyeToPlate, 2);
    }
    return result;
}

// Adds the user, or renames an existing one, keeping the list in strcmp order of "User". With
// "Ann" and "Cid" present, "Bob" stops the search at position 1 and is inserted there. The early
// stop relies on that order: a user standing behind a greater name would not be found.
bool ProfileManager::createUser(const char* user, const char* name)
{
    if (!user || !name)
        return false;
    Lock::Locker hold(&lock);
    if (!cache)
        loadCache(true);
    if (!cache)
        return false;
    JSON* users = cache->itemByName("Users");
    if (!users)
    {
        users = JSON::createArray();
        cache->addNamedItem("Users", users);
    }
    int position = 0;
    for (JSON* element = users->firstItem(); element; element = users->nextItem(element), ++position)
    {
        JSON* key = element->itemByName("User");
        // The loop's increment still runs, so position also counts elements without a "User" and
        // stays a true index for the insertion.
        if (!key)
            continue;
        if (key->value == user)
        {
            JSON* display = element->itemByName("Name");
            if (!display)
                element->addNamedItem("Name", JSON::createString(name));
            else if (!(display->value == name))
                display->value = name;
            return true;
        }
        if (strcmp(key->value.toCStr(), user) > 0)
            break;
    }
    JSON* entry = JSON::createObject();
    entry->addNamedItem("User", JSON::createString(user));
    entry->addNamedItem("Name", JSON::createString(name));
    users->insertArrayElement(position, entry);
    return true;
}

// Merges the source's values into the entry with exactly these tags, creating the entry if there
// is none. Keys the source does not have keep their values.
bool ProfileManager::setTaggedProfile(const char* const* names, const char* const* tagValues, int n, Profile* source)
{
    if (!source)
        return false;
    Lock::Locker hold(&lock);
    if (!cache)
        loadCache(true);
    if (!cache)
        return false;
    JSON* taggedData = cache->itemByName("TaggedData");
    if (!taggedData)
        return false;
    JSON* vals = findTaggedValues(taggedData, names, tagValues, n);
    if (!vals)
    {
        JSON* entry = JSON::createObject();
        JSON* tags = JSON::createArray();
        // Each tag becomes an object of its own with one member, as in [{"User": "Ann"},
        // {"Product": "IrisHS1"}].
        for (int i = 0; i < n; ++i)
        {
            JSON* tag = JSON::createObject();
            tag->addNamedItem(names[i], JSON::createString(tagValues[i]));
            tags->addItem(tag);
        }
        entry->addNamedItem("tags", tags);
        vals = JSON::createObject();
        entry->addNamedItem("vals", vals);
        taggedData->addItem(entry);
    }
    for (int i = 0; i < source->valueCount(); ++i)
    {
        const JSON* item = source->valueAt(i);
        JSON* existing = vals->itemByName(item->name.toCStr());
        if (!existing)
        {
            JSON* added = nullptr;
            switch (item->type)
            {
            case JSON_String:
                added = JSON::createString(item->value.toCStr());
                break;
            case JSON_Bool:
                added = JSON::createBool(item->number != 0);
                break;
            case JSON_Number:
                added = JSON::createNumber(item->number);
                break;
            case JSON_Array:
                // Copied, because the source profile keeps its own item and releases it
                // separately.
                added = item->copy();
                break;
            default:
                break;
            }
            // Items of other types, such as objects, leave added null and are not stored.
            if (added)
                vals->addNamedItem(item->name.toCStr(), added);
            continue;
        }
        // A stored value never changes its type: the first clash ends the merge, and the items
        // handled before it stay written.
        if (existing->type != item->type)
            return false;
        if (item->type == JSON_String)
        {
            if (!(existing->value == item->value))
                existing->value = item->value;
        }
        else if (item->type == JSON_Number || item->type == JSON_Bool)
        {
            if (existing->number != item->number)
                existing->number = item->number;
        }
        else if (item->type == JSON_Array && existing->arraySize() == item->arraySize())
        {
            JSON* to = existing->firstItem();
            for (JSON* from = item->firstItem(); from && to; from = item->nextItem(from), to = existing->nextItem(to))
            {
                if (from->type == JSON_String)
                    to->value = from->value;
                else
                    to->number = from->number;
            }
        }
    }
    return true;
}

// Rebuilds a legacy document as a current database in the cache. Its first three members are read
// by position: the version, the current user and the profile count. With fewer than three the
// cache stays null.
void ProfileManager::convertLegacyProfiles(JSON* legacy)
{
    JSON* version = legacy->firstItem();
    JSON* currentMember = version ? legacy->nextItem(version) : nullptr;
    JSON* countMember = currentMember ? legacy->nextItem(currentMember) : nullptr;
    if (!countMember)
        return;
    // The cache has to be set before the calls below: createUser and setTaggedProfile load the
    // database when there is none, which would lead straight back into this conversion.
    cache = Ptr<JSON>::adopt(newDatabase());
    const String current = currentMember->value;
    const double countValue = countMember->number;
    // Bounded before the cast, since converting a double beyond the range of int is undefined: -3
    // and NaN give 0, 2.7 gives 2 and 5e9 gives 1000000.
    const int count = countValue > 0 ? (countValue < 1e6 ? static_cast<int>(countValue) : 1000000) : 0;

    JSON* member = legacy->nextItem(countMember);
    for (int i = 0; i < count && member; ++i, member = legacy->nextItem(member))
    {
        // A member with another name is passed over but still uses up one of the count.
        if (!(member->name == "Profile"))
            continue;
        JSON* first = member->firstItem();
        if (!first || !(first->name == "Name"))
            return; // the users converted so far stay; no default user is recorded
        const String name = first->value;
        createUser(name.toCStr(), name.toCStr());
        Ptr<Profile> userProfile = Ptr<Profile>::adopt(createProfile());
        userProfile->setText("Name", name.toCStr());
        float horizontal = 0;
        float vertical = 0;
        for (JSON* value = member->nextItem(first); value; value = member->nextItem(value))
        {
            // A nested object holds the user's values for one product, and its own name is the
            // product: it becomes a separate entry tagged with both user and product.
            if (value->type == JSON_Object)
            {
                Ptr<Profile> productProfile = Ptr<Profile>::adopt(createProfile());
                for (JSON* productValue = value->firstItem(); productValue; productValue = value->nextItem(productValue))
                    productProfile->setValue(productValue);
                const char* names[2] = {"User", "Product"};
                const char* tagValues[2] = {name.toCStr(), value->name.toCStr()};
                setTaggedProfile(names, tagValues, 2, productProfile.get());
            }
            else if (value->name == "NeckEyeHori")
                horizontal = static_cast<float>(value->number);
            else if (value->name == "NeckEyeVert")
                vertical = static_cast<float>(value->number);
            else
                userProfile->setValue(value);
        }
        const float height = userProfile->floatValue("PlayerHeight", 1.778f);
        if (height > 0)
        {
            char gender[16] = {};
            userProfile->copyText("Gender", gender, sizeof gender);
            const float headHeight = strcmp(gender, "Female") == 0 ? 0.218f : 0.232f;
            // Replaces any "EyeHeight" copied from the legacy profile. A height of 1.778 gives
            // 1.778 - 0.232 * 0.44538, about 1.6747, or about 1.6809 for "Female"; a missing
            // gender leaves the buffer empty and takes 0.232.
            userProfile->setNumber("EyeHeight", height - headHeight * 0.44538f);
        }
        // The two legacy numbers become one array, and only when both were given and are positive.
        if (horizontal > 0 && vertical > 0)
        {
            const float neckEye[2] = {horizontal, vertical};
            userProfile->setFloats("NeckEyeDistance", neckEye, 2);
        }
        const char* names[1] = {"User"};
        const char* tagValues[1] = {name.toCStr()};
        setTaggedProfile(names, tagValues, 1, userProfile.get());
    }
    // The current user is recorded under the product tag alone, where defaultUser finds it with
    // its second query.
    Ptr<Profile> deviceDefaults = Ptr<Profile>::adopt(createProfile());
    deviceDefaults->setText("DefaultUser", current.toCStr());
    const char* names[1] = {"Product"};
    const char* tagValues[1] = {"IrisHS1"};
    setTaggedProfile(names, tagValues, 1, deviceDefaults.get());
}

} // namespace CVR

#pragma once
// Finds per-user and per-device values in the profile database that the vendor's tools keep under
// the user's application-data folder ("Corvid/ProfileDB.json", or the legacy "Profiles.json" and
// "Devices.json"), with built-in defaults. The files are only read: every change stays in memory.

#include "HeadMountedDisplay/Kernel/Allocator.h"
#include "HeadMountedDisplay/Kernel/JSON.h"
#include "HeadMountedDisplay/Kernel/Lock.h"
#include "HeadMountedDisplay/Kernel/Profile.h"
#include "HeadMountedDisplay/Kernel/String.h"
#include "HeadMountedDisplay/Kernel/SystemSingleton.h"

namespace CVR {

// What identifies a device in the profiles: built from the device information.
struct DeviceProfileKey
{
    DeviceProfileKey() = default;
    DeviceProfileKey(const char* productName, int deviceType, const char* serial, int productId);

    bool valid = false; // the product id is not 0
    int deviceType = 0;
    String serial;
    String productName; // sanitised: "Corvid Iris HS2" gives "IrisHS2"
    int productId = 0;
};

// The product name after the first "Corvid " (or all of it), without blanks.
String sanitizeProductName(const char* productName);

class ProfileManager : public SystemSingletonBase<ProfileManager>, public NewOverrideBase
{
public:
    // The longest user name the profiles may give (bytes).
    static constexpr int longestUserName = 256;

    ProfileManager();
    ~ProfileManager() override;
    void onSystemStop() override;
    void onThreadsStop() override {}
    // An empty profile with the folder path; the caller holds its reference.
    virtual Profile* createProfile();

    // The database profile of the device's default user, else the built-in default profile of
    // its type. Never null.
    Profile* defaultUserProfile(const DeviceProfileKey& key);
    Profile* defaultProfile(int deviceType);
    Profile* profile(const DeviceProfileKey& key, const char* user);
    Profile* taggedProfile(const char* const* names, const char* const* tagValues, int n);
    // Text owned by the manager, overwritten by the next call; null when there is none.
    const char* defaultUser(const char* product, const char* serial);
    bool setTaggedProfile(const char* const* names, const char* const* tagValues, int n, Profile* profile);
    bool createUser(const char* user, const char* name);

    const String& folderPath() const { return profileFolderPath; }
    // The cached database (null while none is loaded), for inspection.
    JSON* cachedDatabase() const { return cache.get(); }

private:
    void loadCache(bool create);
    void convertLegacyProfiles(JSON* legacy);
    static JSON* newDatabase();

    Lock lock{10000};   // every operation of the manager runs under it
    Ptr<JSON> cache;
    String cacheFile; // the file the cache was read from, for log lines
    String defaultUserText;
    String profileFolderPath;
};

} // namespace CVR

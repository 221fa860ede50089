/*
 * Drives the profile manager through the files it reads: the profile database, the older profile
 * file and the device file. Each test writes the files into a temporary application-data folder,
 * asks for a profile and checks which layer supplied a value: built-in defaults, the user's entry,
 * the product's entry or the device. Bad files and values must leave the defaults in force and be
 * named in the log. The manager keeps a database it has read well, so a test that changes the file
 * afterwards has to restart the runtime first.
 */
#include "HeadMountedDisplay/Kernel/ProfileManager.h"

#include "HeadMountedDisplay/Device/DeviceInfo.h"
#include "HeadMountedDisplay/Device/HeadsetRenderProfile.h"

#include "HeadMountedDisplay/Kernel/PosixPlatform.h"

#include "Internal/HeadMountedDisplay/Kernel/RuntimeTestSupport.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <functional>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

// A started runtime whose application-data folder is a temporary one with a "Corvid" folder.
class ProfileManagerTest : public RuntimeTest
{
protected:
    // The folder is redirected before the runtime starts, so the started runtime already sees the
    // temporary folder and not the user's own profiles.
    void SetUp() override
    {
        char pattern[] = "/tmp/runtime-profiles-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        corvid = root + "/Corvid";
        mkdir(corvid.c_str(), 0700);
        CVR::PosixPlatform::setApplicationDataFolderOverride(root.c_str());
        RuntimeTest::SetUp();
    }
    // The redirection ends only once the manager is gone. The files go before the folders, as
    // rmdir refuses a folder that still has content; files a test did not write are simply not
    // found.
    void TearDown() override
    {
        RuntimeTest::TearDown(); // deletes the manager
        CVR::PosixPlatform::setApplicationDataFolderOverride(nullptr);
        for (const char* name : {"ProfileDB.json", "Profiles.json", "Devices.json"})
            unlink((corvid + "/" + name).c_str());
        rmdir(corvid.c_str());
        rmdir(root.c_str());
    }
    void write(const char* name, const std::string& content)
    {
        FILE* file = fopen((corvid + "/" + name).c_str(), "wb");
        fputs(content.c_str(), file);
        fclose(file);
    }
    // The manager hands over a reference with the profile, and adopt takes it without adding
    // another, so the profile is freed with the returned pointer.
    CVR::Ptr<CVR::Profile> defaultUserProfile(const CVR::DeviceProfileKey& key)
    {
        return CVR::Ptr<CVR::Profile>::adopt(CVR::ProfileManager::instance()->defaultUserProfile(key));
    }
    // A missing value comes back as null, which a std::string must not be built from, so a marker
    // text stands in.
    static std::string text(CVR::Profile* profile, const char* key)
    {
        const char* value = profile->text(key);
        return value ? value : "(none)";
    }

    std::string root;
    std::string corvid;
};

// Matches database tags with Product IrisHS1, the name in its sanitised form, and Serial SERIAL1,
// and a device-file object with ProductID 1 and the same serial.
const CVR::DeviceProfileKey hs1("Corvid Iris HS1", 3, "SERIAL1", 1);

} // namespace

TEST_F(ProfileManagerTest, WithoutFilesTheBuiltInDefaultsOfTheDeviceTypeAreUsed)
{
    EXPECT_EQ(CVR::ProfileManager::instance()->folderPath(), CVR::String((root + "/Corvid").c_str()));
    struct Case
    {
        int deviceType;
        float plate;
    };
    // Type 0 gets only the values common to all devices. The other three add a cup, a dial setting
    // and a plate distance, which is the same for types 6 and 7.
    for (const Case& c : {Case{0, 0}, Case{3, 0.04057f}, Case{6, 0.03765f}, Case{7, 0.03765f}})
    {
        CVR::Ptr<CVR::Profile> profile = defaultUserProfile(CVR::DeviceProfileKey("Corvid Iris HS1", c.deviceType, "S", 1));
        ASSERT_TRUE(profile);
        EXPECT_EQ(text(profile.get(), "User"), "default");
        EXPECT_EQ(profile->floatValue("IPD", 0), 0.064f);
        EXPECT_EQ(profile->floatValue("PlayerHeight", 0), 1.778f);
        // Starts at zero, so an element the call did not fill would fail the comparison. The
        // return value is the number of elements written.
        float neck[2] = {};
        EXPECT_EQ(profile->floatValues("NeckEyeDistance", neck, 2), 2);
        EXPECT_EQ(neck[0], 0.0805f);
        EXPECT_EQ(neck[1], 0.075f);
        float plate[2] = {};
        if (c.deviceType == 0)
        {
            EXPECT_EQ(profile->text("EyeCup"), nullptr);
            EXPECT_EQ(profile->intValue("EyeReliefDial", -1), -1);
            EXPECT_EQ(profile->floatValues("MaxEyeToPlateDist", plate, 2), 0);
        }
        else
        {
            EXPECT_EQ(text(profile.get(), "EyeCup"), "A");
            EXPECT_EQ(profile->intValue("EyeReliefDial", -1), 3);
            ASSERT_EQ(profile->floatValues("MaxEyeToPlateDist", plate, 2), 2);
            EXPECT_EQ(plate[0], c.plate) << c.deviceType;
        }
    }
    // Asking for a profile must not have side effects: neither a database in memory nor a file on
    // disk may appear.
    EXPECT_EQ(CVR::ProfileManager::instance()->cachedDatabase(), nullptr) << "nothing was created";
    struct stat info;
    EXPECT_NE(stat((corvid + "/ProfileDB.json").c_str(), &info), 0) << "nothing was written";
}

TEST_F(ProfileManagerTest, DatabasesOfAnotherVersionOrLayoutAreIgnored)
{
    // In turn: a newer version, the version not as the first member, a list instead of an object,
    // and a text that ends before its closing brackets. Where an entry is given, its IPD is 0.07,
    // so taking it by mistake would show against the default of 0.064.
    const char* databases[] = {
        R"({"Corvid Profile Version": 3, "Users": [], "TaggedData": [{"tags": [{"User": "u"}], "vals": {"IPD": 0.07}}]})",
        R"({"Users": [], "Corvid Profile Version": 2, "TaggedData": [{"tags": [{"User": "u"}], "vals": {"IPD": 0.07}}]})",
        R"([1, 2, 3])",
        R"({"Corvid Profile Version": 2, "TaggedData": [{"tags": [{"User": "u"}], "vals": {"IPD": 0.07})",
    };
    for (const char* database : databases)
    {
        // The same manager serves all four rounds. A refused database is not kept, so the next
        // lookup reads the newly written file.
        write("ProfileDB.json", database);
        const char* names[1] = {"User"};
        const char* values[1] = {"u"};
        EXPECT_EQ(CVR::ProfileManager::instance()->taggedProfile(names, values, 1), nullptr) << database;
        CVR::Ptr<CVR::Profile> profile = defaultUserProfile(hs1);
        EXPECT_EQ(profile->floatValue("IPD", 0), 0.064f) << database;
    }
}

TEST_F(ProfileManagerTest, TheMoreSpecificTaggedEntryWins)
{
    // The first entry makes ann the default user of this very headset. The others give IPD at two
    // levels, for the user and for the user with the product, and one value for the product alone.
    write("ProfileDB.json", R"({
  "Corvid Profile Version": 2,
  "Users": [{"User": "ann", "Name": "Ann"}],
  "TaggedData": [
    {"tags": [{"Product": "IrisHS1"}, {"Serial": "SERIAL1"}], "vals": {"DefaultUser": "ann"}},
    {"tags": [{"User": "ann"}], "vals": {"IPD": 0.06, "Gender": "Female", "EyeToNoseDist": [0.03, 0.031]}},
    {"tags": [{"Product": "IrisHS1"}, {"User": "ann"}], "vals": {"IPD": 0.062}},
    {"tags": [{"Product": "IrisHS1"}], "vals": {"ProductOnly": true}}
  ]
})");
    CVR::Ptr<CVR::Profile> profile = defaultUserProfile(hs1);
    ASSERT_TRUE(profile);
    // Three layers offer an IPD: the default 0.064, the user's 0.06 and 0.062 for product and user
    // together. The entry with more tags wins, while Gender, given only for the user, still comes
    // through.
    EXPECT_EQ(profile->floatValue("IPD", 0), 0.062f);
    EXPECT_EQ(text(profile.get(), "User"), "ann");
    EXPECT_EQ(text(profile.get(), "Gender"), "Female");
    EXPECT_TRUE(profile->boolValue("ProductOnly", false)) << "the (Product) entry applies too";
    double noses[3] = {};
    // Room for three is offered but the list has two numbers, so two is returned and the third
    // element stays untouched.
    EXPECT_EQ(profile->doubleValues("EyeToNoseDist", noses, 3), 2);
    EXPECT_EQ(noses[1], 0.031);

    CVR::ProfileManager* manager = CVR::ProfileManager::instance();
    EXPECT_STREQ(manager->defaultUser("IrisHS1", "SERIAL1"), "ann");
    // The default user is stored under product and serial together, so without a serial there is
    // no answer.
    EXPECT_EQ(manager->defaultUser("IrisHS1", nullptr), nullptr);
    // A product-only entry does not answer a (product, serial) lookup, and the reverse.
    const char* names[2] = {"Product", "Serial"};
    const char* values[2] = {"IrisHS1", "OTHER"};
    EXPECT_EQ(manager->taggedProfile(names, values, 2), nullptr);
    const char* serialNames[1] = {"Serial"};
    const char* serialValues[1] = {"SERIAL1"};
    // One matching tag is not enough for an entry with two: the set of tags has to be the same,
    // whatever its order.
    EXPECT_EQ(manager->taggedProfile(serialNames, serialValues, 1), nullptr);
    const char* reversed[2] = {"Serial", "Product"};
    const char* reversedValues[2] = {"SERIAL1", "IrisHS1"};
    CVR::Ptr<CVR::Profile> tagged = CVR::Ptr<CVR::Profile>::adopt(manager->taggedProfile(reversed, reversedValues, 2));
    ASSERT_TRUE(tagged) << "tags match in any order";
    EXPECT_EQ(text(tagged.get(), "DefaultUser"), "ann");

    // A device without a default user in the database gets the built-in defaults.
    CVR::Ptr<CVR::Profile> other = defaultUserProfile(CVR::DeviceProfileKey("Corvid Iris HS2", 6, "X", 2));
    EXPECT_EQ(text(other.get(), "User"), "default");
}

TEST_F(ProfileManagerTest, DeviceFileValuesAreFlattenedForTheMatchingDevice)
{
    write("ProfileDB.json", R"({"Corvid Profile Version": 2, "Users": [], "TaggedData": []})");
    // Only the third object fits. The first has another serial, and the second has the right
    // numbers but is not named Device. Its LensOffset lies inside Optics and is still found by its
    // bare name, because nested values are lifted to the top.
    write("Devices.json", R"({
  "Corvid Device Profile Version": 1,
  "Device": {"ProductID": 1, "Serial": "OTHER", "LensOffset": 9},
  "Misc": {"ProductID": 1, "Serial": "SERIAL1", "LensOffset": 8},
  "Device": {"ProductID": 1, "Serial": "SERIAL1", "Optics": {"LensOffset": 0.5, "Cups": ["A", "B"]}}
})");
    CVR::ProfileManager* manager = CVR::ProfileManager::instance();
    CVR::Ptr<CVR::Profile> device = CVR::Ptr<CVR::Profile>::adopt(manager->profile(hs1, nullptr));
    ASSERT_TRUE(device);
    EXPECT_EQ(device->floatValue("LensOffset", 0), 0.5f);
    EXPECT_EQ(text(device.get(), "Serial"), "SERIAL1");
    // A valid key that no object in the file matches gives null, unlike the invalid key below,
    // which gives a profile without values. Callers have to expect both.
    EXPECT_EQ(manager->profile(CVR::DeviceProfileKey("Corvid Iris HS1", 3, "NONE", 1), nullptr), nullptr);
    CVR::Ptr<CVR::Profile> empty = CVR::Ptr<CVR::Profile>::adopt(manager->profile(CVR::DeviceProfileKey(), nullptr));
    ASSERT_TRUE(empty) << "an invalid key without a user gives an empty profile";
    EXPECT_EQ(empty->valueCount(), 0);
}

TEST_F(ProfileManagerTest, LegacyProfilesAreConvertedInMemory)
{
    // The older format repeats the member name Profile for each user and keeps product settings in
    // an object inside it. The count of 3 is more than the two profiles present, and the member
    // between them must not end the search.
    write("Profiles.json", R"({
  "Corvid Profile Version": 1,
  "CurrentProfile": "zoe",
  "ProfileCount": 3,
  "Profile": {"Name": "zoe", "Gender": "Female", "PlayerHeight": 1.70, "NeckEyeHori": 0.09, "NeckEyeVert": 0.07,
              "IrisHS1": {"EyeCup": "B", "EyeReliefDial": 5}},
  "Other": 1,
  "Profile": {"Name": "adam", "IPD": 0.066}
})");
    CVR::ProfileManager* manager = CVR::ProfileManager::instance();
    CVR::Ptr<CVR::Profile> zoe = CVR::Ptr<CVR::Profile>::adopt(manager->profile(hs1, "zoe"));
    ASSERT_TRUE(zoe);
    // The eye height is derived from the player height: 1.70 - 0.218 * 0.44538 = 1.6029. The
    // profile with Gender Female takes 0.218; the one below, without a gender, takes 0.232 and the
    // default height, giving 1.6747.
    EXPECT_NEAR(zoe->floatValue("EyeHeight", 0), 1.70f - 0.218f * 0.44538f, 1e-6);
    EXPECT_NEAR(zoe->floatValue("EyeHeight", 0), 1.6029f, 1e-4);
    float neck[2] = {};
    // The two separate neck values become one list, the horizontal one first.
    ASSERT_EQ(zoe->floatValues("NeckEyeDistance", neck, 2), 2);
    EXPECT_EQ(neck[0], 0.09f);
    EXPECT_EQ(text(zoe.get(), "EyeCup"), "B") << "the product object became a (User, Product) entry";
    EXPECT_EQ(zoe->intValue("EyeReliefDial", 0), 5);

    CVR::Ptr<CVR::Profile> adam = CVR::Ptr<CVR::Profile>::adopt(manager->profile(hs1, "adam"));
    ASSERT_TRUE(adam);
    EXPECT_NEAR(adam->floatValue("EyeHeight", 0), 1.778f - 0.232f * 0.44538f, 1e-6) << "computed from 1.778";

    // CurrentProfile named no device, so after the conversion zoe is the default user for a serial
    // the file never mentions.
    EXPECT_STREQ(manager->defaultUser("IrisHS1", "anything"), "zoe");
    CVR::JSON* users = manager->cachedDatabase()->itemByName("Users");
    ASSERT_EQ(users->arraySize(), 2);
    // zoe comes first in the file, so this order can only come from sorting.
    EXPECT_EQ(users->firstItem()->itemByName("User")->value, "adam") << "users are kept sorted";
    EXPECT_EQ(users->lastItem()->itemByName("User")->value, "zoe");
    struct stat info;
    EXPECT_NE(stat((corvid + "/ProfileDB.json").c_str(), &info), 0) << "the conversion is not written";
}

TEST_F(ProfileManagerTest, ALegacyProfileWithoutANameEndsTheConversion)
{
    // The second profile has no name, which stops the conversion there. The user converted before
    // it stays, but the default user is lost although CurrentProfile names one.
    write("Profiles.json", R"({"Corvid Profile Version": 1, "CurrentProfile": "a", "ProfileCount": 2,
  "Profile": {"Name": "a"}, "Profile": {"IPD": 1}})");
    CVR::ProfileManager* manager = CVR::ProfileManager::instance();
    CVR::Ptr<CVR::Profile> a = CVR::Ptr<CVR::Profile>::adopt(manager->profile(hs1, "a"));
    EXPECT_TRUE(a);
    EXPECT_EQ(manager->defaultUser("IrisHS1", "S"), nullptr) << "no default user was recorded";
}

TEST_F(ProfileManagerTest, UsersAndTaggedEntriesAreCreatedAndUpdatedInMemory)
{
    CVR::ProfileManager* manager = CVR::ProfileManager::instance();
    EXPECT_TRUE(manager->createUser("mia", "Mia"));
    EXPECT_TRUE(manager->createUser("bo", "Bo"));
    // Creating a user who already exists changes the name in place, so the list still has two
    // users and remains sorted by the User value.
    EXPECT_TRUE(manager->createUser("mia", "Mia M."));
    CVR::JSON* users = manager->cachedDatabase()->itemByName("Users");
    ASSERT_EQ(users->arraySize(), 2);
    EXPECT_EQ(users->firstItem()->itemByName("User")->value, "bo");
    EXPECT_EQ(users->lastItem()->itemByName("Name")->value, "Mia M.");

    CVR::Ptr<CVR::Profile> values = CVR::Ptr<CVR::Profile>::adopt(manager->createProfile());
    values->setNumber("IPD", 0.061);
    values->setText("EyeCup", "C");
    const float three[3] = {1, 2, 3};
    values->setFloats("List", three, 3);
    const char* names[1] = {"User"};
    const char* tags[1] = {"mia"};
    EXPECT_TRUE(manager->setTaggedProfile(names, tags, 1, values.get()));
    // The second call finds the entry for the same tag and replaces the value of IPD there.
    values->setNumber("IPD", 0.063);
    EXPECT_TRUE(manager->setTaggedProfile(names, tags, 1, values.get()));
    // The key is invalid here, yet a named user is enough to get that user's values.
    CVR::Ptr<CVR::Profile> mia = CVR::Ptr<CVR::Profile>::adopt(manager->profile(CVR::DeviceProfileKey(), "mia"));
    ASSERT_TRUE(mia);
    EXPECT_EQ(mia->floatValue("IPD", 0), 0.063f);

    // The stored IPD is a number, so a text under the same key is refused and the caller is told
    // by the false result.
    CVR::Ptr<CVR::Profile> clash = CVR::Ptr<CVR::Profile>::adopt(manager->createProfile());
    clash->setText("IPD", "wide");
    EXPECT_FALSE(manager->setTaggedProfile(names, tags, 1, clash.get())) << "a value of another type";
}

TEST(RuntimeProfile, ValuesAreStoredAndChangedByKey)
{
    CVR::Ptr<CVR::Profile> profile = CVR::Ptr<CVR::Profile>::adopt(new CVR::Profile(CVR::String("/nowhere")));
    const float three[3] = {0.1f, 0.2f, 0.3f};
    profile->setFloats("Array", three, 3);
    // The shorter list replaces the longer one as a whole: two numbers are left, not two new ones
    // followed by the old 0.3. Further down, a longer list makes the stored one grow.
    const float two[2] = {0.5f, 0.6f};
    profile->setFloats("Array", two, 2);
    float out[4] = {};
    EXPECT_EQ(profile->floatValues("Array", out, 4), 2);
    EXPECT_EQ(out[0], 0.5f);
    const float four[4] = {1, 2, 3, 4};
    profile->setFloats("Array", four, 4);
    EXPECT_EQ(profile->floatValues("Array", out, 4), 4);
    EXPECT_EQ(out[3], 4.0f);

    profile->setBool("Flag", true);
    EXPECT_TRUE(profile->boolValue("Flag", false));
    profile->setBool("Flag", false);
    EXPECT_FALSE(profile->boolValue("Flag", true));
    // Asking for a value as the wrong type gives the caller's default, here 9, and not 0 or 1.
    EXPECT_EQ(profile->intValue("Flag", 9), 9) << "a bool is no number";
    // Numbers are stored as doubles. As an int, 1.9 loses its fraction and 1e30 is held at the
    // largest int, since converting it directly would be undefined in C++.
    profile->setNumber("Height", 1.9);
    EXPECT_EQ(profile->intValue("Height", 0), 1);
    profile->setNumber("Huge", 1e30);
    EXPECT_EQ(profile->intValue("Huge", 0), 2147483647);
    profile->setText("Name", "Kim");
    // A null text leaves the stored name alone, so Kim is still there to be copied. Three bytes
    // hold two characters and the terminator.
    profile->setText("Name", nullptr);
    char buffer[3];
    EXPECT_STREQ(profile->copyText("Name", buffer, sizeof buffer), "Ki");
    // The buffer is emptied even though the key is missing, so it does not keep the text of the
    // call before.
    EXPECT_EQ(profile->copyText("Missing", buffer, sizeof buffer), nullptr);
    EXPECT_STREQ(buffer, "");
    profile->setFloats("Name", two, 2);
    EXPECT_EQ(profile->floatValues("Name", out, 2), 0) << "not an array: unchanged";
}

TEST_F(ProfileManagerTest, RefusedAndClampedValuesAreLoggedWithTheirFile)
{
    // The file itself is well formed and ann is the default user, so each bad value gets as far as
    // the code that uses it. The plate distance of 0.03 is the one acceptable number and is needed
    // for the expected relief.
    write("ProfileDB.json", R"({
  "Corvid Profile Version": 2,
  "Users": [{"User": "ann", "Name": "Ann"}],
  "TaggedData": [
    {"tags": [{"Product": "IrisHS1"}, {"Serial": "SERIAL1"}], "vals": {"DefaultUser": "ann"}},
    {"tags": [{"User": "ann"}], "vals": {"EyeReliefDial": -2147483648, "IPD": 1e308, "EyeToNoseDist": [-1, 5],
                                       "MaxEyeToPlateDist": [0.03, 0.03], "CustomEyeRender": true,
                                       "EyeCup": "../../etc"}}
  ]
})");
    // Set up before the profile is read, so that lines written during the read are caught as well
    // as those from building the render profile.
    CapturedRuntimeLog log;
    CVR::Ptr<CVR::Profile> profile = defaultUserProfile(hs1);
    ASSERT_TRUE(profile);
    CVR::DeviceInfo info;
    info.deviceType = 3;
    const CVR::HeadsetRenderProfile built = CVR::HeadsetRenderProfile::build(info, profile.get());
    // The dial is held at 0 (INT_MIN would overflow 10 - dial), the nose distances refused and
    // the IPD (beyond a float) refused for its default: every eye value stays finite and sane.
    for (const CVR::EyeProfile& eye : built.eyes)
    {
        EXPECT_TRUE(std::isfinite(eye.relief));
        // With the dial held at 0, the term 10 - dial is 10, which appears here as 0.010. The nose
        // distance is half of the default IPD, 0.064 / 2 = 0.032.
        EXPECT_NEAR(eye.relief, 0.03f - built.eyeCupDepth - 0.010f, 1e-6);
        EXPECT_NEAR(eye.noseToPupil, 0.032f, 1e-6);
    }
    const std::string file = corvid + "/ProfileDB.json";
    const std::string text = log.text();
    // The log must name the key and the file together, so that a user can find the value to
    // correct.
    for (const char* key : {"EyeReliefDial", "IPD", "EyeToNoseDist", "EyeCup"})
        EXPECT_NE(text.find(std::string("\"") + key + "\" of " + file), std::string::npos) << key << "\n" << text;
}

// A profile database that is there but cannot be taken, and a value that is refused, are named
// in the log with the file and what is wrong (a broken file once, however often it is looked
// up); the built-in values stand in. A number beyond a double's range or a version written with
// letters is refused, not read as 0, the largest double or its leading digits.
TEST_F(ProfileManagerTest, HostileDatabasesAndValuesAreNamedWithTheirFile)
{
    const std::string file = corvid + "/ProfileDB.json";
    // Returns a function that writes the file when called, because the case table is built before
    // the runtime is restarted for each case. The text is captured by value, as the argument is
    // gone by then.
    const auto content = [this](const std::string& text) { return [this, text] { write("ProfileDB.json", text); }; };
    // Wraps the given members into a database that is otherwise in order and has ann as default
    // user, so only those values can be refused.
    const auto withValues = [&](const std::string& vals) {
        return content(R"({"Corvid Profile Version": 2, "Users": [{"User": "ann"}], "TaggedData": [
            {"tags": [{"Product": "IrisHS1"}, {"Serial": "SERIAL1"}], "vals": {"DefaultUser": "ann"}},
            {"tags": [{"User": "ann"}], "vals": {)" + vals + "}}]}");
    };
    // The target is captured by value, while the file name can be a reference because it outlives
    // the table.
    const auto linkTo = [&](const std::string& target) {
        return [&file, target] { ASSERT_EQ(symlink(target.c_str(), file.c_str()), 0); };
    };
    struct Case
    {
        const char* name;
        std::function<void()> make;
        // For a whole-file case this is the part of the message that follows the file's name,
        // beginning with the closing quote. For a value it is a piece of the line that contains
        // the name already.
        std::string said;
        bool wholeFile;
    };
    // The first group is refused as a whole, some for their text and some for what the path is: a
    // folder, a FIFO, a device or a broken link. From the IPD of 0e400 on, the database is used
    // and only the one value is refused. A mantissa of zero does not help there, as the exponent
    // alone is beyond the range.
    const Case cases[] = {
        {"cut in half", content(R"({"Corvid Profile Version": 2, "Users": [{"User": "a)"),
         "\" cannot be read (Syntax Error", true},
        {"random bytes", content("\x8f\x01\xfe\x7f{{"), "\" cannot be read (Syntax Error: Invalid syntax): not used",
         true},
        {"empty", content(""), "\" is empty: not used", true},
        {"larger than a profile can be", content(std::string(CVR::JSON::largestFile + 1, ' ')), "\" is larger than",
         true},
        {"a list, not an object", content("[1, 2, 3]"), "\" does not begin with \"Corvid Profile Version\"", true},
        {"the version not first", content(R"({"Users": [], "Corvid Profile Version": 2, "TaggedData": []})"),
         "\" does not begin with \"Corvid Profile Version\"", true},
        {"a version with letters", content(R"({"Corvid Profile Version": "2abc", "TaggedData": []})"),
         "\" has \"Corvid Profile Version\" \"2abc\", this program reads version 2: not used", true},
        {"another version", content(R"({"Corvid Profile Version": 3, "TaggedData": []})"),
         "\" has \"Corvid Profile Version\" 3, this program reads version 2", true},
        {"a version beyond a number", content(R"({"Corvid Profile Version": 2e400, "TaggedData": []})"),
         "\" has \"Corvid Profile Version\" 2e400,", true},
        {"tagged data that is no list", content(R"({"Corvid Profile Version": 2, "TaggedData": {}})"),
         "\" has no \"TaggedData\" list", true},
        {"tagged entries without tags or vals",
         content(R"({"Corvid Profile Version": 2, "TaggedData": [5, {"tags": {}, "vals": {}}]})"),
         "\": 2 of the \"TaggedData\" entries (the first is entry 1)", true},
        {"a folder", [&] { mkdir(file.c_str(), 0700); }, "\" is a folder: not used", true},
        {"a FIFO", [&] { mkfifo(file.c_str(), 0600); }, "\" is not a regular file: not used", true},
        {"a link to /dev/zero", linkTo("/dev/zero"), "\" is not a regular file: not used", true},
        {"a link loop", linkTo(file), "\" cannot be reached (Too many levels of symbolic links): not used", true},
        {"a link to nothing", linkTo(corvid + "/Missing.json"), "\" is a link to nothing: not used", true},
        {"an IPD of 0e400", withValues(R"("IPD": 0e400)"),
         "\"IPD\" of " + file + " holds 0e400, beyond a number's range", false},
        {"an IPD of 1e400", withValues(R"("IPD": 1e400)"),
         "\"IPD\" of " + file + " holds 1e400, beyond a number's range", false},
        {"an IPD as a text", withValues(R"("IPD": "wide")"), "\"IPD\" of " + file + " is a text, not a number", false},
        {"a dial as a text", withValues(R"("EyeReliefDial": "3")"),
         "\"EyeReliefDial\" of " + file + " is a text, not a number", false},
        {"nose distances that are no list", withValues(R"("EyeToNoseDist": 0.03)"),
         "\"EyeToNoseDist\" of " + file + " is 0.03, not a list of numbers", false},
        {"a plate distance beyond a number", withValues(R"("MaxEyeToPlateDist": [0.03, -1e999])"),
         "\"MaxEyeToPlateDist\" of " + file + " holds [0.03, -1e999], where -1e999 is beyond a number's range", false},
        {"plate distances of 1e308", withValues(R"("MaxEyeToPlateDist": [1e308, 1e308])"),
         "\"MaxEyeToPlateDist\" of " + file +
             " holds [1e308, 1e308], where 1e308 is larger than a single-precision number holds (3.40282e+38)",
         false},
        {"a warning switch as a text", withValues(R"("HSW": "no")"),
         "\"HSW\" of " + file + " is a text, not a truth value", false},
    };
    CVR::DeviceInfo info;
    info.deviceType = 3;
    for (const Case& c : cases)
    {
        // A fresh runtime for each case: a database read well stays cached by its manager.
        RuntimeTest::TearDown();
        // Only the base class is restarted. The fixture's own TearDown would also delete the
        // temporary folder and end the redirection.
        RuntimeTest::SetUp();
        // std::remove deletes an empty folder as well as a file, and a link rather than its
        // target, so it can undo what any of the cases left behind.
        std::remove(file.c_str());
        c.make();
        CapturedRuntimeLog log;
        // The second lookup tells the two kinds of message apart: a refused file is logged once in
        // all, a refused value once for each profile that is read.
        for (int lookUp = 0; lookUp < 2; ++lookUp)
        {
            CVR::Ptr<CVR::Profile> profile = defaultUserProfile(hs1);
            ASSERT_TRUE(profile) << c.name;
            const CVR::HeadsetRenderProfile built = CVR::HeadsetRenderProfile::build(info, profile.get());
            // A refused value must look like a missing one: the caller's own default comes back,
            // which equals the built-in value here.
            EXPECT_EQ(profile->floatValue("IPD", 0.064f), 0.064f) << c.name;
            EXPECT_TRUE(profile->boolValue("HSW", true)) << c.name;
            EXPECT_EQ(profile->intValue("EyeReliefDial", 3), 3) << c.name;
            for (const CVR::EyeProfile& eye : built.eyes)
                EXPECT_TRUE(std::isfinite(eye.relief) && std::isfinite(eye.noseToPupil)) << c.name;
        }
        // A refused value is said once by each profile read (the render profile and the program
        // may both ask for it).
        const std::string said = c.wholeFile ? "\"" + file + c.said : c.said;
        EXPECT_EQ(log.count(said), c.wholeFile ? 1u : 2u) << c.name << "\n" << log.text();
    }
    std::remove(file.c_str());
}

// Values of the device file and the database that were taken silently, or said with another value
// than the file's (an int's -1e30 as -2.14748e+09): each is refused or clamped with a line naming
// its file, its key and the value as the file has it, when the runtime reads it as it does while
// opening the headset and as the game asks for it.
TEST_F(ProfileManagerTest, EveryRefusedOrClampedValueIsNamedWithItsFileKeyAndValue)
{
    const std::string devices = corvid + "/Devices.json";
    const std::string database = corvid + "/ProfileDB.json";
    // Puts one member into a device object that matches the test headset, so the value reaches the
    // profile through the device layer.
    const auto deviceValue = [](const std::string& value) {
        return R"({"Corvid Device Profile Version": 1, "Device": {"ProductID": 1, "Serial": "SERIAL1", )" + value + "}}";
    };
    // The argument is pasted in as JSON, so a text has to bring its own quotes. That allows 42 to
    // be given as a number and other cases to carry escapes or raw bytes.
    const auto defaultUser = [](const std::string& user) {
        return R"({"Corvid Profile Version": 2, "Users": [{"User": "ann"}], "TaggedData": [
            {"tags": [{"User": "ann"}], "vals": {"Name": "Ann"}},
            {"tags": [{"Product": "IrisHS1"}, {"Serial": "SERIAL1"}], "vals": {"DefaultUser": )" + user + "}}]}";
    };
    struct Case
    {
        const char* name;
        std::string devicesText; // empty: no such file
        std::string databaseText;
        std::string file;
        const char* key;
        std::string asRead;
    };
    // The expected parts quote the value as the file wrote it, such as -1e30, and not what remains
    // after conversion. The lists for the centre fail for different reasons: no list, wrong
    // elements, too few, too many, and the right count with one number out of range.
    const Case cases[] = {
        {"a dial of -1e30", deviceValue(R"("EyeReliefDial": -1e30)"), "", devices, "EyeReliefDial", "of -1e30 is outside 0 to 10"},
        {"an IPD of 1e308", deviceValue(R"("IPD": 1e308)"), "", devices, "IPD",
         "holds 1e308, larger than a single-precision number holds (3.40282e+38)"},
        {"a centre that is a text", deviceValue(R"("CenteredFromWorld": "x")"), "", devices, "CenteredFromWorld",
         "is \"x\", not a list of numbers"},
        {"a centre of texts", deviceValue(R"("CenteredFromWorld": ["a", "b", "c", "d", "e", "f", "g"])"), "", devices,
         "CenteredFromWorld", "holds \"a\" where a number belongs"},
        {"a centre of three numbers", deviceValue(R"("CenteredFromWorld": [0, 0, 1])"), "", devices, "CenteredFromWorld",
         "holds 3 numbers, not 7"},
        {"a centre of eight numbers", deviceValue(R"("CenteredFromWorld": [0, 0, 0, 1, 0, 0, 0, 0])"), "", devices,
         "CenteredFromWorld", "holds 8 numbers, not 7"},
        // Seven numbers, one beyond a number's range: the value, not the count, is what is wrong.
        {"a centre with 1e400", deviceValue(R"("CenteredFromWorld": [0, 0, 0, 1e400, 0, 0, 0])"), "", devices,
         "CenteredFromWorld", "holds [0, 0, 0, 1e400, 0, 0, 0], where 1e400 is beyond a number's range"},
        {"neck distances that are lists", deviceValue(R"("NeckEyeDistance": [[1], [2]])"), "", devices,
         "NeckEyeDistance", "holds [1] where a number belongs"},
        {"a default user that is a number", "", defaultUser("42"), database, "DefaultUser", "is 42 (a number), not a name"},
        {"a default user of 100,000 characters", "", defaultUser("\"" + std::string(100000, 'u') + "\""), database,
         "DefaultUser", "is a text of 100000 bytes, longer than a name"},
        {"a default user with a zero", "", defaultUser(R"("an\u0000n")"), database, "DefaultUser",
         "is \"ann\" without an escape that gives no character (\\u0000 or a lone surrogate)"},
        {"a default user of broken UTF-8", "", defaultUser("\"an\xff\xfen\""), database, "DefaultUser",
         "which holds a control character or broken UTF-8"},
    };
    CVR::DeviceInfo info;
    info.deviceType = 3;
    for (const Case& c : cases)
    {
        // As above, the base class alone is restarted, so the folder stays while the new manager
        // starts without a cached database.
        RuntimeTest::TearDown();
        RuntimeTest::SetUp();
        std::remove(devices.c_str());
        std::remove(database.c_str());
        // The file that is not being tested gets acceptable content, so the bad value is the only
        // thing wrong.
        write("ProfileDB.json", c.databaseText.empty() ? defaultUser("\"ann\"") : c.databaseText);
        if (!c.devicesText.empty())
            write("Devices.json", c.devicesText);
        else
            write("Devices.json", deviceValue(R"("LensOffset": 0.5)"));
        CapturedRuntimeLog log;
        CVR::Ptr<CVR::Profile> profile = defaultUserProfile(hs1);
        ASSERT_TRUE(profile) << c.name;
        // As the headset is opened and as the game asks.
        CVR::HeadsetRenderProfile::build(info, profile.get());
        double centre[7];
        // Stands for the game asking on its own, after the headset was set up. The first call
        // wants exactly seven numbers, the second two numbers from 0 to 0.5.
        profile->exactDoubleValues("CenteredFromWorld", centre, 7);
        float neckEye[2];
        profile->boundedFloatValues("NeckEyeDistance", neckEye, 2, 0.0f, 0.5f);
        EXPECT_TRUE(std::isfinite(profile->floatValue("IPD", 0.064f))) << c.name;

        const std::string text = log.text();
        const std::string named = std::string("[Profile] \"") + c.key + "\" of " + c.file;
        const size_t at = text.find(named);
        // The log is cut to 3000 characters in failure messages because one case carries a name of
        // 100000.
        ASSERT_NE(at, std::string::npos) << c.name << "\n" << text.substr(0, 3000);
        // Takes the line from the key up to its line feed, so the reason has to stand in the same
        // line as the key and the file.
        const std::string line = text.substr(at, text.find('\n', at) - at);
        EXPECT_NE(line.find(c.asRead), std::string::npos) << c.name << "\n" << line.substr(0, 500);
        // The value may be asked for several times through one profile, but it must be reported
        // only once.
        EXPECT_EQ(log.count(named), 1u) << c.name << "\n" << text.substr(0, 3000);
    }
    std::remove(devices.c_str());
}

TEST(RuntimeProfile, ALayeredValueOfAnotherTypeTakesTheNewType)
{
    CVR::Ptr<CVR::Profile> profile = CVR::Ptr<CVR::Profile>::adopt(new CVR::Profile(CVR::String("/nowhere")));
    profile->setText("EyeCup", "A");
    CVR::Ptr<CVR::JSON> number = CVR::Ptr<CVR::JSON>::adopt(CVR::JSON::createNumber(5));
    // The item was created without a name, and setValue files it under the name it carries.
    number->name = "EyeCup";
    profile->setValue(number.get());
    // setValue replaces the text with the number instead of keeping the old type or adding a
    // second entry. setFloats on a text, by contrast, leaves the text as it is.
    EXPECT_EQ(profile->intValue("EyeCup", -1), 5);
    EXPECT_EQ(profile->valueCount(), 1);
}

TEST(ProfileKey, ProductNamesAreSanitised)
{
    struct Case
    {
        const char* product;
        const char* sanitised;
    };
    // Everything up to and including "Corvid " is dropped and the remaining spaces are removed.
    // CorvidIris stays whole because no space follows the first word.
    const Case cases[] = {{"Corvid Iris HS2", "IrisHS2"}, {"Iris HS 1", "IrisHS1"}, {"My Corvid Iris X", "IrisX"},
                          {"CorvidIris", "CorvidIris"}, {"", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(CVR::sanitizeProductName(c.product), c.sanitised) << c.product;
    // The two keys differ only in the last number, so a product number of 0 is enough to make a
    // key invalid.
    EXPECT_FALSE(CVR::DeviceProfileKey("Corvid Iris HS1", 3, "S", 0).valid);
    EXPECT_TRUE(CVR::DeviceProfileKey("Corvid Iris HS1", 3, "S", 1).valid);
}

// libFuzzer target for the head-mounted-display runtime's profile reader. The first byte chooses
// the file the rest becomes: 'L' the legacy profile file, 'V' the legacy device file beside a
// fixed empty database, anything else the profile database (and also the device file). The
// manager then answers every kind of lookup, and each profile found builds a headset's render
// profile.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "HeadMountedDisplay/Device/DeviceInfo.h"
#include "HeadMountedDisplay/Device/HeadsetRenderProfile.h"
#include "HeadMountedDisplay/Kernel/Allocator.h"
#include "HeadMountedDisplay/Kernel/Log.h"
#include "HeadMountedDisplay/Kernel/PosixPlatform.h"
#include "HeadMountedDisplay/Kernel/ProfileManager.h"
#include "HeadMountedDisplay/Kernel/RuntimeSystem.h"

namespace
{
char root[] = "/tmp/profile-fuzz-XXXXXX";

// The folder goes when the fuzzer ends.
void removeFolder()
{
  const std::string corvid = std::string(root) + "/Corvid";
  for (const char* name : {"/ProfileDB.json", "/Profiles.json", "/Devices.json"})
    unlink((corvid + name).c_str());
  rmdir(corvid.c_str());
  rmdir(root);
}

std::string folder()
{
  static bool made = false;
  if (!made && mkdtemp(root))
  {
    made = true;
    mkdir((std::string(root) + "/Corvid").c_str(), 0700);
    atexit(&removeFolder);
  }
  return root;
}

void writeFile(const std::string& path, const uint8_t* data, size_t size)
{
  FILE* file = fopen(path.c_str(), "wb");
  if (!file)
    return;
  fwrite(data, 1, size, file);
  fclose(file);
}

void query(CVR::Profile* profile)
{
  if (!profile)
    return;
  // The render profile the device state builds from these values, for two kinds of headset.
  CVR::DeviceInfo info;
  info.resolution[0] = 1920;
  info.resolution[1] = 1080;
  info.screenSize[0] = 0.12576f;
  info.screenSize[1] = 0.07074f;
  info.lensSeparation = 0.0635f;
  for (int deviceType : {3, 6})
  {
    info.deviceType = deviceType;
    CVR::HeadsetRenderProfile::build(info, profile).centrePupilDepth();
  }
  float floats[8];
  double doubles[8];
  char text[32];
  profile->floatValue("IPD", 0.064f);
  profile->intValue("EyeReliefDial", 3);
  profile->boolValue("CustomEyeRender", true);
  profile->floatValues("MaxEyeToPlateDist", floats, 8);
  profile->doubleValues("CenteredFromWorld", doubles, 8);
  profile->copyText("EyeCup", text, sizeof text);
  profile->text("User");
  profile->release();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string root = folder();
  const std::string corvid = root + "/Corvid";
  const char kind = size > 0 ? static_cast<char>(data[0]) : 0;
  const uint8_t* content = size > 0 ? data + 1 : data;
  const size_t contentSize = size > 0 ? size - 1 : 0;
  unlink((corvid + "/ProfileDB.json").c_str());
  unlink((corvid + "/Profiles.json").c_str());
  if (kind == 'V')
  {
    static const char database[] = "{\"Corvid Profile Version\": 2, \"Users\": [], \"TaggedData\": []}";
    writeFile(corvid + "/ProfileDB.json", reinterpret_cast<const uint8_t*>(database), sizeof database - 1);
  }
  else
  {
    writeFile(corvid + (kind == 'L' ? "/Profiles.json" : "/ProfileDB.json"), content, contentSize);
  }
  writeFile(corvid + "/Devices.json", content, contentSize);

  CVR::PosixPlatform::setApplicationDataFolderOverride(root.c_str());
  CVR::RuntimeSystem::start(CVR::Log::defaultLog(), CVR::DefaultAllocator::initializeInstance());
  CVR::ProfileManager* manager = CVR::ProfileManager::instance();
  const CVR::DeviceProfileKey key("Corvid Iris HS1", 3, "SERIAL1", 1);
  query(manager->defaultUserProfile(key));
  query(manager->profile(key, nullptr));
  query(manager->profile(key, "ann"));
  query(manager->profile(CVR::DeviceProfileKey(), "zoe"));
  const char* names[2] = {"User", "Product"};
  const char* values[2] = {"ann", "IrisHS1"};
  query(manager->taggedProfile(names, values, 2));
  manager->createUser("bo", "Bo");
  CVR::Profile* defaults = manager->defaultProfile(6);
  manager->setTaggedProfile(names, values, 2, defaults);
  defaults->release();
  query(manager->defaultUserProfile(key));
  CVR::RuntimeSystem::stop();
  return 0;
}

// libFuzzer target for the input profile reader: any bytes as the player's profile file. Loading
// gives a whole table (the defaults when the file is no complete profile), reading the file again
// keeps or replaces the table whole, and every action answers and writes back.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "GameEngine/Managers/InputManager.h"
#include "GameEngine/Managers/Subsystems/Input/InputAction.h"

namespace
{
// A folder of this run, removed with what it holds when the run ends. Kept in a plain array: the
// exit handler runs after static strings are gone.
char folderPath[256];

void removeFolder()
{
  std::remove((std::string(folderPath) + "/current.xml").c_str());
  std::remove((std::string(folderPath) + "/written.xml").c_str());
  rmdir(folderPath);
}

std::string folder()
{
  if (!folderPath[0])
  {
    const char* temporary = std::getenv("TMPDIR");
    std::snprintf(folderPath, sizeof(folderPath), "%s/input-profile-fuzz-%d",
                  temporary && *temporary ? temporary : "/tmp", static_cast<int>(getpid()));
    mkdir(folderPath, 0700);
    std::atexit(removeFolder);
  }
  return folderPath;
}

bool writeFile(const std::string& path, const uint8_t* data, size_t size)
{
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file)
    return false;
  const bool written = std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}

void checkTable(InputManager& input)
{
  // Every reader indexes the 42 general actions and the controller blocks: the table is whole.
  if (input.actionCount() < InputManager::generalActionCount || input.actionsPerController <= 0 ||
      (input.actionCount() - InputManager::generalActionCount) % input.actionsPerController != 0)
    std::abort();
  for (int index = 0; index < input.actionCount(); ++index)
  {
    InputAction& action = input.action(index);
    action.poll();
    (void)action.wasPressed();
    (void)action.getValue();
    (void)input.findBindingByDevice(index, InputSource::keyboardDevice);
    (void)input.findBindingByDevice(index, 0);
  }
  (void)input.getMouseSensitivityIndex(0);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string path = folder() + "/current.xml";
  if (!writeFile(path, data, size))
    return 0;
  {
    InputManager input;
    input.loadProfile(path);
    checkTable(input);
    input.reloadProfile();
    checkTable(input);
    input.saveProfile(folder() + "/written.xml");
  }
  std::remove(path.c_str());
  return 0;
}

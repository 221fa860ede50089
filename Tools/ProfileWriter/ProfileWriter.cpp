// Writes the built-in default input profile into the game's folders as "defaultinput.xml", the
// file the controls screen resets the bindings from.
// Usage: ProfileWriter <game folder> (the folder that holds Bin/ and XML/).

#include "GameEngine/Managers/InputManager.h"

#include <filesystem>
#include <iostream>
#include <system_error>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: ProfileWriter <game folder>\n";
        return 2;
    }
    // The profile names itself by the path it is saved to, which the game reads from Bin/.
    std::error_code error;
    std::filesystem::current_path(std::filesystem::path(argv[1]) / "Bin", error);
    if (error)
    {
        std::cerr << "ProfileWriter: no Bin folder in " << argv[1] << ": " << error.message() << "\n";
        return 1;
    }
    InputManager input;
    input.buildDefaultProfile();
    if (!input.saveProfile(InputManager::defaultProfilePath))
    {
        std::cerr << "ProfileWriter: could not write " << InputManager::defaultProfilePath << "\n";
        return 1;
    }
    return 0;
}

// Every reader of a file the game also writes back ("Graphics.xml", "Sound.xml", the two language
// files, the input profile) leaves a file that is there but cannot be read exactly as it was,
// through its whole start and shutdown, and names it in the log with the parser's line and
// column; the defaults are written only where there is no file at all.

#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/EngineLanguage.h"
#include "GameEngine/Managers/GameLanguage.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/InputManager.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/SoundManager.h"
#include "Internal/GameEngine/Support/GraphicsTestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

std::string readText(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// One reader's life as the game runs it: construct and read at start-up, write back what it
// writes back on its own, and shut down.
struct Reader
{
    const char* name;
    std::function<void(const std::string& folder, const std::string& path)> run;
};

const Reader readers[] = {
    {"Graphics.xml",
     [](const std::string&, const std::string& path) {
         GraphicsManager graphics;
         graphics.settingsPath = path;
         graphics.loadSettings();
     }},
    {"Sound.xml",
     [](const std::string&, const std::string& path) {
         SoundManager::setSettingsPath(path);
         { SoundManager sound(nullptr); }
         SoundManager::restoreDefaultSources();
     }},
    {"EngineLanguage.xml",
     [](const std::string& folder, const std::string& path) { EngineLanguage language(folder + "/d_", path); }},
    {"GameLanguage.xml",
     [](const std::string& folder, const std::string& path) { GameLanguage language(folder + "/m_", path); }},
    {"currentinput.xml",
     [](const std::string&, const std::string& path) {
         InputManager input;
         input.loadProfile(path);
     }},
};

struct BadFile
{
    const char* name;
    const char* text;      // null: a folder stands at the path
    const char* logDetail; // what the log line says about it
};

const BadFile badFiles[] = {
    {"malformed", "<?xml version=\"1.0\" ?>\n<ROOT>\n  <VALUE Value=\"1280\">\n</ROOT>\n",
     " at line 4, column 1 (Error reading end tag.)"},
    {"torn", "<?xml version=\"1.0\" ?>\n<ROOT>\n  <VALUE Value=\"1280\" />\n",
     " at line 4, column 1 (Error reading Element value.)"},
    {"missing root", "<?xml version=\"1.0\" ?>\n<!-- nothing else -->\n", " (no root element"},
    {"empty", "", " (Error document empty.)"},
    {"folder", nullptr, " (Failed to open file)"},
};

class SettingsFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The readers run without a window; the shared graphics manager must not be up beside them.
        GraphicsTestEnvironment::shutDown();
        folder = fs::temp_directory_path() / ("settings-files-" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        logPath = (folder / "Log.txt").string();
        if (!Singleton<LogManager>::instance)
        {
            Singleton<LogManager>::create();
            ownLog = true;
        }
        Singleton<LogManager>::instance->openLog(logPath);
    }
    void TearDown() override
    {
        if (ownLog)
            Singleton<LogManager>::destroy();
        fs::remove_all(folder);
    }

    fs::path folder;
    std::string logPath;
    bool ownLog = false;
};
}

TEST_F(SettingsFiles, AFileThatCannotBeReadIsLeftAsItWasAndLogged)
{
    for (const Reader& reader : readers)
    {
        for (const BadFile& bad : badFiles)
        {
            SCOPED_TRACE(std::string(reader.name) + ": " + bad.name);
            const fs::path path = folder / reader.name;
            fs::remove_all(path);
            if (bad.text)
                std::ofstream(path, std::ios::binary) << bad.text;
            else
                fs::create_directory(path);
            Singleton<LogManager>::instance->openLog(logPath);

            reader.run(folder.string(), path.string());

            if (bad.text)
            {
                ASSERT_TRUE(fs::is_regular_file(path));
                EXPECT_EQ(readText(path), bad.text);
            }
            else
            {
                ASSERT_TRUE(fs::is_directory(path));
                EXPECT_TRUE(fs::is_empty(path));
            }
            // No temporary file of a save was left either.
            EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
            const std::string log = readText(logPath);
            const std::string line = "\"" + path.string() + "\" cannot be read" + bad.logDetail;
            EXPECT_NE(log.find(line), std::string::npos) << log;
        }
        fs::remove_all(folder / reader.name);
    }
}

// Where there is no file, the readers that write back on their own (the graphics options at
// start-up, the input profile at shutdown) create it with the defaults; the others write nothing.
TEST_F(SettingsFiles, DefaultsAreWrittenOnlyWhereThereIsNoFile)
{
    for (const Reader& reader : readers)
    {
        SCOPED_TRACE(reader.name);
        const fs::path path = folder / reader.name;
        reader.run(folder.string(), path.string());
        const std::string name = reader.name;
        const bool writesBack = name == "Graphics.xml" || name == "currentinput.xml";
        EXPECT_EQ(fs::exists(path), writesBack);
        if (writesBack)
        {
            EXPECT_EQ(readText(path).rfind("<?xml version=\"1.0\" ?>\n", 0), 0u);
        }
    }
}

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
#include <string>
#include <vector>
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

// A value out of its range, a text far longer than any the game writes, a file of megabytes and a
// file of another kind (another root) are each named in the log with the file and the value, and
// what stands in for it; a file that is not read is left as it was.
TEST_F(SettingsFiles, AValueOutOfRangeOrOversizedIsNamedWithItsFile)
{
    const std::string head = "<?xml version=\"1.0\" ?>\n";
    const std::string tenMegabytes = "<!--" + std::string(10 * 1024 * 1024, '*') + "-->\n";
    const auto big = [&](const std::string& root) { return head + tenMegabytes + "<" + root + "/>\n"; };
    const auto tooLarge = [&](const std::string& root) {
        return " is " + std::to_string(big(root).size()) +
               " bytes, more than the 1048576 such a file holds: it is left as it is and the defaults are used.";
    };
    InputManager defaults;
    defaults.buildDefaultProfile();
    defaults.saveProfile((folder / "profile.xml").string());
    std::string otherRoot = readText(folder / "profile.xml");
    fs::remove(folder / "profile.xml");
    otherRoot.replace(otherRoot.find("<PROFILE"), 8, "<LEVELS");
    otherRoot.replace(otherRoot.rfind("</PROFILE>"), 10, "</LEVELS>");
    struct Case
    {
        const char* reader;
        const char* name;
        std::string text;
        std::vector<std::string> said; // each after "File \"<path>\": " unless it starts with the path
        bool kept;                     // the file is not read: it must stay as it was
    };
    const Case cases[] = {
        {"Graphics.xml", "-1 everywhere",
         head + "<GRAPHICS><GLOWTYPE Value=\"-1\"/><RESOLUTIONX Value=\"-1\"/><COLOURDEPTH Value=\"-1\"/>"
                "<NUMBEROFMIPMAPS Value=\"-1\"/><BACKUPSCREENSHOTSCALE Value=\"-1\"/></GRAPHICS>\n",
         {"attribute \"Value\" of <GLOWTYPE> is -1, outside 0 to 5; 0 is kept",
          "attribute \"Value\" of <RESOLUTIONX> is -1, outside 640 to 16384; a listed video mode is used",
          "attribute \"Value\" of <COLOURDEPTH> is -1, outside 16 to 32; 32 is used",
          "attribute \"Value\" of <NUMBEROFMIPMAPS> is -1, outside 0 to 16; the nearer end is used",
          "attribute \"Value\" of <BACKUPSCREENSHOTSCALE> is -1, outside 0 to 1; the nearer end is used"},
         false},
        {"Graphics.xml", "a switch neither yes nor no", head + "<GRAPHICS><ISFULLSCREEN Value=\"maybe\"/></GRAPHICS>\n",
         {"attribute \"Value\" of <ISFULLSCREEN> is \"maybe\", neither yes nor no; no is taken"}, false},
        {"Sound.xml", "the largest volume", head + "<SOUND><MASTERVOLUME Value=\"2147483647\"/></SOUND>\n",
         {"attribute \"Value\" of <MASTERVOLUME> is 2147483647, outside 0 to 100; 50 is used"}, false},
        {"Sound.xml", "a negative volume", head + "<SOUND><MASTERVOLUME Value=\"-1\"/></SOUND>\n",
         {"attribute \"Value\" of <MASTERVOLUME> is -1, outside 0 to 100; 50 is used"}, false},
        {"Sound.xml", "a text of 10,000 characters",
         head + "<SOUND><MUSICENABLED Value=\"" + std::string(10000, 'y') + "\"/></SOUND>\n",
         {"attribute \"Value\" of <MUSICENABLED> is 10000 characters long, more than 1024 characters"}, false},
        {"Graphics.xml", "a comment of 10 MB", big("GRAPHICS"), {tooLarge("GRAPHICS")}, true},
        {"Sound.xml", "a comment of 10 MB", big("SOUND"), {tooLarge("SOUND")}, true},
        {"GameLanguage.xml", "a comment of 10 MB", big("GAMELANGUAGE"), {tooLarge("GAMELANGUAGE")}, true},
        {"currentinput.xml", "a comment of 10 MB", big("PROFILE"), {tooLarge("PROFILE")}, true},
        {"currentinput.xml", "a profile under another root", otherRoot,
         {" cannot be read (no root element \"PROFILE\"): the file is left as it is"}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.reader) + ": " + c.name);
        const fs::path path = folder / c.reader;
        fs::remove_all(path);
        std::ofstream(path, std::ios::binary) << c.text;
        Singleton<LogManager>::instance->openLog(logPath);
        for (const Reader& reader : readers)
            if (std::string(reader.name) == c.reader)
                reader.run(folder.string(), path.string());
        const std::string log = readText(logPath);
        for (const std::string& said : c.said)
        {
            const std::string line =
                said[0] == ' ' ? "\"" + path.string() + "\"" + said : "File \"" + path.string() + "\": " + said;
            EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log.substr(0, 4000);
        }
        if (c.kept)
        {
            EXPECT_TRUE(readText(path) == c.text);
        }
        fs::remove_all(path);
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

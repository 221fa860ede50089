// "Sound.xml" and the sound option lists.

#include "Internal/GameEngine/Managers/Subsystems/Audio/FakeSoundEngine.h"

#include <OgreUTFString.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

using namespace FakeAudio;

namespace
{
using SoundManagerOptionsTest = SoundManagerFixture;

// Checks how the sound settings are read from "Sound.xml", offered as option lists, chosen by
// index and written back. A manager reads the file when start() creates it, so the tests put the
// file in place first and start a manager afterwards. Selections change the manager at once but
// reach the disk only through saveSettings(). File contents are compared as whole strings, and a
// file that cannot be opened reads as an empty one.
std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(SoundManagerOptionsTest, LoadedValuesAreCheckedAgainstTheLists)
{
    struct Case
    {
        const char* content;
        int masterVolume;
        bool musicEnabled;
    };
    // A number outside 0 to 100 gives 50, while text that is no number gives 100. Music is on only
    // for exactly "yes" or when its element is absent; an empty, missing or differently written
    // value turns it off. A wrong root element or a truncated file leaves both defaults, 100 and
    // on.
    const Case cases[] = {
        {"<SOUND><MASTERVOLUME Value=\"75\"/><MUSICENABLED Value=\"yes\"/></SOUND>", 75, true},
        {"<SOUND><MASTERVOLUME Value=\"150\"/><MUSICENABLED Value=\"no\"/></SOUND>", 50, false},
        {"<SOUND><MASTERVOLUME Value=\"-3\"/></SOUND>", 50, true},
        {"<SOUND><MASTERVOLUME Value=\"loud\"/><MUSICENABLED Value=\"YES\"/></SOUND>", 100, false},
        {"<SOUND><MUSICENABLED Value=\"\"/></SOUND>", 100, false},
        {"<SOUND><MUSICENABLED/></SOUND>", 100, false},
        {"<OTHER><MASTERVOLUME Value=\"20\"/></OTHER>", 100, true},
        {"<SOUND><MASTERVOLUME Value=\"20\"", 100, true}, // truncated
        {"", 100, true},
    };
    for (const Case& c : cases)
    {
        // The temporary stream closes at the end of this statement, so the content is on disk
        // before start() reads it.
        std::ofstream(settingsPath) << c.content;
        for (bool withEngine : {true, false})
        {
            SoundManager& sound = start(withEngine);
            EXPECT_EQ(c.masterVolume, sound.getMasterVolume()) << c.content;
            EXPECT_EQ(c.musicEnabled, sound.isMusicEnabled()) << c.content;
            EXPECT_FLOAT_EQ(c.musicEnabled ? 1.0f : 0.0f, sound.getMusicFactor()) << c.content;
        }
    }
    std::filesystem::remove(settingsPath);
    EXPECT_EQ(100, start().getMasterVolume());
}

TEST_F(SoundManagerOptionsTest, ListsIndicesAndSelection)
{
    std::ofstream(settingsPath) << "<SOUND><MASTERVOLUME Value=\"75\"/><MUSICENABLED Value=\"no\"/></SOUND>";
    SoundManager::setTextSource([](int index) { return index == 254 ? "An" : index == 255 ? "Aus" : "Musik"; });
    SoundManager& sound = start();
    // The volume list has one entry per percent, so index and value are equal. The music list has
    // "on" first, so "no" is index 1.
    EXPECT_EQ(75u, sound.getMasterVolumeIndex());
    EXPECT_EQ(1u, sound.getMusicEnabledIndex());

    std::vector<Ogre::UTFString> texts;
    sound.fillMasterVolumeTexts(texts);
    ASSERT_EQ(101u, texts.size());
    EXPECT_EQ("0%", texts[0].asUTF8());
    EXPECT_EQ("100%", texts[100].asUTF8());
    // Filling replaces what the vector held: 101 texts become 2.
    sound.fillMusicTexts(texts);
    ASSERT_EQ(2u, texts.size());
    EXPECT_EQ("Musik - An", texts[0].asUTF8());
    EXPECT_EQ("Musik - Aus", texts[1].asUTF8());

    // The music texts follow a change of language.
    SoundManager::setTextSource([](int index) { return index == 254 ? "On" : index == 255 ? "Off" : "Music"; });
    sound.fillMusicTexts(texts);
    EXPECT_EQ("Music - Off", texts[1].asUTF8());

    // An index past the end selects the last entry: 200 becomes 100 percent here, and 7 becomes
    // "off" below.
    sound.selectMasterVolume(200);
    EXPECT_EQ(100, sound.getMasterVolume());
    sound.selectMasterVolume(33);
    EXPECT_EQ(33, sound.getMasterVolume());
    sound.selectMusicEnabled(0);
    EXPECT_TRUE(sound.isMusicEnabled());
    EXPECT_FLOAT_EQ(1.0f, sound.getMusicFactor());
    sound.selectMusicEnabled(7);
    EXPECT_FALSE(sound.isMusicEnabled());
    EXPECT_FLOAT_EQ(0.0f, sound.getMusicFactor());
}

TEST_F(SoundManagerOptionsTest, SavedFileReadsBackTheSame)
{
    SoundManager& sound = start();
    sound.selectMasterVolume(42);
    sound.selectMusicEnabled(1);
    ASSERT_TRUE(sound.saveSettings());
    const std::string stars(111, '*');
    const std::string expected = "<?xml version=\"1.0\" ?>\n<SOUND>\n  <!--" + stars + "-->\n"
                                 "  <MASTERVOLUME Value=\"42\" />\n  <!--" + stars + "-->\n"
                                 "  <MUSICENABLED Value=\"no\" />\n  <!--" + stars + "-->\n</SOUND>\n";
    // The comparison is exact, down to the space before each closing slash and the final line
    // break.
    EXPECT_EQ(expected, readFile(settingsPath));

    SoundManager& again = start();
    EXPECT_EQ(42, again.getMasterVolume());
    EXPECT_FALSE(again.isMusicEnabled());
}

TEST_F(SoundManagerOptionsTest, FailedSaveKeepsThePreviousFile)
{
    SoundManager& sound = start();
    sound.selectMasterVolume(60);
    ASSERT_TRUE(sound.saveSettings());
    const std::string before = readFile(settingsPath);

    // A folder that cannot be written: the save fails, says so, and the old file stays whole.
    ::chmod(folder.c_str(), 0500);
    // A value other than the saved 60, so that an overwritten file would differ from the earlier
    // text.
    sound.selectMasterVolume(10);
    // The result is kept so that the folder is writable again before anything is checked.
    const bool saved = sound.saveSettings();
    ::chmod(folder.c_str(), 0700);
    if (::geteuid() != 0) // root writes anywhere
    {
        EXPECT_FALSE(saved);
        EXPECT_EQ(before, readFile(settingsPath));
    }

    // Saving does not create a missing folder. This check also holds for root, whom the permission
    // bits above do not stop.
    SoundManager::setSettingsPath((folder / "missing" / "Sound.xml").string());
    EXPECT_FALSE(sound.saveSettings());
}
}

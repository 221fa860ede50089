/*
 * Checks how language text tables are read into memory and how the engine's and the game's
 * language settings choose between them. Table text goes through readLanguageTextTable, or
 * loadLanguageTextTable when it starts from a path, into a vector the caller has already sized and
 * filled with " ", so an entry that gets no line stays blank. EngineLanguage and GameLanguage are
 * built from a table prefix and a settings path; the language id from the settings selects the
 * table file. Tests that look at log lines share the one LogManager singleton, so each creates it,
 * opens a log on its own path and destroys it again.
 */
#include "GameEngine/Managers/EngineLanguage.h"
#include "GameEngine/Managers/GameLanguage.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/LanguageTextTable.h"
#include "GameEngine/Managers/LogManager.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace
{
namespace fs = std::filesystem;

// Reads in binary so comparisons see the exact bytes. A file that cannot be opened gives an empty
// string, not an error.
std::string readFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Replaces what the file held before. The stream closes on return, so the bytes are on file before
// the code under test opens it.
void writeFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << bytes;
}

// Converts back to UTF-8 so tables can be compared with plain byte literals.
std::vector<std::string> asUtf8(const std::vector<Ogre::UTFString>& table)
{
    std::vector<std::string> texts;
    for (const Ogre::UTFString& text : table)
        texts.push_back(text.asUTF8());
    return texts;
}

// A temporary folder per test, removed afterwards.
class LanguagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = temporaryPath(std::string("LanguagesTest_") +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An earlier run that ended before TearDown may have left files here, and stray tables or
        // settings would change the results.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // The language id and ".png" are appended to a prefix: "d_" for language 0 leads to d_0.png in
    // this folder. Some tests pass a whole file name instead, to reach one table directly.
    std::string prefix(const char* kind) const { return (folder / kind).string(); }
    std::string settings(const char* name) const { return (folder / name).string(); }

    fs::path folder;
};
}

TEST(LanguageTextTable, ReadsLinesAsTheFormatSays)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::vector<std::string> expected;  // the first entries; the rest stay " "
    };
    const std::string bom = "\xEF\xBB\xBF";
    // A doubled backslash puts a real backslash in the file, so "First\\nSecond" is one line whose
    // two characters \n become a line break, while a lone backslash at the end stays. A single
    // slash does not make a comment: "/x" takes index 0. In malformed text each bad byte becomes
    // its own mark, so \xE6\x97 gives two. Literals are split before "ais" and "b" because those
    // letters are hex digits and would otherwise join the escape before them.
    const std::vector<Case> cases = {
        {"byte-order mark skipped", bom + "One\nTwo\n", {"One", "Two"}},
        {"no mark: nothing skipped", "One\nTwo\n", {"One", "Two"}},
        {"mark-like bytes later stay", "Ab\n" + bom + "x\n", {"Ab", bom + "x"}},
        {"CRLF line ends", bom + "One\r\nTwo\r\n\r\nThree", {"One", "Two", "Three"}},
        {"comments and empty lines take no index", "// note\n\n/x\nA\n//\nB\n", {"/x", "A", "B"}},
        {"escaped line break", "First\\nSecond\n\\n\nend\\", {"First\nSecond", "\n", "end\\"}},
        {"one-character lines kept", "a\nb\n", {"a", "b"}},
        {"empty file", "", {}},
        {"only a mark", bom, {}},
        {"UTF-8 text", "Fran\xC3\xA7" "ais\n\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\n", {"Fran\xC3\xA7" "ais", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"}},
        {"malformed UTF-8 becomes U+FFFD", "a\xFF" "b\n\xE6\x97\n\xC0\xAF\n", {"a\xEF\xBF\xBD" "b", "\xEF\xBF\xBD\xEF\xBF\xBD", "\xEF\xBF\xBD\xEF\xBF\xBD"}},
    };
    for (const Case& c : cases)
    {
        // Five entries are more than the longest case fills, so each case also shows that the tail
        // is left alone and that nothing is dropped.
        std::vector<Ogre::UTFString> table(5, Ogre::UTFString(" "));
        const LanguageTextTableResult result = readLanguageTextTable(c.text, table, "test");
        std::vector<std::string> expected = c.expected;
        expected.resize(5, " ");
        EXPECT_EQ(asUtf8(table), expected) << c.name;
        // Compares with the unpadded list: stored counts the lines taken from the text, not the
        // blanks behind them.
        EXPECT_EQ(result.stored, c.expected.size()) << c.name;
        EXPECT_EQ(result.dropped, 0u) << c.name;
    }
}

TEST(LanguageTextTable, StopsAtTheTableSizeAndLogsOnce)
{
    const fs::path logPath = temporaryPath("LanguagesTest_overflow.txt");
    Singleton<LogManager>::create();
    Singleton<LogManager>::instance->openLog(logPath.string());

    std::vector<Ogre::UTFString> table(3, Ogre::UTFString(" "));
    // Lines a, b and c fill the three entries; d and e are the two dropped. The comment line
    // between them is not counted.
    const LanguageTextTableResult result = readLanguageTextTable("a\nb\nc\nd\n// x\ne\n", table, "m_9.png");
    EXPECT_EQ(asUtf8(table), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(result.stored, 3u);
    EXPECT_EQ(result.dropped, 2u);

    Singleton<LogManager>::destroy();
    const std::string log = readFile(logPath);
    fs::remove(logPath);
    // One newline in the whole log means both dropped lines share a single message, and that
    // opening the log writes nothing itself.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find("m_9.png has 2 line(s) more than its 3 entries"), std::string::npos) << log;
}

TEST(LanguageTextTable, MissingFileLeavesTheTable)
{
    // No LogManager is created in this test, so loading a path that does not exist also has to
    // work without one.
    std::vector<Ogre::UTFString> table(2, Ogre::UTFString(" "));
    const LanguageTextTableResult result = loadLanguageTextTable("/nonexistent/folder/d_0.png", table);
    EXPECT_FALSE(result.opened);
    EXPECT_EQ(asUtf8(table), (std::vector<std::string>{" ", " "}));
}

// A hostile text table: a folder, a pipe with no writer or a huge file in its place is refused
// (without waiting on the pipe), and a missing, empty, short, torn or invalid one is read for
// what it holds; each gets one line naming the file and what stays blank, and the table keeps
// its blanks past what was read. Very long lines are cut at a character's start.
TEST_F(LanguagesTest, RefusesWhatIsNotASaneTextTableWithALine)
{
    const fs::path logPath = folder / "Log.txt";
    Singleton<LogManager>::create();
    Singleton<LogManager>::instance->openLog(logPath.string());
    const std::string table = prefix("m_0.png");
    // The text is captured by value because the lambda runs later, when the argument it came from
    // is gone; the path can be a reference since it outlives the cases.
    const auto withText = [&](const std::string& text) { return [&table, text] { writeFile(table, text); }; };
    const std::string mark = "\xEF\xBF\xBD";
    struct Case
    {
        const char* name;
        // Puts the case's object at the table path, which the loop has just cleared.
        std::function<void()> make;
        std::vector<std::string> texts; // of a table of 4
        // What the log line says after the path. It is matched as a beginning, so a case may give
        // only part of the message.
        std::string said;
    };
    // Text numbers in the messages count from 0: "One\nTw" fills texts 0 and 1, so 2 to 3 stay
    // blank. The huge file is one byte over the limit. In the random bytes, \xd4 starts a two-byte
    // character but 'A' cannot continue it, so \xd4 becomes a mark and 'A' is kept; the control
    // byte \x07 is valid and stays.
    const Case cases[] = {
        {"a folder", [&] { fs::create_directory(table); }, {" ", " ", " ", " "},
         " is not a regular file; its texts stay blank"},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(table.c_str(), 0600), 0); }, {" ", " ", " ", " "},
         " is not a regular file; its texts stay blank"},
        {"a huge file", withText(std::string(maximumLanguageFileBytes + 1, 'a')), {" ", " ", " ", " "},
         " is larger than 1048576 bytes; its texts stay blank"},
        {"missing", [] {}, {" ", " ", " ", " "}, " is missing; its texts stay blank"},
        {"empty", withText(""), {" ", " ", " ", " "}, " holds no texts; all 4 stay blank"},
        {"only comments", withText("// one\n\n// two\n"), {" ", " ", " ", " "}, " holds no texts; all 4 stay blank"},
        {"cut in half", withText("One\nTw"), {"One", "Tw", " ", " "},
         " holds only 2 of its 4 texts; texts 2 to 3 stay blank"},
        {"the first line only", withText("One\n"), {"One", " ", " ", " "},
         " holds only 1 of its 4 texts; texts 1 to 3 stay blank"},
        {"invalid UTF-8", withText("One\nT\xC3\nThree\n\xFF\xFE\n"), {"One", "T" + mark, "Three", mark + mark},
         " has 2 text(s) that are not UTF-8, the first text 1; their bad bytes show as replacement marks"},
        {"random bytes", withText("\x9b\x07\xd4\x41\xe8"), {mark + "\x07" + mark + "A" + mark, " ", " ", " "},
         " has 1 text(s) that are not UTF-8, the first text 0;"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The previous case may have left a folder, a pipe or a file; creating the next object
        // needs the path free, and the "missing" case relies on this line alone.
        fs::remove_all(table);
        c.make();
        std::vector<Ogre::UTFString> texts(4, Ogre::UTFString(" "));
        loadLanguageTextTable(table, texts);
        EXPECT_EQ(asUtf8(texts), c.texts);
        const std::string log = readFile(logPath);
        const std::string line = "Language text table " + table + c.said;
        const size_t at = log.find(line);
        EXPECT_NE(at, std::string::npos) << line << "\n" << log;
        // Searches on from just past the first hit, so a repeated message fails. If there was no
        // hit, npos + 1 wraps to 0 and the search simply runs over the whole log again.
        EXPECT_EQ(log.find(line, at + 1), std::string::npos) << log;
        Singleton<LogManager>::instance->openLog(logPath.string()); // the next case's log starts empty
    }
    fs::remove_all(table);

    // Lines past the bound are cut on a character boundary, with one line for the file.
    std::string wide = "a";
    // One single-byte letter shifts the three-byte characters so that they start at 1, 4, 7 and so
    // on. The loop stops when another would pass the bound plus 10, which leaves the line at least
    // 8 bytes over the bound.
    while (wide.size() + 3 <= maximumLanguageLineBytes + 10)
        wide += "\xE6\x97\xA5";
    writeFile(table, wide + "\nshort\n" + std::string(maximumLanguageLineBytes * 3, 'b') + "\n");
    std::vector<Ogre::UTFString> texts(3, Ogre::UTFString(" "));
    const LanguageTextTableResult result = loadLanguageTextTable(table, texts);
    // Counts lines, not bytes: the wide line and the long run of 'b' are cut, "short" is not.
    EXPECT_EQ(result.cut, 2u);
    // The expected length is the letter plus the whole characters that fit. With a bound of 101
    // that would be 1 + 100 / 3 * 3 = 100 bytes, as byte 101 would split a character.
    EXPECT_EQ(asUtf8(texts)[0], wide.substr(0, 1 + (maximumLanguageLineBytes - 1) / 3 * 3));
    EXPECT_EQ(asUtf8(texts)[1], "short");
    // Single-byte text has a character start everywhere, so it is cut exactly at the bound.
    EXPECT_EQ(asUtf8(texts)[2], std::string(maximumLanguageLineBytes, 'b'));
    Singleton<LogManager>::destroy();
    EXPECT_NE(readFile(logPath).find("has 2 line(s) longer than"), std::string::npos);
}

// Broken settings and tables are read before the game opens its log: their lines are kept and
// written first when it opens.
TEST_F(LanguagesTest, LinesFromBeforeTheLogOpensReachTheLog)
{
    // The value has no closing quote, so the settings cannot be read and the id falls back to 0.
    // That makes m_0.png the table to load, and the folder created there is refused, which gives
    // the second log line.
    writeFile(settings("GameLanguage.xml"), "<GAMELANGUAGE><LANGUAGETYPE Value=\"4");
    fs::create_directory(prefix("m_0.png"));
    // Has to come before the constructor below, which logs both lines while no log is open.
    LogManager::holdLinesUntilOpen();
    {
        GameLanguage game(prefix("m_"), settings("GameLanguage.xml"));
        EXPECT_EQ(game.getLanguageId(), 0);
    }
    const fs::path logPath = folder / "Log.txt";
    Singleton<LogManager>::create();
    Singleton<LogManager>::instance->openLog(logPath.string());
    logLine("opened");
    Singleton<LogManager>::destroy();
    const std::string log = readFile(logPath);
    const size_t settingsLine = log.find(settings("GameLanguage.xml") + "\" cannot be read");
    const size_t tableLine = log.find("Language text table " + prefix("m_0.png") + " is not a regular file");
    EXPECT_NE(settingsLine, std::string::npos) << log;
    EXPECT_NE(tableLine, std::string::npos) << log;
    // Takes the later of the two positions, so both lines must stand before the first one logged
    // after opening.
    EXPECT_LT(std::max(settingsLine, tableLine), log.find("opened")) << log;

    // Once a log has opened, lines without one are no longer kept for the next.
    logLine("after");
    Singleton<LogManager>::create();
    Singleton<LogManager>::instance->openLog(logPath.string());
    Singleton<LogManager>::destroy();
    // An empty file shows two things: "after" was discarded, and opening the log again cleared
    // what the first one had written.
    EXPECT_EQ(readFile(logPath), "");
}

TEST(LanguageTextTable, FontAndFileByLanguage)
{
    // Indexed by language id: only 5 and 6 use the multi-language font, and 7 is back to Latin.
    const char* fonts[] = {"Latin", "Latin", "Latin", "Latin", "Latin", "MultiLanguage", "MultiLanguage", "Latin"};
    for (int id = 0; id < 8; ++id)
        EXPECT_EQ(languageFontName(id), fonts[id]) << id;
    EXPECT_EQ(languageTextFile("..//Media//Textures//Ads//d_", 3), "..//Media//Textures//Ads//d_3.png");
}

TEST_F(LanguagesTest, KeyCodesMapToTheirTableEntries)
{
    // Entry N holds "tN", so a returned name tells which index it came from.
    std::string text;
    for (int i = 0; i < EngineLanguage::tableSize; ++i)
        text += "t" + std::to_string(i) + "\n";
    writeFile(folder / "d_0.png", text);
    // There is no settings file, so the language is 0 and the d_0.png just written is the table
    // read.
    EngineLanguage language(prefix("d_"), settings("EngineLanguage.xml"));

    struct Case
    {
        int code;
        const char* expected;  // null: no name
    };
    // The codes sit on both sides of the gaps in the mapping. Codes 0 to 83 are checked at an
    // offset of 5 (83 gives 88); 84 and 85 have no name, so 86 goes on at entry 89. Values outside
    // 0 to 255 must give null too.
    const Case cases[] = {{0, "t5"},    {1, "t6"},     {83, "t88"},   {84, nullptr}, {85, nullptr}, {86, "t89"},
                          {87, "t90"},  {99, nullptr}, {100, "t92"},  {157, "t112"}, {200, "t126"}, {236, "t148"},
                          {237, "t149"}, {238, nullptr}, {255, nullptr}, {256, nullptr}, {-1, nullptr}, {1000, nullptr}};
    for (const Case& c : cases)
    {
        const Ogre::UTFString* name = language.getKeyText(c.code);
        if (!c.expected)
        {
            EXPECT_EQ(name, nullptr) << c.code;
            continue;
        }
        ASSERT_NE(name, nullptr) << c.code;
        EXPECT_EQ(name->asUTF8(), c.expected) << c.code;
    }

    // Every named code maps to its own entry, and the named codes fill 5 to 149 exactly.
    std::vector<int> seen(EngineLanguage::tableSize, 0);
    // Tests the static mapping itself, without any loaded text. A negative index means the code
    // has no name.
    for (int code = 0; code < 256; ++code)
        if (EngineLanguage::keyTextIndex(code) >= 0)
            ++seen[EngineLanguage::keyTextIndex(code)];
    // A count of 2 would mean two keys sharing a name, and 0 within the range a name no key
    // reaches. Entries 5 to 149 make 145 named codes.
    for (int i = 0; i < EngineLanguage::tableSize; ++i)
        EXPECT_EQ(seen[i], (i >= 5 && i <= 149) ? 1 : 0) << i;

    struct Range
    {
        // A pointer to a const member function, so one loop can run the same checks on all six
        // getters.
        const Ogre::UTFString* (EngineLanguage::*get)(int) const;
        int first;
        int count;
    };
    // The ranges follow each other without gaps: 150 + 8 = 158, 158 + 26 = 184, and so on up to
    // entry 217. A wrong count would therefore return a neighbouring device's text.
    const Range ranges[] = {{&EngineLanguage::getMouseButtonText, 150, 8},   {&EngineLanguage::getJoystickButtonText, 158, 26},
                            {&EngineLanguage::getMouseAxisText, 184, 10},    {&EngineLanguage::getJoystickAxisText, 194, 10},
                            {&EngineLanguage::getJoystickPovText, 204, 4},   {&EngineLanguage::getJoystickSliderText, 208, 10}};
    for (const Range& r : ranges)
    {
        EXPECT_EQ((language.*r.get)(0)->asUTF8(), "t" + std::to_string(r.first));
        EXPECT_EQ((language.*r.get)(r.count - 1)->asUTF8(), "t" + std::to_string(r.first + r.count - 1));
        // The argument counts from the start of the range. Mouse button 8 must give null although
        // entry 158 exists, because that entry belongs to joystick button 0.
        EXPECT_EQ((language.*r.get)(r.count), nullptr) << r.first;
        EXPECT_EQ((language.*r.get)(-1), nullptr) << r.first;
    }
    EXPECT_EQ(language.getText(263).asUTF8(), "t263");
    // Unlike the getters above, getText returns a reference, so an index outside the table's 264
    // entries yields a blank instead of null.
    EXPECT_EQ(language.getText(264).asUTF8(), " ");
    EXPECT_EQ(language.getText(-1).asUTF8(), " ");
}

TEST_F(LanguagesTest, SettingsRoundTripAndDefaults)
{
    const std::string enginePath = settings("EngineLanguage.xml");
    const std::string gamePath = settings("GameLanguage.xml");
    {
        // No settings files: the constructors' values.
        EngineLanguage engine(prefix("d_"), enginePath);
        GameLanguage game(prefix("m_"), gamePath);
        EXPECT_EQ(engine.getLanguageId(), 0);
        EXPECT_EQ(game.getLanguageId(), 0);
        EXPECT_TRUE(game.getIsFirstRun());

        engine.setLanguageId(6);
        game.setLanguageId(5);
        game.setIsFirstRun(false);
        EXPECT_TRUE(engine.save());
        EXPECT_TRUE(game.save());
    }
    const std::string stars(111, '*');
    // Compared byte for byte, so the indentation, the star lines, the element order and the space
    // before "/>" are all part of the format.
    EXPECT_EQ(readFile(enginePath), "<?xml version=\"1.0\" ?>\n<ENGINELANGUAGE>\n  <!--" + stars +
                                        "-->\n  <LANGUAGETYPE Value=\"6\" />\n  <!--" + stars + "-->\n</ENGINELANGUAGE>\n");
    EXPECT_EQ(readFile(gamePath), "<?xml version=\"1.0\" ?>\n<GAMELANGUAGE>\n  <!--" + stars +
                                      "-->\n  <ISFIRSTRUN Value=\"no\" />\n  <!--" + stars +
                                      "-->\n  <LANGUAGETYPE Value=\"5\" />\n  <!--" + stars + "-->\n</GAMELANGUAGE>\n");
    // New objects on the same paths, so the values below can only come from the saved files.
    EngineLanguage engine(prefix("d_"), enginePath);
    GameLanguage game(prefix("m_"), gamePath);
    EXPECT_EQ(engine.getLanguageId(), 6);
    EXPECT_EQ(engine.getFontName(), "MultiLanguage");
    EXPECT_EQ(game.getLanguageId(), 5);
    EXPECT_FALSE(game.getIsFirstRun());
}

TEST_F(LanguagesTest, InvalidSettingsFallBack)
{
    struct Case
    {
        const char* name;
        std::string file;
        int languageId;
        bool firstRun;
    };
    const std::string head = "<?xml version=\"1.0\" ?>\n";
    // A bad id gives 0 without touching the other setting. For the first-run flag, a value that is
    // present but is "YES" reads as false, while an absent element or attribute keeps the default
    // true. 2147483648 is one more than a signed 32-bit integer holds. The binary case passes its
    // length because the text begins with a zero byte, where a plain literal would end.
    const std::vector<Case> cases = {
        {"valid", head + "<GAMELANGUAGE><ISFIRSTRUN Value=\"no\"/><LANGUAGETYPE Value=\"3\"/></GAMELANGUAGE>", 3, false},
        {"id above 7", head + "<GAMELANGUAGE><LANGUAGETYPE Value=\"8\"/></GAMELANGUAGE>", 0, true},
        {"negative id", head + "<GAMELANGUAGE><LANGUAGETYPE Value=\"-1\"/></GAMELANGUAGE>", 0, true},
        {"huge id", head + "<GAMELANGUAGE><LANGUAGETYPE Value=\"2147483648\"/></GAMELANGUAGE>", 0, true},
        {"not a number", head + "<GAMELANGUAGE><LANGUAGETYPE Value=\"two\"/></GAMELANGUAGE>", 0, true},
        {"first run only on yes", head + "<GAMELANGUAGE><ISFIRSTRUN Value=\"YES\"/></GAMELANGUAGE>", 0, false},
        {"wrong root", head + "<ENGINELANGUAGE><LANGUAGETYPE Value=\"4\"/></ENGINELANGUAGE>", 0, true},
        {"missing attribute", head + "<GAMELANGUAGE><LANGUAGETYPE/><ISFIRSTRUN/></GAMELANGUAGE>", 0, true},
        {"truncated", head + "<GAMELANGUAGE><LANGUAGETYPE Value=\"4", 0, true},
        {"binary", std::string("\x00\xFF\xFE<", 4), 0, true},
        {"empty", "", 0, true},
    };
    const std::string path = settings("GameLanguage.xml");
    for (const Case& c : cases)
    {
        writeFile(path, c.file);
        GameLanguage game(prefix("m_"), path);
        EXPECT_EQ(game.getLanguageId(), c.languageId) << c.name;
        EXPECT_EQ(game.getIsFirstRun(), c.firstRun) << c.name;
        EXPECT_EQ(game.getText(0).asUTF8(), " ") << c.name;  // no tables in this folder: blanks
    }

    EngineLanguage engine(prefix("d_"), settings("EngineLanguage.xml"));
    for (int id : {-1, 8, 100})
    {
        // Starts from a valid id other than 0, so the result shows that an invalid id resets to 0
        // and is not merely ignored.
        engine.setLanguageId(3);
        engine.setLanguageId(id);
        EXPECT_EQ(engine.getLanguageId(), 0) << id;
    }
}

TEST_F(LanguagesTest, LanguageNamesAndMultiLanguageGlyphs)
{
    // Language names start at entry 1, so language id N is named by entry N + 1. With four lines
    // here, ids 0 to 2 have names and the rest are blank.
    writeFile(folder / "m_0.png", "Game\nEnglish\nDeutsch\nFran\xC3\xA7" "ais\n");
    writeFile(folder / "m_5.png", "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0\n");
    GameLanguage game(prefix("m_"), settings("GameLanguage.xml"));

    // Starts with stale entries and the wrong size, to show that the list is replaced and grown to
    // eight.
    std::vector<Ogre::UTFString> names(3, Ogre::UTFString("stale"));
    game.listEnabledLanguages(names);
    ASSERT_EQ(names.size(), 8u);
    EXPECT_EQ(names[0].asUTF8(), "English");
    EXPECT_EQ(names[2].asUTF8(), "Fran\xC3\xA7" "ais");
    EXPECT_EQ(names[7].asUTF8(), " ");

    std::vector<std::string> fonts;
    std::vector<std::string> firstTexts;
    // The sink is called once for each language that uses the multi-language font, in id order,
    // although the current language is 0. Each call gets a full-size table even when its file is
    // short or absent.
    game.addMultiLanguageGlyphs([&](const std::string& font, const std::vector<Ogre::UTFString>& texts) {
        fonts.push_back(font);
        firstTexts.push_back(texts.at(0).asUTF8());
        EXPECT_EQ(texts.size(), static_cast<size_t>(GameLanguage::tableSize));
    });
    EXPECT_EQ(fonts, (std::vector<std::string>{"MultiLanguage", "MultiLanguage"}));
    // The first text is from m_5.png; there is no m_6.png in the folder, so the second table is
    // blank.
    EXPECT_EQ(firstTexts, (std::vector<std::string>{"\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0", " "}));
    game.addMultiLanguageGlyphs(FontCodePointSink());  // no sink: nothing happens
}

// The shipped tables: all sixteen files are there and fill their tables exactly.
TEST(LanguageTables, ShippedTablesAreComplete)
{
    for (int id = 0; id < 8; ++id)
    {
        // These paths are relative, so the test has to run from a folder that lies beside Media.
        for (const auto& [prefix, size] : {std::pair<std::string, size_t>{"..//Media//Textures//Ads//d_", 264},
                                           std::pair<std::string, size_t>{"..//Media//Textures//Ads//m_", 454}})
        {
            std::vector<Ogre::UTFString> table(size, Ogre::UTFString(" "));
            const std::string path = languageTextFile(prefix, id);
            const LanguageTextTableResult result = loadLanguageTextTable(path, table);
            EXPECT_TRUE(result.opened) << path;
            // Together with the next check this pins the line count: one line too few lowers
            // stored, one too many raises dropped.
            EXPECT_EQ(result.stored, size) << path;
            EXPECT_EQ(result.dropped, 0u) << path;
        }
    }
    // The settings path does not exist, so both objects use language 0 and the texts expected
    // below are the English ones.
    EngineLanguage engine("..//Media//Textures//Ads//d_", "/nonexistent/EngineLanguage.xml");
    EXPECT_EQ(engine.getKeyText(1)->asUTF8(), "Escape");
    // Code 237 is the last one with a name and maps to entry 149, so a line lost or added earlier
    // in the key names would show here.
    EXPECT_EQ(engine.getKeyText(237)->asUTF8(), "Media Select");
    GameLanguage game("..//Media//Textures//Ads//m_", "/nonexistent/GameLanguage.xml");
    EXPECT_EQ(game.getText(1).asUTF8(), "English");
    EXPECT_EQ(game.getText(78).asUTF8(), "Yes");
    // The titles of the screens after a run and of the ship selection are each their own text.
    EXPECT_EQ(game.getText(100).asUTF8(), "New record: sign your name");
    EXPECT_EQ(game.getText(101).asUTF8(), "Rankings");
    EXPECT_EQ(game.getText(251).asUTF8(), "Choose your ship");
}

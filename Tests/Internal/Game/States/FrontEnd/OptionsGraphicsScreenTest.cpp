// The options screen's graphics rows on the shared window: glow, visual style and quality each
// apply the chosen value and write "Graphics.xml" at once; a file that cannot be written keeps the
// change applied but marked unsaved, tells the player and names the file, and the next change
// writes both. Without compositors the three rows offer the same values, say in every language
// that a choice takes effect at the next start, and write it so that the next start makes the
// compositors.

#include "Game/Presentation/MenuSelector.h"
#include "Game/States/FrontEnd/ConfigStateSceneHandler.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/EngineLanguage.h"
#include "GameEngine/Managers/GameLanguage.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/Subsystems/GraphicsOptions.h"
#include "GameEngine/Managers/Subsystems/OptionEntry.h"
#include "GameEngine/Scene/Scene.h"

#include "Internal/GameEngine/Support/CapturedLog.h"
#include "Internal/GameEngine/Support/GraphicsTestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

std::string readText(const fs::path& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

struct GraphicsRow
{
    int entry;
    const char* element;
    int32_t GraphicsSettings::*setting;
    std::vector<OptionEntry> GraphicsManager::*options;
};

const GraphicsRow graphicsRows[] = {
    {ConfigStateSceneHandler::Glow, "GLOWTYPE", &GraphicsSettings::glowType, &GraphicsManager::glowOptions},
    {ConfigStateSceneHandler::VisualStyle, "VISUALSTYLETYPE", &GraphicsSettings::visualStyleType,
     &GraphicsManager::visualStyleOptions},
    {ConfigStateSceneHandler::Quality, "QUALITYTYPE", &GraphicsSettings::qualityType, &GraphicsManager::qualityOptions},
};

std::string written(const GraphicsRow& row, int32_t value)
{
    return std::string(row.element) + " Value=\"" + std::to_string(value) + "\"";
}

// The engine text that marks a compositor option taking effect at the next start.
constexpr int nextStartText = 240;

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}
}

TEST(OptionsGraphicsScreenTest, GraphicsRowsApplyAndSaveAndAFailedWriteStaysUnsaved)
{
    GraphicsManager* graphics = GraphicsTestEnvironment::graphics();
    ASSERT_NE(graphics, nullptr);
    const std::string keptPath = graphics->settingsPath;
    const GraphicsSettings keptSettings = graphics->settings;
    const fs::path folder = fs::path(GraphicsTestEnvironment::temporaryFolder()) / "OptionsGraphicsScreenTest";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path file = folder / "Graphics.xml";
    graphics->settingsPath = file.string();
    // The rows offer every value only where the compositors are enabled.
    graphics->settings.hasCompositors = true;
    {
        ConfigStateSceneHandler screen;
        MenuSelector* menu = screen.getMenu();
        ASSERT_NE(menu, nullptr);
        const auto step = [&](const GraphicsRow& row) {
            const int count = menu->getRowValueCount(row.entry);
            const int next = (menu->getEntryValue(row.entry) + 1) % count;
            menu->setRowValue(row.entry, next);
            EXPECT_FALSE(screen.applyEntry(row.entry));
            return (graphics->*row.options)[static_cast<size_t>(next)].value;
        };
        for (const GraphicsRow& row : graphicsRows)
        {
            SCOPED_TRACE(row.element);
            ASSERT_GE(menu->getRowValueCount(row.entry), 2);
            const int32_t value = step(row);
            EXPECT_EQ(graphics->settings.*row.setting, value);
            EXPECT_NE(readText(file).find(written(row, value)), std::string::npos) << readText(file);
            EXPECT_FALSE(screen.isUnsaved(ConfigStateSceneHandler::GraphicsFile));
        }

        // A folder that is a file: the change holds but is not on disk, and the player is told.
        std::ofstream(folder / "blocker") << "a file where a folder should be";
        const std::string blocked = (folder / "blocker" / "Graphics.xml").string();
        graphics->settingsPath = blocked;
        CapturedLog log;
        const GraphicsRow& glow = graphicsRows[0];
        const int32_t glowValue = step(glow);
        EXPECT_EQ(graphics->settings.glowType, glowValue);
        EXPECT_TRUE(screen.isUnsaved(ConfigStateSceneHandler::GraphicsFile));
        EXPECT_TRUE(menu->isMessageShowing());
        EXPECT_NE(log.text().find(blocked), std::string::npos);

        // The next change writes the file again, with both changes.
        graphics->settingsPath = file.string();
        const GraphicsRow& quality = graphicsRows[2];
        const int32_t qualityValue = step(quality);
        EXPECT_FALSE(screen.isUnsaved(ConfigStateSceneHandler::GraphicsFile));
        EXPECT_NE(readText(file).find(written(glow, glowValue)), std::string::npos);
        EXPECT_NE(readText(file).find(written(quality, qualityValue)), std::string::npos);
    }
    graphics->settingsPath = keptPath;
    graphics->syncWithRenderThread();
    graphics->settings = keptSettings;
    graphics->applySettings();
    fs::remove_all(folder);
}

// The language row names the language in use in that language's font: the names of Japanese and
// Chinese need the "MultiLanguage" font's glyphs, which the Latin font lacks.
TEST(OptionsGraphicsScreenTest, TheLanguageRowShowsItsNameInTheLanguagesFont)
{
    ASSERT_NE(GraphicsTestEnvironment::graphics(), nullptr);
    const fs::path folder = fs::path(GraphicsTestEnvironment::temporaryFolder()) / "OptionsLanguageRowTest";
    fs::create_directories(folder);
    GameLanguage* kept = Singleton<GameLanguage>::instance;
    GameLanguage language(GameLanguage::defaultTextPrefix, (folder / "GameLanguage.xml").string());
    Singleton<GameLanguage>::instance = &language;
    for (const int id : {0, 5, 6, 7})
    {
        SCOPED_TRACE(id);
        language.setLanguageId(id);
        // Each screen sets up its camera rig on the scene, as a state switch's new scene would.
        GraphicsTestEnvironment::graphics()->syncWithRenderThread();
        GraphicsTestEnvironment::graphics()->getCurrentScene()->clear();
        ConfigStateSceneHandler screen;
        ASSERT_NE(screen.getMenu(), nullptr);
        EXPECT_EQ(screen.getMenu()->getRowFont(ConfigStateSceneHandler::Language), language.getFontName(id));
    }
    EXPECT_EQ(language.getFontName(5), "MultiLanguage");
    // The last screen's camera rig leaves with it: the next suite in this process starts on a
    // scene without it.
    GraphicsTestEnvironment::graphics()->syncWithRenderThread();
    GraphicsTestEnvironment::graphics()->getCurrentScene()->clear();
    Singleton<GameLanguage>::instance = kept;
    fs::remove_all(folder);
}

TEST(OptionsGraphicsScreenTest, WithoutCompositorsTheRowsChooseForTheNextStartInEveryLanguage)
{
    GraphicsManager* graphics = GraphicsTestEnvironment::graphics();
    ASSERT_NE(graphics, nullptr);
    const std::string keptPath = graphics->settingsPath;
    const GraphicsSettings keptSettings = graphics->settings;
    const fs::path folder = fs::path(GraphicsTestEnvironment::temporaryFolder()) / "OptionsNextStartTest";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path file = folder / "Graphics.xml";
    graphics->settingsPath = file.string();
    GameLanguage* keptGame = Singleton<GameLanguage>::instance;
    EngineLanguage* keptEngine = Singleton<EngineLanguage>::instance;
    GameLanguage gameLanguage(GameLanguage::defaultTextPrefix, (folder / "GameLanguage.xml").string());
    EngineLanguage engineLanguage(EngineLanguage::defaultTextPrefix, (folder / "EngineLanguage.xml").string());
    Singleton<GameLanguage>::instance = &gameLanguage;
    Singleton<EngineLanguage>::instance = &engineLanguage;
    engineLanguage.setLanguageId(0);
    const std::string englishMark = engineLanguage.getText(nextStartText).asUTF8();

    // The compositor-less value of each row.
    const int32_t offValues[] = {0, 0, 1};
    for (int id = 0; id < LanguageTexts::languageCount; ++id)
    {
        SCOPED_TRACE("language " + std::to_string(id));
        gameLanguage.setLanguageId(id);
        engineLanguage.setLanguageId(id);
        const std::string mark = engineLanguage.getText(nextStartText).asUTF8();
        EXPECT_NE(mark, "-");
        if (id != 0)
        {
            EXPECT_NE(mark, englishMark) << "left in English";
        }
        // As validation leaves a start without compositors.
        graphics->settings.hasCompositors = false;
        graphics->settings.glowType = 0;
        graphics->settings.visualStyleType = 0;
        graphics->settings.qualityType = 1;
        graphics->syncWithRenderThread();
        graphics->getCurrentScene()->clear();
        ConfigStateSceneHandler screen;
        MenuSelector* menu = screen.getMenu();
        ASSERT_NE(menu, nullptr);
        for (size_t r = 0; r < 3; ++r)
        {
            const GraphicsRow& row = graphicsRows[r];
            SCOPED_TRACE(row.element);
            const std::vector<OptionEntry>& options = graphics->*row.options;
            ASSERT_GE(menu->getRowValueCount(row.entry), 2);
            // The row shows the look of this start, unmarked.
            const int off = menu->getEntryValue(row.entry);
            EXPECT_EQ(options[static_cast<size_t>(off)].value, offValues[r]);
            EXPECT_FALSE(endsWith(menu->getRowValueText(row.entry).asUTF8(), mark));

            // Another value: shown with the mark, kept in the file with the compositors asked for.
            const int next = (off + 1) % menu->getRowValueCount(row.entry);
            menu->setRowValue(row.entry, next);
            EXPECT_FALSE(screen.applyEntry(row.entry));
            const std::string shown = menu->getRowValueText(row.entry).asUTF8();
            EXPECT_TRUE(endsWith(shown, mark)) << shown;
            EXPECT_EQ(shown.find("- -"), std::string::npos) << "a text missing from the table: " << shown;
            const int32_t value = options[static_cast<size_t>(next)].value;
            EXPECT_EQ(graphics->settings.*row.setting, value);
            EXPECT_NE(readText(file).find(written(row, value)), std::string::npos) << readText(file);
            EXPECT_NE(readText(file).find("HASCOMPOSITORS Value=\"yes\""), std::string::npos);
            EXPECT_FALSE(graphics->settings.hasCompositors) << "made at start-up only";
            EXPECT_TRUE(ConfigStateSceneHandler::wantsCompositors(graphics->settings));

            // Back to the compositor-less value: the next start makes none.
            menu->setRowValue(row.entry, off);
            screen.applyEntry(row.entry);
            EXPECT_NE(readText(file).find("HASCOMPOSITORS Value=\"no\""), std::string::npos) << readText(file);
            EXPECT_FALSE(ConfigStateSceneHandler::wantsCompositors(graphics->settings));
        }
    }

    // The next start reads the choice and keeps it: compositors on, glow x2.
    {
        graphics->syncWithRenderThread();
        graphics->getCurrentScene()->clear();
        ConfigStateSceneHandler screen;
        MenuSelector* menu = screen.getMenu();
        ASSERT_NE(menu, nullptr);
        menu->setRowValue(ConfigStateSceneHandler::Glow, static_cast<int>(OptionList::indexOfValue(graphics->glowOptions, 2)));
        screen.applyEntry(ConfigStateSceneHandler::Glow);
        GraphicsSettings nextStart;
        ASSERT_EQ(GraphicsOptions::readSettings(nextStart, file.string()), XmlFile::Loaded);
        GraphicsOptions::validateSettings(nextStart, graphics->videoModes, 1, [](int32_t) { return true; });
        EXPECT_TRUE(nextStart.hasCompositors);
        EXPECT_EQ(nextStart.glowType, 2);
    }

    graphics->settingsPath = keptPath;
    graphics->syncWithRenderThread();
    graphics->getCurrentScene()->clear();
    graphics->settings = keptSettings;
    graphics->applySettings();
    Singleton<GameLanguage>::instance = keptGame;
    Singleton<EngineLanguage>::instance = keptEngine;
    fs::remove_all(folder);
}

// The options screen's graphics rows on the shared window: glow, visual style and quality each
// apply the chosen value and write "Graphics.xml" at once; a file that cannot be written keeps the
// change applied but marked unsaved, tells the player and names the file, and the next change
// writes both.

#include "Game/Presentation/MenuSelector.h"
#include "Game/States/FrontEnd/ConfigStateSceneHandler.h"
#include "GameEngine/Foundation/Singleton.h"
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

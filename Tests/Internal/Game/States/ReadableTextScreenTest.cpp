// Every text a screen or the HUD shows reads against what stands behind it: the game as the
// program builds it, each screen entered in English and in Japanese, with the default and a pure
// blue player colour, and its picture drawn once with all its texts and once without each text.
// Where a text changes the picture are its glyphs; their ink, against the picture without the
// text under the glyphs and one pixel around them, must reach 4.5:1 (the contrast ratio of
// relative luminances). The menus' arrows beside the selected entry are held to the same measure.
// The HUD is drawn over its own scene and over a lit one (a white sheet behind everything, as a
// bright planet would stand). On every menu of tiles each tile shows its entry's words, in the
// player's language, within the tile; the difficulty screen's hint under its tiles reads at the
// size of the menu's texts. The pause menu is read over a paused run, over its own scene and over
// a lit one: its tiles show their words, its caption drops its cursor once typed, and the HUD's
// texts stand clear of its caption and tiles until play resumes.

#include "Game/Presentation/HudManager.h"
#include "Game/Presentation/MenuSelector.h"
#include "Game/Presentation/TextColour.h"
#include "Game/Rules/BackupManager.h"
#include "Game/Rules/BackupRecord.h"
#include "Game/Rules/GameRulesLayer.h"
#include "Game/Rules/SessionManager.h"
#include "Game/States/FrontEnd/HomeStateSceneHandler.h"
#include "Game/States/FrontEnd/MenuScreen.h"
#include "Game/States/Play/PlayStateSceneHandler.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Game.h"
#include "GameEngine/Managers/EngineLanguage.h"
#include "GameEngine/Managers/GameLanguage.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/MovableText.h"
#include "GameEngine/Scene/Prompter.h"
#include "GameEngine/Scene/Scene.h"
#include "GameEngine/Scene/TextPair.h"

#include "Internal/GameEngine/Support/FrameWait.h"
#include "Internal/GameEngine/Support/GraphicsTestEnvironment.h"
#include "Platform/Platform.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgreMaterialManager.h>
#include <OgreOverlay.h>
#include <OgreOverlayContainer.h>
#include <OgreOverlayManager.h>
#include <OgrePass.h>
#include <OgreRectangle2D.h>
#include <OgreRenderTexture.h>
#include <OgreRenderWindow.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>
#include <OgreTextAreaOverlayElement.h>
#include <OgreTextureManager.h>
#include <OgreViewport.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <fstream>
#include <sstream>
#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr int english = 0;
constexpr int japanese = 5;
const Ogre::ColourValue pureBlue(0.0f, 0.0f, 1.0f, 1.0f);

// One picture of the window's view, RGBA rows from the top.
struct Picture
{
    unsigned width = 0;
    unsigned height = 0;
    std::vector<uint8_t> pixels;

    Ogre::ColourValue at(size_t index) const
    {
        const uint8_t* p = &pixels[index * 4];
        return Ogre::ColourValue(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f);
    }
    // Written as a PPM beside the test's other files, for whoever looks into a failure.
    std::string save(const std::string& name) const
    {
        const std::string path = temporaryPath(name + ".ppm").string();
        std::ofstream file(path, std::ios::binary);
        file << "P6\n" << width << " " << height << "\n255\n";
        for (size_t index = 0; index < pixels.size(); index += 4)
            file.write(reinterpret_cast<const char*>(&pixels[index]), 3);
        return path;
    }
};

// Draws the current scene through the window's camera, overlays included, into a texture and
// reads it back. The calling thread holds the GL context (a settled frame). The picture is the
// game's usual 1280 x 720, whatever the test's window: the scene and its texts as laid out for
// the (smaller) window, drawn at the resolution a player sees them in.
class ViewCapture
{
public:
    explicit ViewCapture(Ogre::Viewport* windowViewport) : camera(windowViewport->getCamera())
    {
        texture = Ogre::TextureManager::getSingleton().createManual("ReadableTextCapture", "General",
                                                                    Ogre::TEX_TYPE_2D, width, height, 0,
                                                                    Ogre::PF_BYTE_RGBA, Ogre::TU_RENDERTARGET);
        Ogre::RenderTexture* target = texture->getBuffer()->getRenderTarget();
        Ogre::Viewport* viewport = target->addViewport(camera);
        viewport->setBackgroundColour(windowViewport->getBackgroundColour());
        viewport->setOverlaysEnabled(true);
        target->setAutoUpdated(false);
    }
    ~ViewCapture()
    {
        texture->getBuffer()->getRenderTarget()->removeAllViewports();
        Ogre::TextureManager::getSingleton().remove(texture);
    }
    ViewCapture(const ViewCapture&) = delete;
    ViewCapture& operator=(const ViewCapture&) = delete;

    Picture take()
    {
        Ogre::RenderTexture* target = texture->getBuffer()->getRenderTarget();
        target->update();
        Picture picture;
        picture.width = width;
        picture.height = height;
        picture.pixels.resize(size_t(width) * height * 4);
        Ogre::PixelBox box(width, height, 1, Ogre::PF_BYTE_RGBA, picture.pixels.data());
        target->copyContentsToMemory(Ogre::Box(0, 0, width, height), box);
        return picture;
    }

private:
    static constexpr unsigned width = 1280;
    static constexpr unsigned height = 720;
    Ogre::Camera* camera;
    Ogre::TexturePtr texture;
};

// A text or a menu arrow on show: its words (the arrows are named), and how to take it out of the
// picture and put it back.
struct ShownText
{
    std::string words;
    Ogre::ColourValue colour;
    std::function<void(bool)> show;
    const Ogre::MovableObject* object = nullptr; // a scene's text or arrow
};

// The texts held to the measure: those shown in full. A text fading in or out, or a gauge's label
// dimmed while the gauge is out of use, is left out.
constexpr float shownAlpha = 0.9f;

bool blank(const Ogre::UTFString& caption)
{
    for (Ogre::UTFString::unicode_char c : caption.asUTF32())
        if (c != ' ' && c != '\n' && c != '\r' && c != '_')
            return false;
    return true;
}

// The arrows beside a menu's selected entry, in the colour they glow in.
bool isMenuArrow(const Ogre::Entity* entity)
{
    const std::string& mesh = entity->getMesh()->getName();
    return mesh == "cursorleft.mesh" || mesh == "cursorright.mesh";
}

void collectSceneTexts(Ogre::SceneNode* node, std::vector<ShownText>& texts)
{
    for (Ogre::MovableObject* object : node->getAttachedObjects())
    {
        auto* text = dynamic_cast<MovableText*>(object);
        if (text && !text->isRimCopy() && text->isVisible() && text->getColour().a >= shownAlpha &&
            !blank(text->getCaption()))
            texts.push_back(
                {text->getCaption().asUTF8(), text->getColour(), [text](bool on) { text->setVisible(on); }, text});
        auto* entity = dynamic_cast<Ogre::Entity*>(object);
        if (entity && entity->isVisible() && isMenuArrow(entity) && entity->getNumSubEntities() > 0)
        {
            const Ogre::Pass* pass = entity->getSubEntity(0)->getMaterial()->getTechnique(0)->getPass(0);
            if (pass->getDiffuse().a >= shownAlpha)
                texts.push_back({"menu arrow " + entity->getMesh()->getName(), pass->getSelfIllumination(),
                                 [entity](bool on) { entity->setVisible(on); }, entity});
        }
    }
    for (Ogre::Node* child : node->getChildren())
        collectSceneTexts(static_cast<Ogre::SceneNode*>(child), texts);
}

void collectOverlayTexts(Ogre::OverlayElement* element, std::vector<ShownText>& texts)
{
    if (!element->isVisible())
        return;
    auto* area = dynamic_cast<Ogre::TextAreaOverlayElement*>(element);
    if (area && area->getColour().a >= shownAlpha && !blank(area->getCaption()))
        texts.push_back({area->getCaption().asUTF8(), area->getColour(), [area](bool on) { on ? area->show() : area->hide(); }});
    if (auto* container = dynamic_cast<Ogre::OverlayContainer*>(element))
        for (const auto& child : container->getChildren())
            collectOverlayTexts(child.second, texts);
}

std::vector<ShownText> shownTexts(Ogre::SceneManager* sceneManager)
{
    std::vector<ShownText> texts;
    collectSceneTexts(sceneManager->getRootSceneNode(), texts);
    Ogre::OverlayManager::OverlayMapIterator overlays = Ogre::OverlayManager::getSingleton().getOverlayIterator();
    while (overlays.hasMoreElements())
    {
        Ogre::Overlay* overlay = overlays.getNext();
        if (overlay->isVisible())
            for (Ogre::OverlayContainer* element : overlay->get2DElements())
                collectOverlayTexts(element, texts);
    }
    return texts;
}

// A text's contrast from the picture with it and the picture without it: the glyphs are the
// pixels it changes; their ink the middle of the tenth it changes most; what stands behind
// them the picture without the text under the glyphs and one pixel around. The ratio is the one
// nine in ten of those pixels reach. 0 when the text changes too few pixels to be read (hidden
// behind something or off the screen).
float textContrast(const Picture& with, const Picture& without)
{
    const unsigned w = with.width;
    const unsigned h = with.height;
    std::vector<int> change(size_t(w) * h, 0);
    std::vector<size_t> glyphs;
    for (size_t index = 0; index < change.size(); ++index)
    {
        const uint8_t* a = &with.pixels[index * 4];
        const uint8_t* b = &without.pixels[index * 4];
        change[index] = std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
        if (change[index] > 30)
            glyphs.push_back(index);
    }
    if (glyphs.size() < 20)
        return 0.0f;
    std::vector<size_t> strongest = glyphs;
    std::sort(strongest.begin(), strongest.end(), [&](size_t a, size_t b) { return change[a] > change[b]; });
    strongest.resize(std::max<size_t>(strongest.size() / 10, 1));
    std::vector<float> ink;
    for (size_t index : strongest)
        ink.push_back(relativeLuminance(with.at(index)));
    std::nth_element(ink.begin(), ink.begin() + ink.size() / 2, ink.end());
    const float inkLuminance = ink[ink.size() / 2];

    std::vector<uint8_t> behind(change.size(), 0);
    for (size_t index : glyphs)
    {
        const int x = static_cast<int>(index % w);
        const int y = static_cast<int>(index / w);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (x + dx >= 0 && x + dx < static_cast<int>(w) && y + dy >= 0 && y + dy < static_cast<int>(h))
                    behind[size_t(y + dy) * w + size_t(x + dx)] = 1;
    }
    std::vector<float> ratios;
    for (size_t index = 0; index < behind.size(); ++index)
        if (behind[index])
        {
            const float l = relativeLuminance(without.at(index));
            ratios.push_back((std::max(l, inkLuminance) + 0.05f) / (std::min(l, inkLuminance) + 0.05f));
        }
    std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 10, ratios.end());
    return ratios[ratios.size() / 10];
}

struct ReadCase
{
    int stateId;
    int language;
    bool blue;
    float seconds;     // game time on the screen before the picture
    bool lit = false;  // a white sheet behind the whole scene
    bool paused = false; // a play state paused after the seconds, its pause menu open and typed
};

std::string caseName(const ReadCase& c)
{
    return "State" + std::to_string(c.stateId) + (c.language == japanese ? "Japanese" : "English") +
           (c.blue ? "Blue" : "Default") + (c.lit ? "Lit" : "") + (c.paused ? "Paused" : "");
}

class ReadableTextTest : public ::testing::TestWithParam<ReadCase>
{
protected:
    static void SetUpTestSuite()
    {
        GraphicsTestEnvironment::shutDown();
        setenv("ALSOFT_DRIVERS", "null", 1);
        counterNs = 1000000000LL;
        Platform::setPerformanceCounterSource([] { return counterNs; });
        Game::setStartStateId(9);
        layer = new GameRulesLayer();
        Game::setGameLayer(layer);
        Singleton<Game>::create();
    }
    static void TearDownTestSuite()
    {
        if (Singleton<Game>::instance)
            Singleton<Game>::destroy();
        Game::setGameLayer(nullptr);
        Game::setStartStateId(GameState::testLevels);
        Platform::setPerformanceCounterSource(nullptr);
        delete layer;
        layer = nullptr;
    }
    void SetUp() override
    {
        game = Singleton<Game>::instance;
        ASSERT_NE(game, nullptr);
        ASSERT_FALSE(game->hasStartUpFailed()) << game->getFailure();
        clock = Singleton<GameClock>::instance;
        graphics = Singleton<GraphicsManager>::instance;
        session = Singleton<SessionManager>::instance;
        ASSERT_NE(graphics, nullptr);
        ASSERT_NE(session, nullptr);
        defaultColour = session->primeColour;
    }
    void TearDown() override
    {
        if (session)
            session->primeColour = defaultColour;
        setLanguage(english);
    }

    static void setLanguage(int id)
    {
        if (GameLanguage* language = Singleton<GameLanguage>::instance)
            language->setLanguageId(id);
        if (EngineLanguage* language = Singleton<EngineLanguage>::instance)
            language->setLanguageId(id);
    }
    bool renderFailed() const { return graphics->hasRenderFailed(); }
    // The case's screen built anew in its language and colour (entered from another one), its
    // seconds played, the frame settled.
    void show(const ReadCase& c)
    {
        const int other = c.stateId == GameState::home ? 18 : GameState::home;
        ASSERT_TRUE(enter(other));
        setLanguage(c.language);
        session->primeColour = c.blue ? pureBlue : defaultColour;
        graphics->resetScreenEffects();
        ASSERT_TRUE(enter(c.stateId));
        for (int step = 0; step < static_cast<int>(c.seconds * 100.0f) && !renderFailed(); ++step)
            if (step % 5 == 0)
                renderedStep();
            else
            {
                counterNs += 10000000LL;
                game->frame();
            }
        ASSERT_FALSE(renderFailed());
        ASSERT_EQ(game->currentStateId, c.stateId);
        if (c.paused)
        {
            ASSERT_NO_FATAL_FAILURE(togglePause(true));
        }
        graphics->syncWithRenderThread();
    }
    // The play state's pause toggle, then the time its menu takes to open (or close) and its
    // caption to be typed.
    void togglePause(bool paused)
    {
        auto* play = dynamic_cast<PlayStateSceneHandler*>(game->getHandlers().back());
        ASSERT_NE(play, nullptr);
        play->togglePause();
        ASSERT_EQ(clock->timeScale == 0.0f, paused) << "the pause toggle was refused";
        playFor(1.5f);
        const HudManager* hud = Singleton<HudManager>::instance;
        ASSERT_TRUE(hud && hud->pauseMenu);
        ASSERT_EQ(hud->pauseMenu->getMode(), paused ? MenuSelector::Active : MenuSelector::Closed);
    }
    void playFor(float seconds)
    {
        for (int step = 0; step < static_cast<int>(seconds * 100.0f) && !renderFailed(); ++step)
            renderedStep();
        ASSERT_FALSE(renderFailed());
    }
    // One logic step and the passes up to the frame drawn for it (within passUntilRenderStep's
    // limit).
    void renderedStep()
    {
        counterNs += 10000000LL;
        passUntilRenderStep(*clock, [&] { game->frame(); }, [&] { return renderFailed(); });
    }
    bool enter(int stateId)
    {
        game->requestedStateId = stateId;
        for (int index = 0; index < 3000 && !renderFailed(); ++index)
        {
            if (game->currentStateId == stateId && !game->getHandlers().empty())
                return true;
            counterNs += 10000000LL;
            game->frame();
        }
        return false;
    }

    static GameRulesLayer* layer;
    static int64_t counterNs;
    Game* game = nullptr;
    GameClock* clock = nullptr;
    GraphicsManager* graphics = nullptr;
    SessionManager* session = nullptr;
    Ogre::ColourValue defaultColour;
};

GameRulesLayer* ReadableTextTest::layer = nullptr;
int64_t ReadableTextTest::counterNs = 0;

TEST_P(ReadableTextTest, EveryTextReadsAgainstWhatStandsBehindIt)
{
    const ReadCase c = GetParam();
    ASSERT_NO_FATAL_FAILURE(show(c));

    Scene* scene = graphics->getCurrentScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(graphics->renderWindow, nullptr);
    Ogre::SceneManager* sceneManager = scene->getSceneManager();
    Ogre::Rectangle2D* sheet = nullptr;
    Ogre::MaterialPtr sheetMaterial;
    if (c.lit)
    {
        sheetMaterial = Ogre::MaterialManager::getSingleton().create("ReadableTextLitSheet", "General");
        Ogre::Pass* pass = sheetMaterial->getTechnique(0)->getPass(0);
        pass->setLightingEnabled(false);
        pass->setDepthCheckEnabled(false);
        pass->setDepthWriteEnabled(false);
        sheet = new Ogre::Rectangle2D();
        sheet->setCorners(-1.0f, 1.0f, 1.0f, -1.0f);
        sheet->setMaterial(sheetMaterial);
        sheet->setRenderQueueGroup(Ogre::RENDER_QUEUE_SKIES_EARLY + 1);
        sheet->setBoundingBox(Ogre::AxisAlignedBox(Ogre::AxisAlignedBox::EXTENT_INFINITE));
        sceneManager->getRootSceneNode()->attachObject(sheet);
    }
    std::vector<ShownText> texts = shownTexts(sceneManager);
    std::vector<std::string> unread;
    Picture whole;
    {
        ViewCapture capture(graphics->renderWindow->getViewport(0));
        whole = capture.take();
        for (const ShownText& text : texts)
        {
            text.show(false);
            const Picture without = capture.take();
            text.show(true);
            const float ratio = textContrast(whole, without);
            if (ratio > 0.0f && ratio < 4.5f)
            {
                std::ostringstream line;
                line << "\"" << text.words << "\" at " << ratio << ":1 (colour " << text.colour << ")";
                unread.push_back(line.str());
            }
        }
    }
    if (sheet)
    {
        sceneManager->getRootSceneNode()->detachObject(sheet);
        delete sheet;
        Ogre::MaterialManager::getSingleton().remove(sheetMaterial);
    }
    EXPECT_FALSE(texts.empty());
    std::string listed;
    for (const std::string& line : unread)
        listed += "\n  " + line;
    EXPECT_TRUE(unread.empty()) << unread.size() << " of " << texts.size() << " texts below 4.5:1 (picture "
                                << whole.save("ReadableText" + caseName(c)) << "):" << listed;
}

// Each of the screens in both languages and both colours; the seconds bring each screen to where
// its texts stand typed.
std::vector<ReadCase> readCases(const std::vector<std::pair<int, float>>& screens)
{
    std::vector<ReadCase> cases;
    for (const auto& screen : screens)
        for (int language : {english, japanese})
            for (bool blue : {false, true})
                cases.push_back({screen.first, language, blue, screen.second});
    return cases;
}

std::string nameOf(const ::testing::TestParamInfo<ReadCase>& info)
{
    return caseName(info.param);
}

// Every screen that types texts (the colour screen, the title and the help show pictures only).
INSTANTIATE_TEST_SUITE_P(EachScreen, ReadableTextTest,
                         ::testing::ValuesIn(readCases({{1, 3.0f},  {5, 6.0f},  {6, 3.0f},  {7, 3.0f},  {8, 3.0f},
                                                        {9, 3.0f},  {10, 3.0f}, {15, 3.0f}, {16, 3.0f}, {20, 4.0f},
                                                        {21, 3.0f}, {22, 3.0f}, {23, 4.0f}, {25, 4.0f}, {26, 3.0f},
                                                        {27, 4.0f}, {28, 4.0f}, {36, 3.0f}, {38, 3.0f}})),
                         nameOf);

// The screens whose smallest texts are a few pixels high at the test window's 854 x 480: the
// options sub-menu's edition lines and the difficulty screen's hint (small print, lifted further
// towards white), the level selection over its ship (its page counter's figures a few pixels
// high), and the HUD of a mode over its own scene and over a lit one (small print on closed dark
// rims, the mission count's figures in the Latin face in every language).
const ReadCase smallTexts[] = {
    {11, english, false, 3.0f},
    {11, english, true, 3.0f},
    {11, japanese, false, 3.0f},
    {11, japanese, true, 3.0f},
    {14, english, false, 3.0f},
    {14, english, true, 3.0f},
    {14, japanese, false, 3.0f},
    {14, japanese, true, 3.0f},
    {37, english, false, 6.0f},
    {37, english, true, 6.0f},
    {37, japanese, false, 6.0f},
    {37, japanese, true, 6.0f},
    {GameState::testLevels, english, false, 8.0f},
    {GameState::testLevels, english, true, 8.0f},
    {GameState::testLevels, japanese, false, 8.0f},
    {GameState::testLevels, japanese, true, 8.0f},
    {GameState::testLevels, english, false, 8.0f, true},
    {GameState::testLevels, japanese, false, 8.0f, true},
};

INSTANTIATE_TEST_SUITE_P(SmallTexts, ReadableTextTest, ::testing::ValuesIn(smallTexts), nameOf);

// A run paused: the pause menu's caption, tile words and arrows over the paused scene, in both
// languages and colours, and over a lit scene (the menu's backing carries its words there too).
const ReadCase pausedRuns[] = {
    {GameState::testLevels, english, false, 4.0f, false, true},
    {GameState::testLevels, english, true, 4.0f, false, true},
    {GameState::testLevels, japanese, false, 4.0f, false, true},
    {GameState::testLevels, japanese, true, 4.0f, false, true},
    {GameState::testLevels, english, false, 4.0f, true, true},
    {GameState::testLevels, japanese, true, 4.0f, true, true},
};

INSTANTIATE_TEST_SUITE_P(PauseMenu, ReadableTextTest, ::testing::ValuesIn(pausedRuns), nameOf);

// Where a change between two pictures lies: the box round the pixels it touches.
struct PictureBox
{
    int left = 1 << 30;
    int top = 1 << 30;
    int right = -1;
    int bottom = -1;
    int pixels = 0;

    void add(int x, int y)
    {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        ++pixels;
    }
    bool holds(const PictureBox& other) const
    {
        return other.left >= left && other.right <= right && other.top >= top && other.bottom <= bottom;
    }
    std::string describe() const
    {
        return "(" + std::to_string(left) + ", " + std::to_string(top) + ") to (" + std::to_string(right) + ", " +
               std::to_string(bottom) + ")";
    }
};

PictureBox changedPixels(const Picture& with, const Picture& without)
{
    PictureBox box;
    for (size_t index = 0; index < size_t(with.width) * with.height; ++index)
    {
        const uint8_t* a = &with.pixels[index * 4];
        const uint8_t* b = &without.pixels[index * 4];
        if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 30)
            box.add(static_cast<int>(index % with.width), static_cast<int>(index / with.width));
    }
    return box;
}

// Where a box of the scene stands in the picture the camera takes.
PictureBox onPicture(const Ogre::AxisAlignedBox& box, const Ogre::Camera* camera, const Picture& picture)
{
    PictureBox shown;
    const Ogre::Matrix4 viewProjection = camera->getProjectionMatrix() * camera->getViewMatrix();
    for (int corner = 0; corner < 8; ++corner)
    {
        const Ogre::Vector3 p = viewProjection * box.getCorner(static_cast<Ogre::AxisAlignedBox::CornerEnum>(corner));
        shown.add(static_cast<int>((p.x + 1.0f) * 0.5f * static_cast<float>(picture.width)),
                  static_cast<int>((1.0f - p.y) * 0.5f * static_cast<float>(picture.height)));
    }
    return shown;
}

// The words on each menu's tiles, top to bottom: the entry and its game-language text. The main
// home (8), the score-attack home (7), the story home (6), the survival menu (9), the options
// (10: controls and back), the options sub-menu (11: exit), the difficulty screen (14: the
// difficulty's name, without the caption's heading), the story load (15) and the clear-data
// screen (16) with their four slots empty. The entries not listed have no tile.
struct TileWords
{
    int entry;
    int text;
};

std::vector<TileWords> tileTexts(int stateId)
{
    switch (stateId)
    {
    case 8:
        return {{0, 89}, {1, 86}, {2, 95}, {3, 91}, {4, 93}};
    case 7:
        return {{0, 89}, {1, 95}, {2, 91}, {3, 93}};
    case 9:
        return {{0, 341}, {1, 95}, {2, 115}};
    case 10:
        return {{0, 113}, {9, 115}};
    case 11:
        return {{3, 93}};
    case 14:
        return {{0, 337}, {1, 338}, {2, 339}, {3, 340}};
    case 15:
        return {{0, 123}, {1, 123}, {2, 123}, {3, 123}, {4, 115}};
    case 16:
        return {{0, 122}, {1, 122}, {2, 122}, {3, 122}, {4, 115}};
    default:
        return {{0, 84}, {1, 328}, {2, 91}, {3, 92}, {4, 93}};
    }
}

class HomeMenuTileTest : public ReadableTextTest
{
protected:
    const MenuSelector* shownMenu()
    {
        const auto* screen = dynamic_cast<const MenuScreen*>(game->getHandlers().back());
        return screen ? screen->getMenu() : nullptr;
    }
};

// A tile that only the caption above the stack names while it is selected leaves the player to
// guess the others: each tile shows its entry's words in the player's language, drawn within the
// tile, whatever the player colour.
TEST_P(HomeMenuTileTest, EveryTileShowsItsEntrysWordsWithinIt)
{
    const ReadCase c = GetParam();
    ASSERT_NO_FATAL_FAILURE(show(c));
    const MenuSelector* menu = shownMenu();
    ASSERT_NE(menu, nullptr);
    const std::vector<TileWords> tiles = tileTexts(c.stateId);
    int tileCount = 0;
    for (int entry = 0; entry < menu->getEntryCount(); ++entry)
        tileCount += menu->getEntry(entry)->hasEntity() ? 1 : 0;
    ASSERT_EQ(tileCount, static_cast<int>(tiles.size()));
    const GameLanguage* language = Singleton<GameLanguage>::instance;
    ASSERT_NE(language, nullptr);

    Ogre::Viewport* viewport = graphics->renderWindow->getViewport(0);
    ViewCapture capture(viewport);
    const Picture whole = capture.take();
    for (const TileWords& tileWords : tiles)
    {
        const int entry = tileWords.entry;
        SCOPED_TRACE("entry " + std::to_string(entry) + ", text " + std::to_string(tileWords.text));
        const Ogre::UTFString words = language->getText(tileWords.text);
        ASSERT_FALSE(blank(words));
        ASSERT_LT(entry, menu->getEntryCount());
        ASSERT_TRUE(menu->getEntry(entry)->hasEntity());
        const TextPair* label = menu->getEntryLabel(entry);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->main->getCaption().asUTF8(), words.asUTF8());
        EXPECT_EQ(label->main->getFontName(), language->getFontName());
        EXPECT_GE(label->main->getColour().a, shownAlpha);

        label->main->setVisible(false);
        const Picture without = capture.take();
        label->main->setVisible(true);
        const PictureBox glyphs = changedPixels(whole, without);
        const PictureBox tile =
            onPicture(menu->getEntry(entry)->getEntity()->getWorldBoundingBox(true), viewport->getCamera(), whole);
        EXPECT_GE(glyphs.pixels, 20) << "the words are not drawn (picture " << whole.save("MenuTiles" + caseName(c))
                                     << ")";
        EXPECT_TRUE(tile.holds(glyphs)) << "the words at " << glyphs.describe() << " leave the tile at "
                                        << tile.describe() << " (picture " << whole.save("MenuTiles" + caseName(c))
                                        << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(HomeMenus, HomeMenuTileTest,
                         ::testing::ValuesIn(readCases({{6, 3.0f}, {7, 3.0f}, {8, 3.0f}})), nameOf);
INSTANTIATE_TEST_SUITE_P(OtherMenus, HomeMenuTileTest,
                         ::testing::ValuesIn(readCases({{9, 3.0f}, {10, 3.0f}, {11, 3.0f}, {14, 3.0f}, {15, 3.0f},
                                                        {16, 3.0f}})),
                         nameOf);

// A used save slot's tile shows the slot's name over the picture of its backup, within the tile
// and readable against the picture: the story load (text 120) and the clear-data screen (121),
// slot 1 used and the others empty. The backups lie in a folder of the test's own.
class UsedSlotTileTest : public HomeMenuTileTest
{
protected:
    void SetUp() override
    {
        HomeMenuTileTest::SetUp();
        if (HasFatalFailure())
            return;
        folder = temporaryPath("UsedSlotTiles");
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        BackupRecord record;
        record.Dif = 1;
        record.Lvl = 3;
        record.Scr = 1200;
        record.Date = "2026-12-16";
        record.thisaurosNames = {"Sable"};
        record.Cod = record.computeCheckCode();
        backups = std::make_unique<BackupManager>(folder.string() + "/", folder.string() + "/");
        ASSERT_TRUE(record.write(backups->backupPath(0, 0)));
        previous = Singleton<BackupManager>::instance;
        Singleton<BackupManager>::instance = backups.get();
    }
    void TearDown() override
    {
        if (backups)
        {
            // Out of the used slot's screen first: it reads the backups while it stands.
            enter(GameState::home);
            Singleton<BackupManager>::instance = previous;
        }
        backups.reset();
        std::filesystem::remove_all(folder);
        HomeMenuTileTest::TearDown();
    }

    std::filesystem::path folder;
    std::unique_ptr<BackupManager> backups;
    BackupManager* previous = nullptr;
};

TEST_P(UsedSlotTileTest, TheSlotsNameStandsOnItsPictureWithinTheTile)
{
    const ReadCase c = GetParam();
    ASSERT_NO_FATAL_FAILURE(show(c));
    ASSERT_TRUE(backups->isSlotUsed(0));
    const MenuSelector* menu = shownMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_GT(menu->getEntryCount(), 1);
    const GameLanguage* language = Singleton<GameLanguage>::instance;
    ASSERT_NE(language, nullptr);
    const TextPair* label = menu->getEntryLabel(0);
    ASSERT_NE(label, nullptr);
    const Ogre::UTFString name = language->getText(c.stateId == 15 ? 120 : 121);
    ASSERT_FALSE(blank(name));
    EXPECT_EQ(label->main->getCaption().asUTF8(), name.asUTF8() + "1");

    Ogre::Viewport* viewport = graphics->renderWindow->getViewport(0);
    ViewCapture capture(viewport);
    const Picture whole = capture.take();
    label->main->setVisible(false);
    const Picture without = capture.take();
    label->main->setVisible(true);
    const PictureBox glyphs = changedPixels(whole, without);
    const PictureBox tile =
        onPicture(menu->getEntry(0)->getEntity()->getWorldBoundingBox(true), viewport->getCamera(), whole);
    EXPECT_GE(glyphs.pixels, 20);
    EXPECT_TRUE(tile.holds(glyphs)) << "the words at " << glyphs.describe() << " leave the tile at "
                                    << tile.describe() << " (picture " << whole.save("UsedSlot" + caseName(c))
                                    << ")";
    EXPECT_GE(textContrast(whole, without), 4.5f) << "picture " << whole.save("UsedSlot" + caseName(c));
}

INSTANTIATE_TEST_SUITE_P(SaveSlots, UsedSlotTileTest, ::testing::ValuesIn(readCases({{15, 3.0f}, {16, 3.0f}})),
                         nameOf);

// The difficulty screen's hint under its tiles tells the player what to do: it stands at least
// as tall as a line of the menu's values (some 16 pixels of a 720-line picture; small print of
// 7 pixels went unread).
class DifficultyHintTest : public HomeMenuTileTest
{
};

TEST_P(DifficultyHintTest, TheHintStandsAtTheSizeOfTheMenusTexts)
{
    const ReadCase c = GetParam();
    ASSERT_NO_FATAL_FAILURE(show(c));
    const MenuSelector* menu = shownMenu();
    ASSERT_NE(menu, nullptr);
    const TextPair* hint = menu->getTitleText();
    ASSERT_NE(hint, nullptr);
    EXPECT_GE(hint->main->getColour().a, shownAlpha);
    ViewCapture capture(graphics->renderWindow->getViewport(0));
    const Picture whole = capture.take();
    hint->main->setVisible(false);
    const Picture without = capture.take();
    hint->main->setVisible(true);
    const PictureBox glyphs = changedPixels(whole, without);
    EXPECT_GE(glyphs.bottom - glyphs.top + 1, 12) << "the hint at " << glyphs.describe() << " (picture "
                                                  << whole.save("DifficultyHint" + caseName(c)) << ")";
}

INSTANTIATE_TEST_SUITE_P(Difficulty, DifficultyHintTest,
                         ::testing::Values(ReadCase{14, english, false, 3.0f}, ReadCase{14, japanese, false, 3.0f}),
                         nameOf);

// The pause menu's entries (game-language texts): resume, controls, exit.
const int pauseEntryTexts[] = {126, 113, 93};

// The texts hung under a model's node (a menu entry's label, caption, answers).
void textsUnder(Ogre::SceneNode* node, std::vector<const MovableText*>& texts)
{
    for (Ogre::MovableObject* object : node->getAttachedObjects())
        if (auto* text = dynamic_cast<MovableText*>(object))
            texts.push_back(text);
    for (Ogre::Node* child : node->getChildren())
        textsUnder(static_cast<Ogre::SceneNode*>(child), texts);
}

bool boxesMeet(const PictureBox& a, const PictureBox& b)
{
    return a.pixels > 0 && b.pixels > 0 && a.left <= b.right && b.left <= a.right && a.top <= b.bottom &&
           b.top <= a.bottom;
}

class PauseMenuTest : public ReadableTextTest
{
};

// The paused run's menu reads as a menu: each tile says what it does in the player's language
// (the tiles stood blank), the caption drops its typing cursor once typed (it blinked after
// the last letter), and no text of the HUD crosses the caption or a tile (the score, the armour
// line, the markers' and icons' words stood over them) until play resumes, when they come back.
TEST_P(PauseMenuTest, TheMenuStandsClearOfTheHudWithItsWordsOnItsTiles)
{
    const ReadCase c = GetParam();
    ASSERT_NO_FATAL_FAILURE(show(c));
    HudManager* hud = Singleton<HudManager>::instance;
    ASSERT_TRUE(hud && hud->pauseMenu);
    const MenuSelector* menu = hud->pauseMenu;
    ASSERT_EQ(menu->getEntryCount(), 3);
    const GameLanguage* language = Singleton<GameLanguage>::instance;
    ASSERT_NE(language, nullptr);
    Ogre::Viewport* viewport = graphics->renderWindow->getViewport(0);
    Ogre::SceneManager* sceneManager = graphics->getCurrentScene()->getSceneManager();

    // The menu's own texts hang under its entries; every other text in the scene is the HUD's.
    std::vector<const MovableText*> menuTexts;
    for (int entry = 0; entry < menu->getEntryCount(); ++entry)
        if (menu->getEntry(entry)->getNode())
            textsUnder(menu->getEntry(entry)->getNode(), menuTexts);
    std::vector<ShownText> hudTexts;
    for (ShownText& text : shownTexts(sceneManager))
    {
        const bool ofMenu = text.object == menu->getLeftCursor()->getEntity() ||
                            text.object == menu->getRightCursor()->getEntity() ||
                            std::find(menuTexts.begin(), menuTexts.end(), text.object) != menuTexts.end();
        if (!ofMenu)
            hudTexts.push_back(text);
    }
    ASSERT_FALSE(hudTexts.empty()) << "the paused run shows no HUD text to check";

    {
        ViewCapture capture(viewport);
        const Picture whole = capture.take();
        // Written only for a failure's message.
        auto picture = [&whole, &c] { return whole.save("PauseMenu" + caseName(c)); };
        std::vector<PictureBox> menuBoxes;
        const Prompter* caption = menu->getCaptionPrompter(0);
        ASSERT_NE(caption, nullptr);
        MovableText* captionText = caption->getFront()->main;
        captionText->setVisible(false);
        menuBoxes.push_back(changedPixels(whole, capture.take()));
        captionText->setVisible(true);
        EXPECT_GE(menuBoxes.back().pixels, 20) << "the caption is not drawn (picture " << picture() << ")";
        for (int entry = 0; entry < menu->getEntryCount(); ++entry)
        {
            SCOPED_TRACE("entry " + std::to_string(entry));
            const Ogre::UTFString words = language->getText(pauseEntryTexts[entry]);
            const TextPair* label = menu->getEntryLabel(entry);
            ASSERT_NE(label, nullptr) << "the tile shows no words";
            EXPECT_EQ(label->main->getCaption().asUTF8(), words.asUTF8());
            EXPECT_EQ(label->main->getFontName(), language->getFontName());
            EXPECT_GE(label->main->getColour().a, shownAlpha);
            ASSERT_TRUE(menu->getEntry(entry)->hasEntity());
            label->main->setVisible(false);
            const PictureBox glyphs = changedPixels(whole, capture.take());
            label->main->setVisible(true);
            const PictureBox tile =
                onPicture(menu->getEntry(entry)->getEntity()->getWorldBoundingBox(true), viewport->getCamera(), whole);
            EXPECT_GE(glyphs.pixels, 20) << "the words are not drawn (picture " << picture() << ")";
            EXPECT_TRUE(tile.holds(glyphs)) << "the words at " << glyphs.describe() << " leave the tile at "
                                            << tile.describe() << " (picture " << picture() << ")";
            menuBoxes.push_back(tile);
        }
        for (const ShownText& text : hudTexts)
        {
            text.show(false);
            const PictureBox glyphs = changedPixels(whole, capture.take());
            text.show(true);
            for (const PictureBox& box : menuBoxes)
                EXPECT_FALSE(boxesMeet(glyphs, box)) << "the HUD's \"" << text.words << "\" at " << glyphs.describe()
                                                     << " crosses the menu at " << box.describe() << " (picture "
                                                     << picture() << ")";
        }
    }

    // Typed, the caption stands without its cursor, whatever the blink's phase.
    const Prompter* caption = menu->getCaptionPrompter(0);
    ASSERT_EQ(caption->getState(), Prompter::Shown);
    for (int step = 0; step < 120 && !renderFailed(); ++step)
    {
        renderedStep();
        const Ogre::UTFString shownCaption = caption->getFront()->main->getCaption();
        ASSERT_EQ(shownCaption.asUTF8().find('_'), std::string::npos) << "at step " << step << ": \""
                                                                      << shownCaption.asUTF8() << "\"";
    }

    // Play resumed, the HUD's texts are drawn again.
    ASSERT_NO_FATAL_FAILURE(togglePause(false));
    graphics->syncWithRenderThread();
    EXPECT_TRUE(hud->areTextsShown());
    ViewCapture capture(viewport);
    const Picture resumed = capture.take();
    int drawn = 0;
    for (const ShownText& text : shownTexts(sceneManager))
    {
        text.show(false);
        if (changedPixels(resumed, capture.take()).pixels >= 20)
            ++drawn;
        text.show(true);
    }
    EXPECT_GT(drawn, 0) << "no HUD text is drawn after play resumed (picture "
                        << resumed.save("PauseMenuResumed" + caseName(c)) << ")";
}

INSTANTIATE_TEST_SUITE_P(PausedRuns, PauseMenuTest,
                         ::testing::Values(ReadCase{GameState::testLevels, english, false, 4.0f, false, true},
                                           ReadCase{GameState::testLevels, english, true, 4.0f, false, true},
                                           ReadCase{GameState::testLevels, japanese, false, 4.0f, false, true},
                                           ReadCase{GameState::testLevels, japanese, true, 4.0f, false, true}),
                         nameOf);
}

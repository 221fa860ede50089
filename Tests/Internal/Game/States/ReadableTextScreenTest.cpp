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
// texts stand clear of its caption and tiles until play resumes. The pause menu and its exit
// question are read once more in the window's own picture, through the compositor chain of
// every glow and visual style and without one; in versus, paused, they show over the whole
// window with no half left empty. The dream's HUD reads in the window's own picture over its
// red wash and old-TV flicker.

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
#include "GameEngine/Managers/Subsystems/CompositorController.h"
#include "GameEngine/Scene/CameraRig.h"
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
#include <OgreCompositor.h>
#include <OgreCompositorInstance.h>
#include <OgreEntity.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgreMaterialManager.h>
#include <OgreMesh.h>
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

// A text drawn in the world's own queue, among the models, is a label an element of the world
// carries (a shrine's souls count, a totem's keys) in its element's colours, which come from the
// level's area: part of the scene, as the element is. The measure holds the texts the screens and
// the HUD type over the scene.
bool isWorldLabel(const MovableText* text)
{
    return text->getRenderQueueGroup() == Ogre::RENDER_QUEUE_MAIN;
}

void collectSceneTexts(Ogre::SceneNode* node, std::vector<ShownText>& texts)
{
    for (Ogre::MovableObject* object : node->getAttachedObjects())
    {
        auto* text = dynamic_cast<MovableText*>(object);
        if (text && !text->isRimCopy() && !isWorldLabel(text) && text->isVisible() &&
            text->getColour().a >= shownAlpha && !blank(text->getCaption()))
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

// A white sheet behind the whole scene, as a bright planet or the dream's sky would stand.
class LitSheet
{
public:
    explicit LitSheet(Ogre::SceneManager* sceneManager) : sceneManager(sceneManager)
    {
        material = Ogre::MaterialManager::getSingleton().create("ReadableTextLitSheet", "General");
        Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
        pass->setLightingEnabled(false);
        pass->setDepthCheckEnabled(false);
        pass->setDepthWriteEnabled(false);
        sheet.setCorners(-1.0f, 1.0f, 1.0f, -1.0f);
        sheet.setMaterial(material);
        sheet.setRenderQueueGroup(Ogre::RENDER_QUEUE_SKIES_EARLY + 1);
        sheet.setBoundingBox(Ogre::AxisAlignedBox(Ogre::AxisAlignedBox::EXTENT_INFINITE));
        sceneManager->getRootSceneNode()->attachObject(&sheet);
    }
    ~LitSheet()
    {
        sceneManager->getRootSceneNode()->detachObject(&sheet);
        Ogre::MaterialManager::getSingleton().remove(material);
    }
    LitSheet(const LitSheet&) = delete;
    LitSheet& operator=(const LitSheet&) = delete;

private:
    Ogre::SceneManager* sceneManager;
    Ogre::MaterialPtr material;
    Ogre::Rectangle2D sheet;
};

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
        ASSERT_NO_FATAL_FAILURE(playSteps(c.seconds));
        ASSERT_EQ(game->currentStateId, c.stateId);
        if (c.paused)
        {
            ASSERT_NO_FATAL_FAILURE(togglePause(true));
        }
        graphics->syncWithRenderThread();
    }
    // Seconds of game time in logic steps of 10 ms, every fifth and the last drawn: what the
    // screen shows follows the logic steps, and a picture is wanted only at the end (a drawn
    // frame is what costs on a busy machine). Each step may check something after it.
    void playSteps(float seconds, const std::function<void(int)>& afterStep = nullptr)
    {
        const int steps = static_cast<int>(seconds * 100.0f);
        for (int step = 0; step < steps && !renderFailed(); ++step)
        {
            if (step % 5 == 0 || step == steps - 1)
                renderedStep();
            else
            {
                counterNs += 10000000LL;
                game->frame();
            }
            if (afterStep)
                afterStep(step);
            if (::testing::Test::HasFatalFailure())
                return;
        }
        ASSERT_FALSE(renderFailed());
    }
    // The play state's pause toggle, then the time its menu takes to open (or close) and its
    // caption to be typed.
    void togglePause(bool paused)
    {
        auto* play = dynamic_cast<PlayStateSceneHandler*>(game->getHandlers().back());
        ASSERT_NE(play, nullptr);
        play->togglePause();
        ASSERT_EQ(clock->timeScale == 0.0f, paused) << "the pause toggle was refused";
        ASSERT_NO_FATAL_FAILURE(playSteps(1.5f));
        const HudManager* hud = Singleton<HudManager>::instance;
        ASSERT_TRUE(hud && hud->pauseMenu);
        ASSERT_EQ(hud->pauseMenu->getMode(), paused ? MenuSelector::Active : MenuSelector::Closed);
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
    std::unique_ptr<LitSheet> sheet = c.lit ? std::make_unique<LitSheet>(sceneManager) : nullptr;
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
    sheet.reset();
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

// A run paused is read by the pause menu's own test below, from the same pictures as its other
// checks.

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
protected:
    // Whether a shown text belongs to the pause menu (its caption, tile words, answers and
    // arrows) rather than to the HUD.
    static bool ofMenu(const MenuSelector* menu, const ShownText& text)
    {
        std::vector<const MovableText*> menuTexts;
        for (int entry = 0; entry < menu->getEntryCount(); ++entry)
            if (menu->getEntry(entry)->getNode())
                textsUnder(menu->getEntry(entry)->getNode(), menuTexts);
        return text.object == menu->getLeftCursor()->getEntity() || text.object == menu->getRightCursor()->getEntity() ||
               std::find(menuTexts.begin(), menuTexts.end(), text.object) != menuTexts.end();
    }
};

// A shown text measured against the picture without it: where its glyphs are and how they read.
struct MeasuredText
{
    ShownText text;
    PictureBox glyphs;
    float contrast = 0.0f;
};

const MeasuredText* measuredOf(const std::vector<MeasuredText>& measured, const Ogre::MovableObject* object)
{
    for (const MeasuredText& text : measured)
        if (text.text.object == object)
            return &text;
    return nullptr;
}

// Each text against the picture without it (taken with take()).
std::vector<MeasuredText> measureTexts(const Picture& whole, const std::vector<ShownText>& texts,
                                       const std::function<Picture()>& take)
{
    std::vector<MeasuredText> measured;
    for (const ShownText& text : texts)
    {
        text.show(false);
        const Picture without = take();
        text.show(true);
        measured.push_back({text, changedPixels(whole, without), textContrast(whole, without)});
    }
    return measured;
}

// The texts below 4.5:1 (a text too hidden to measure is left out), one line each.
std::string unreadTexts(const std::vector<MeasuredText>& measured)
{
    std::string listed;
    for (const MeasuredText& text : measured)
        if (text.contrast > 0.0f && text.contrast < 4.5f)
        {
            std::ostringstream line;
            line << "\n  \"" << text.text.words << "\" at " << text.contrast << ":1 (colour " << text.text.colour << ")";
            listed += line.str();
        }
    return listed;
}

// The paused run's menu reads as a menu: each tile says what it does in the player's language
// (the tiles stood blank), the caption drops its typing cursor once typed (it blinked after
// the last letter), no text of the HUD crosses the caption or a tile (the score, the armour
// line, the markers' and icons' words stood over them) until play resumes, when they come back,
// and every text on show, the menu's and the HUD's, reads at 4.5:1 against what stands behind
// it, over the run's own scene and over a lit one. One picture without each text serves every
// check.
TEST_P(PauseMenuTest, TheMenuStandsClearOfTheHudWithItsWordsOnItsTilesAndEveryTextReads)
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

    {
        std::unique_ptr<LitSheet> sheet = c.lit ? std::make_unique<LitSheet>(sceneManager) : nullptr;
        ViewCapture capture(viewport);
        const Picture whole = capture.take();
        // Written only for a failure's message.
        auto picture = [&whole, &c] { return whole.save("PauseMenu" + caseName(c)); };
        const std::vector<MeasuredText> measured =
            measureTexts(whole, shownTexts(sceneManager), [&capture] { return capture.take(); });
        size_t hudTexts = 0;
        for (const MeasuredText& text : measured)
            hudTexts += ofMenu(menu, text.text) ? 0 : 1;
        ASSERT_GT(hudTexts, 0u) << "the paused run shows no HUD text to check";

        std::vector<PictureBox> menuBoxes;
        const Prompter* caption = menu->getCaptionPrompter(0);
        ASSERT_NE(caption, nullptr);
        const MeasuredText* captionGlyphs = measuredOf(measured, caption->getFront()->main);
        ASSERT_NE(captionGlyphs, nullptr) << "the caption is not shown";
        EXPECT_GE(captionGlyphs->glyphs.pixels, 20) << "the caption is not drawn (picture " << picture() << ")";
        menuBoxes.push_back(captionGlyphs->glyphs);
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
            const MeasuredText* glyphs = measuredOf(measured, label->main);
            ASSERT_NE(glyphs, nullptr) << "the tile's words are not shown";
            const PictureBox tile =
                onPicture(menu->getEntry(entry)->getEntity()->getWorldBoundingBox(true), viewport->getCamera(), whole);
            EXPECT_GE(glyphs->glyphs.pixels, 20) << "the words are not drawn (picture " << picture() << ")";
            EXPECT_TRUE(tile.holds(glyphs->glyphs)) << "the words at " << glyphs->glyphs.describe()
                                                    << " leave the tile at " << tile.describe() << " (picture "
                                                    << picture() << ")";
            menuBoxes.push_back(tile);
        }
        for (const MeasuredText& text : measured)
        {
            if (ofMenu(menu, text.text))
                continue;
            for (const PictureBox& box : menuBoxes)
                EXPECT_FALSE(boxesMeet(text.glyphs, box))
                    << "the HUD's \"" << text.text.words << "\" at " << text.glyphs.describe()
                    << " crosses the menu at " << box.describe() << " (picture " << picture() << ")";
        }
        const std::string unread = unreadTexts(measured);
        EXPECT_TRUE(unread.empty()) << "of " << measured.size() << " texts, below 4.5:1 (picture " << picture()
                                    << "):" << unread;
    }

    // Typed, the caption stands without its cursor, whatever the blink's phase.
    const Prompter* caption = menu->getCaptionPrompter(0);
    ASSERT_EQ(caption->getState(), Prompter::Shown);
    ASSERT_NO_FATAL_FAILURE(playSteps(1.2f, [caption](int step) {
        const Ogre::UTFString shownCaption = caption->getFront()->main->getCaption();
        ASSERT_EQ(shownCaption.asUTF8().find('_'), std::string::npos) << "at step " << step << ": \""
                                                                      << shownCaption.asUTF8() << "\"";
    }));

    // Play resumed, the HUD's texts are drawn again: one drawn is enough to tell.
    ASSERT_NO_FATAL_FAILURE(togglePause(false));
    graphics->syncWithRenderThread();
    EXPECT_TRUE(hud->areTextsShown());
    ViewCapture capture(viewport);
    const Picture resumed = capture.take();
    bool drawn = false;
    for (const ShownText& text : shownTexts(sceneManager))
    {
        text.show(false);
        drawn = changedPixels(resumed, capture.take()).pixels >= 20;
        text.show(true);
        if (drawn)
            break;
    }
    EXPECT_TRUE(drawn) << "no HUD text is drawn after play resumed (picture "
                       << resumed.save("PauseMenuResumed" + caseName(c)) << ")";
}

// Both languages and colours over the run's own scene, and a lit scene in each language (the
// menu's backing carries its words there too).
INSTANTIATE_TEST_SUITE_P(PausedRuns, PauseMenuTest,
                         ::testing::Values(ReadCase{GameState::testLevels, english, false, 4.0f, false, true},
                                           ReadCase{GameState::testLevels, english, true, 4.0f, false, true},
                                           ReadCase{GameState::testLevels, japanese, false, 4.0f, false, true},
                                           ReadCase{GameState::testLevels, japanese, true, 4.0f, false, true},
                                           ReadCase{GameState::testLevels, english, false, 4.0f, true, true},
                                           ReadCase{GameState::testLevels, japanese, true, 4.0f, true, true}),
                         nameOf);

// The window's own picture, drawn through its viewport's compositor chain and read back at the
// window's size (the texts checked here are the menu's, a line high): only this picture shows
// what a chain leaves out.
Picture windowPicture(Ogre::RenderWindow* window)
{
    window->update(false);
    Picture picture;
    picture.width = window->getWidth();
    picture.height = window->getHeight();
    picture.pixels.resize(size_t(picture.width) * picture.height * 4);
    Ogre::PixelBox box(picture.width, picture.height, 1, Ogre::PF_BYTE_RGBA, picture.pixels.data());
    window->copyContentsToMemory(Ogre::Box(0, 0, picture.width, picture.height), box, Ogre::RenderTarget::FB_AUTO);
    return picture;
}

// A graphics setting of a start with compositors on (glow family and type, visual style), or
// none at all, as a start with them off.
struct CompositorSetting
{
    bool on;
    int family;
    int glow;
    int filter;

    std::string describe() const
    {
        if (!on)
            return "compositors off";
        return "glow family " + std::to_string(family) + ", glow " + std::to_string(glow) + ", visual style " +
               std::to_string(filter);
    }
};

const CompositorSetting compositorSettings[] = {
    {false, 0, 0, 0}, {true, 0, 1, 0}, {true, 0, 2, 0}, {true, 0, 3, 0}, {true, 0, 4, 0}, {true, 1, 1, 0},
    {true, 1, 2, 0},  {true, 1, 3, 0}, {true, 1, 4, 0}, {true, 0, 3, 1}, {true, 1, 2, 2},
};

// The run is started with the game's compositors on, as the graphics options make them at a
// start; each setting is then switched on the running chain (with every compositor off the
// chain draws nothing of its own, as without compositors). The controller is the game's from
// then on: it goes with the graphics manager.
class PauseQuestionTest : public PauseMenuTest
{
protected:
    void SetUp() override
    {
        PauseMenuTest::SetUp();
        if (HasFatalFailure())
            return;
        graphics->syncWithRenderThread();
        if (!graphics->compositorController)
            graphics->compositorController = new CompositorController();
    }
    void apply(const CompositorSetting& setting)
    {
        CompositorController* controller = graphics->compositorController;
        for (Ogre::CompositorInstance* instance : controller->instances)
            if (instance->getCompositor()->getName() == CompositorController::overLayersName)
                instance->setEnabled(setting.on);
        controller->applyPostEffects(false);
        if (!setting.on)
            return;
        controller->glowFamily = setting.family;
        controller->glowType = setting.glow;
        controller->screenFilter = setting.filter;
        controller->applyPostEffects(true);
    }
    // Each text drawn and read in the window's picture under the setting.
    std::vector<MeasuredText> measure(const std::vector<ShownText>& texts)
    {
        Ogre::RenderWindow* window = graphics->renderWindow;
        lastPicture = windowPicture(window);
        return measureTexts(lastPicture, texts, [window] { return windowPicture(window); });
    }
    static ShownText arrow(const ModelObject* cursor)
    {
        Ogre::Entity* entity = cursor->getEntity();
        return {"menu arrow " + entity->getMesh()->getName(), Ogre::ColourValue::White,
                [entity](bool on) { entity->setVisible(on); }, entity};
    }
    static ShownText words(const TextPair* pair)
    {
        MovableText* text = pair->main;
        return {text->getCaption().asUTF8(), text->getColour(), [text](bool on) { text->setVisible(on); }, text};
    }
    // Where a failure's picture is written.
    std::string picture(const std::string& name) const { return lastPicture.save(name); }

    Picture lastPicture;
};

// A player who turned glow on paused and saw only the dimmed scene: the menu's tiles, words and
// arrows, and its exit question, stood in the render layers above the skies, which no
// compositor drew. Under every glow and visual style, and with compositors off, over the lit
// test-levels scene: each tile's words and the caption are drawn and read at 4.5:1; the exit
// question keeps the backdrop dimmed (lit again, the scene drowned its answers), the tiles and
// their words make way for it, its words and answers are drawn and read at 4.5:1, stand clear of
// each other, and the arrows stand beside the highlighted answer (they stood half a line above
// it, between the answers).
TEST_P(PauseQuestionTest, TheMenuAndItsExitQuestionAreDrawnAndReadUnderEveryCompositorSetting)
{
    const ReadCase c = GetParam();
    ASSERT_NO_FATAL_FAILURE(show(c));
    ASSERT_NE(graphics->compositorController, nullptr);
    ASSERT_FALSE(graphics->compositorController->instances.empty()) << "the run's view has no compositors";
    HudManager* hud = Singleton<HudManager>::instance;
    ASSERT_TRUE(hud && hud->pauseMenu);
    MenuSelector* menu = hud->pauseMenu;
    Ogre::SceneManager* sceneManager = graphics->getCurrentScene()->getSceneManager();
    const LitSheet sheet(sceneManager);

    std::vector<ShownText> menuTexts{words(menu->getCaptionPrompter(0)->getFront()), arrow(menu->getLeftCursor()),
                                     arrow(menu->getRightCursor())};
    for (int entry = 0; entry < menu->getEntryCount(); ++entry)
        menuTexts.push_back(words(menu->getEntryLabel(entry)));
    for (const CompositorSetting& setting : compositorSettings)
    {
        SCOPED_TRACE(setting.describe());
        apply(setting);
        const std::vector<MeasuredText> measured = measure(menuTexts);
        for (const MeasuredText& text : measured)
            EXPECT_GE(text.glyphs.pixels, 20) << "\"" << text.text.words << "\" is not drawn (picture "
                                              << picture("PauseMenuUnder" + caseName(c)) << ")";
        const std::string unread = unreadTexts(measured);
        EXPECT_TRUE(unread.empty()) << "below 4.5:1 (picture " << picture("PauseMenuUnder" + caseName(c))
                                    << "):" << unread;
    }

    // The exit question, asked as the player asks it: exit selected and accepted.
    menu->setSelectedIndex(2);
    menu->forceAccept();
    ASSERT_NO_FATAL_FAILURE(playSteps(1.5f)); // opened, and the arrows regrown
    ASSERT_EQ(menu->getMode(), MenuSelector::Question) << "the exit question did not open";
    graphics->syncWithRenderThread();
    EXPECT_GE(menu->getShownAlpha(), shownAlpha) << "the backdrop lightens behind the question";
    for (int entry = 0; entry < menu->getEntryCount(); ++entry)
        EXPECT_LE(menu->getEntryLabel(entry)->main->getColour().a, 0.1f) << "tile " << entry << "'s words stay";
    const int highlighted = menu->getAnswerIndex();
    const std::vector<ShownText> questionTexts{words(menu->getQuestionWordsText()), words(menu->getAnswerText(0)),
                                               words(menu->getAnswerText(1)), arrow(menu->getLeftCursor()),
                                               arrow(menu->getRightCursor())};
    EXPECT_FALSE(blank(menu->getQuestionWords())) << "the question does not say what it asks";
    for (const CompositorSetting& setting : compositorSettings)
    {
        SCOPED_TRACE(setting.describe());
        apply(setting);
        const std::vector<MeasuredText> measured = measure(questionTexts);
        const std::string name = "PauseQuestionUnder" + caseName(c);
        for (const MeasuredText& text : measured)
            EXPECT_GE(text.glyphs.pixels, 20) << "\"" << text.text.words << "\" is not drawn (picture "
                                              << picture(name) << ")";
        const std::string unread = unreadTexts(measured);
        EXPECT_TRUE(unread.empty()) << "below 4.5:1 (picture " << picture(name) << "):" << unread;
        const PictureBox& question = measured[0].glyphs;
        const PictureBox& yes = measured[1].glyphs;
        const PictureBox& no = measured[2].glyphs;
        EXPECT_FALSE(boxesMeet(yes, no)) << "the answers at " << yes.describe() << " and " << no.describe()
                                         << " meet (picture " << picture(name) << ")";
        for (const PictureBox* answer : {&yes, &no})
            EXPECT_FALSE(boxesMeet(question, *answer)) << "the question at " << question.describe()
                                                       << " meets an answer at " << answer->describe()
                                                       << " (picture " << picture(name) << ")";
        const PictureBox& answer = highlighted == 0 ? yes : no;
        for (const MeasuredText* cursor : {&measured[3], &measured[4]})
        {
            const int middle = (cursor->glyphs.top + cursor->glyphs.bottom) / 2;
            EXPECT_TRUE(middle >= answer.top && middle <= answer.bottom && !boxesMeet(cursor->glyphs, answer))
                << cursor->text.words << " at " << cursor->glyphs.describe() << " is not beside the highlighted answer at "
                << answer.describe() << " (picture " << picture(name) << ")";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(PausedRunsWithCompositors, PauseQuestionTest,
                         ::testing::Values(ReadCase{GameState::testLevels, english, false, 4.0f, true, true},
                                           ReadCase{GameState::testLevels, japanese, false, 4.0f, true, true}),
                         nameOf);

// How many colours a part of the picture shows (up to the count asked for): an empty frame, a
// viewport that draws nothing, shows one.
size_t coloursIn(const Picture& picture, unsigned left, unsigned top, unsigned width, unsigned height, size_t enough)
{
    std::vector<uint32_t> seen;
    for (unsigned y = top; y < top + height && seen.size() < enough; y += 3)
        for (unsigned x = left; x < left + width && seen.size() < enough; x += 3)
        {
            const uint8_t* p = &picture.pixels[(size_t(y) * picture.width + x) * 4];
            const uint32_t colour = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
            if (std::find(seen.begin(), seen.end(), colour) == seen.end())
                seen.push_back(colour);
        }
    return seen.size();
}

// Versus paused showed its menu in the first player's half only, and the second half an empty
// light-blue frame, with compositors off and on. Paused, the first player's view fills the
// window under the menu: the menu stands in the window's middle, each half of the window shows
// the dimmed scene, not a flat frame, and the menu's caption, tiles' words and arrows, and its
// exit question, are drawn and read at 4.5:1 in the window's own picture, with compositors off
// and under a glow and a visual style.
// Resumed, the two halves come back.
using VersusPauseTest = PauseQuestionTest;

TEST_P(VersusPauseTest, TheMenuAndItsQuestionShowOverTheWholeWindowWithNoEmptyHalf)
{
    const ReadCase c = GetParam();
    ASSERT_NO_FATAL_FAILURE(show(c));
    HudManager* hud = Singleton<HudManager>::instance;
    ASSERT_TRUE(hud && hud->pauseMenu);
    MenuSelector* menu = hud->pauseMenu;
    Scene* scene = graphics->getCurrentScene();
    ASSERT_EQ(scene->cameraRigs.size(), 2u) << "versus shows two views";
    Ogre::RenderWindow* window = graphics->renderWindow;
    const unsigned width = window->getWidth();
    const unsigned height = window->getHeight();
    const auto noEmptyHalf = [&](const std::string& name) {
        const Picture& picture = lastPicture;
        const bool sideBySide = scene->layoutMode == 0;
        for (int half = 0; half < 2; ++half)
        {
            const unsigned left = sideBySide ? half * width / 2 : 0;
            const unsigned top = sideBySide ? 0 : half * height / 2;
            const size_t colours = coloursIn(picture, left, top, sideBySide ? width / 2 : width,
                                             sideBySide ? height : height / 2, 40);
            EXPECT_GE(colours, 40u) << "half " << half << " of the window is an empty frame (picture "
                                    << picture.save(name) << ")";
        }
    };
    const CompositorSetting settings[] = {{false, 0, 0, 0}, {true, 0, 2, 0}, {true, 1, 2, 2}};
    // Under each setting: every text drawn and read, and no half of the window empty.
    const auto readUnderEverySetting = [&](const std::vector<ShownText>& texts, const std::string& name) {
        for (const CompositorSetting& setting : settings)
        {
            SCOPED_TRACE(setting.describe());
            apply(setting);
            const std::vector<MeasuredText> measured = measure(texts);
            for (const MeasuredText& text : measured)
                EXPECT_GE(text.glyphs.pixels, 20) << "\"" << text.text.words << "\" is not drawn (picture "
                                                  << picture(name) << ")";
            const std::string unread = unreadTexts(measured);
            EXPECT_TRUE(unread.empty()) << "below 4.5:1 (picture " << picture(name) << "):" << unread;
            noEmptyHalf(name);
            // The menu stands in the middle of the window, not of one player's half.
            PictureBox all;
            for (const MeasuredText& text : measured)
                if (text.glyphs.pixels > 0)
                {
                    all.add(text.glyphs.left, text.glyphs.top);
                    all.add(text.glyphs.right, text.glyphs.bottom);
                }
            const float middleX = 0.5f * static_cast<float>(all.left + all.right) / static_cast<float>(width);
            const float middleY = 0.5f * static_cast<float>(all.top + all.bottom) / static_cast<float>(height);
            EXPECT_TRUE(std::fabs(middleX - 0.5f) < 0.15f && std::fabs(middleY - 0.5f) < 0.15f)
                << "the menu at " << all.describe() << " stands off the window's middle (picture " << picture(name)
                << ")";
        }
    };

    std::vector<ShownText> menuTexts{words(menu->getCaptionPrompter(0)->getFront()), arrow(menu->getLeftCursor()),
                                     arrow(menu->getRightCursor())};
    for (int entry = 0; entry < menu->getEntryCount(); ++entry)
        menuTexts.push_back(words(menu->getEntryLabel(entry)));
    readUnderEverySetting(menuTexts, "VersusPaused" + caseName(c));

    menu->setSelectedIndex(2);
    menu->forceAccept();
    ASSERT_NO_FATAL_FAILURE(playSteps(1.5f));
    ASSERT_EQ(menu->getMode(), MenuSelector::Question) << "the exit question did not open";
    graphics->syncWithRenderThread();
    readUnderEverySetting({words(menu->getQuestionWordsText()), words(menu->getAnswerText(0)),
                           words(menu->getAnswerText(1))},
                          "VersusQuestion" + caseName(c));

    // Answered no, the menu is back; resumed, each player has a half of the window again.
    ASSERT_EQ(menu->getAnswerIndex(), 1) << "no is not the highlighted answer";
    menu->forceAccept();
    ASSERT_NO_FATAL_FAILURE(playSteps(1.5f));
    ASSERT_NO_FATAL_FAILURE(togglePause(false));
    graphics->syncWithRenderThread();
    for (const CameraRig* rig : scene->cameraRigs)
    {
        ASSERT_NE(rig->viewport, nullptr);
        EXPECT_TRUE(rig->viewport->isAutoUpdated());
        EXPECT_EQ(static_cast<unsigned>(rig->viewport->getActualWidth() * rig->viewport->getActualHeight()),
                  width * height / 2)
            << "a view is " << rig->viewport->getActualWidth() << " x " << rig->viewport->getActualHeight();
    }
}

INSTANTIATE_TEST_SUITE_P(VersusPaused, VersusPauseTest,
                         ::testing::Values(ReadCase{31, english, false, 4.0f, false, true},
                                           ReadCase{31, japanese, false, 4.0f, false, true}),
                         nameOf);

// The dream with the compositors on: the whole picture alternates the red wash and the old-TV
// flicker, and the HUD (score, armour, weapons) read only by its rims, with no score drawn. Under
// the red wash alone and with the flicker, with a glow and without, the armour line is drawn and
// every HUD text on show reads at 4.5:1 in the window's own picture.
using DreamHudTest = PauseQuestionTest;

TEST_P(DreamHudTest, EveryHudTextReadsOverTheDreamsRedWashAndFlicker)
{
    const ReadCase c = GetParam();
    ASSERT_NO_FATAL_FAILURE(show(c));
    CompositorController* controller = graphics->compositorController;
    ASSERT_NE(controller, nullptr);
    Ogre::SceneManager* sceneManager = graphics->getCurrentScene()->getSceneManager();
    const std::vector<ShownText> texts = shownTexts(sceneManager);
    ASSERT_FALSE(texts.empty()) << "the dream shows no HUD text";
    const CompositorSetting settings[] = {{true, 0, 0, 0}, {true, 0, 2, 0}};
    for (const CompositorSetting& setting : settings)
        for (bool flicker : {false, true})
        {
            SCOPED_TRACE(setting.describe() + (flicker ? ", red wash and old TV" : ", red wash"));
            apply(setting);
            controller->enableRedEye();
            if (flicker)
                controller->enableOldTV();
            else
                controller->disableOldTV();
            const std::vector<MeasuredText> measured = measure(texts);
            const std::string name = "DreamHud" + caseName(c);
            // A prompter's two text pairs may show the same words: hiding one of them changes
            // nothing, and such a text is not measured. The armour line is drawn by one.
            const auto armour = std::find_if(measured.begin(), measured.end(), [](const MeasuredText& text) {
                return text.text.words.find("[#]") != std::string::npos;
            });
            ASSERT_NE(armour, measured.end()) << "the armour line is not on show";
            EXPECT_GE(armour->glyphs.pixels, 20) << "the armour line is not drawn (picture " << picture(name) << ")";
            const std::string unread = unreadTexts(measured);
            EXPECT_TRUE(unread.empty()) << "of " << measured.size() << " texts, below 4.5:1 (picture " << picture(name)
                                        << "):" << unread;
        }
}

INSTANTIATE_TEST_SUITE_P(DreamWithCompositors, DreamHudTest,
                         ::testing::Values(ReadCase{32, english, false, 10.0f}, ReadCase{32, japanese, true, 10.0f}),
                         nameOf);
}

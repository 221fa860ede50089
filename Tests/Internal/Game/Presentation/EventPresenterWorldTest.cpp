// The event presenter under Xvfb on the fake clock: events run one at a time, the pause, game time
// frozen and given back, the camera's handler, targets and pose given back, a film dropped (and
// counted) on a camera mode without targets while a closing still runs there, each closing
// handing the run on to the goal manager, and the globe tour writing its backup once, while the
// screen is black.

#include "Game/Presentation/EventPresenter.h"
#include "GameEngine/Managers/GameLanguage.h"
#include "GameEngine/Managers/Subsystems/Cameras/AdvancedCameraHandler.h"
#include "GameEngine/Managers/Subsystems/ScreenEffects.h"

#include "Internal/Game/World/ItemTestSupport.h"
#include "Internal/GameEngine/Support/CapturedLog.h"

#include <OgreHardwarePixelBuffer.h>
#include <OgreImage.h>
#include <OgreRenderTexture.h>
#include <OgreTextureManager.h>
#include <OgreViewport.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace
{
class EventPresenterWorldTest : public ItemWorldTest
{
protected:
    void SetUp() override
    {
        ItemWorldTest::SetUp();
        presenter = Singleton<EventPresenter>::instance;
        effects = graphics->screenEffects;
        effects->reset();
        clock->timeScale = 1.0f;
        clock->speedFactor = 1;
        rig->setCameraHandler(CameraRig::fixed);
        subject = square(Ogre::Vector3(0, 0, 30));
        other = square(Ogre::Vector3(5, 0, 30));
        handler()->setTarget(0, subject);
        handler()->setTarget(1, other);
        handler()->distanceFactor = 2.5f;
        handler()->position = Ogre::Vector3(1, 2, 3);
    }
    void TearDown() override
    {
        effects->reset();
        delete other;
        delete subject;
        ItemWorldTest::TearDown();
    }
    AdvancedCameraHandler* handler() const { return static_cast<AdvancedCameraHandler*>(rig->getHandler(1)); }
    // One render pass of 50 ms on the real clock: the screen effects, then the presenter.
    void pass()
    {
        clock->realMs += 50;
        clock->renderStep = true;
        clock->renderStepSeconds = 0.05f;
        effects->update();
        presenter->update();
    }
    // Passes until the presenter is idle (at most the given number); the passes taken.
    int runToIdle(int most = 2000)
    {
        int count = 0;
        while (!presenter->isIdle() && count < most)
        {
            pass();
            ++count;
        }
        return count;
    }

    // Renders the rig's camera into a 640 x 360 picture; the number of pixels that differ from
    // the blue background. With GAME_TEST_SHOTS set, the picture is written there as name.png.
    int capture(const std::string& name)
    {
        const int width = 640;
        const int height = 360;
        Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().getByName("PresenterCapture", "General");
        if (!texture)
            texture = Ogre::TextureManager::getSingleton().createManual("PresenterCapture", "General",
                                                                        Ogre::TEX_TYPE_2D, width, height, 0,
                                                                        Ogre::PF_BYTE_RGBA, Ogre::TU_RENDERTARGET);
        Ogre::RenderTexture* target = texture->getBuffer()->getRenderTarget();
        target->removeAllViewports();
        Ogre::Viewport* viewport = target->addViewport(camera());
        viewport->setBackgroundColour(Ogre::ColourValue::Blue);
        viewport->setOverlaysEnabled(false);
        const float aspect = camera()->getAspectRatio();
        camera()->setAspectRatio(static_cast<float>(width) / height);
        target->update();
        camera()->setAspectRatio(aspect);
        std::vector<unsigned char> pixels(static_cast<size_t>(width * height * 4));
        Ogre::PixelBox box(width, height, 1, Ogre::PF_BYTE_RGBA, pixels.data());
        target->copyContentsToMemory(Ogre::Box(0, 0, width, height), box);
        target->removeAllViewports();
        int drawn = 0;
        for (size_t i = 0; i < pixels.size(); i += 4)
            if (!(pixels[i] < 10 && pixels[i + 1] < 10 && pixels[i + 2] > 245))
                ++drawn;
        if (const char* folder = std::getenv("GAME_TEST_SHOTS"))
        {
            Ogre::Image image;
            image.loadDynamicImage(pixels.data(), width, height, 1, Ogre::PF_BYTE_RGBA);
            image.save(std::string(folder) + "/" + name + ".png");
        }
        return drawn;
    }
    // Whether a fade-in of the picture waits or runs among the screen effects (control handed back
    // to the players).
    bool fadesIn() const
    {
        const std::vector<EffectRecord>& records = effects->getRecords();
        return std::any_of(records.begin(), records.end(),
                           [](const EffectRecord& record) { return record.kind == ScreenEffects::FadeIn; });
    }
    // Passes until the view reaches the phase (at most the given number).
    void runToPhase(const TourView& view, int phase, int most = 2000)
    {
        for (int count = 0; count < most && view.phase != phase; ++count)
            pass();
    }

    EventPresenter* presenter = nullptr;
    ScreenEffects* effects = nullptr;
    ModelObject* subject = nullptr;
    ModelObject* other = nullptr;
};
}

TEST_F(EventPresenterWorldTest, EventsRunOneAtATimeAndThePauseGivesEverythingBack)
{
    presenter->pushEvent(3, 0.0f, rig, nullptr);
    presenter->pushEvent(3, 1.0f, rig, nullptr);
    EXPECT_FALSE(presenter->isIdle());
    pass(); // the first starts
    EXPECT_EQ(presenter->currentKind, 3);
    EXPECT_EQ(presenter->step, 11);
    EXPECT_EQ(presenter->queue.size(), 1u);
    clock->speedFactor = 4; // raised during the event: given back at its end
    pass();                 // duration 0: the end step is reached on the next render step
    EXPECT_EQ(presenter->step, EventPresenter::endStep);
    pass(); // ended
    EXPECT_EQ(presenter->step, 0);
    EXPECT_EQ(presenter->lastKind, 3);
    EXPECT_EQ(presenter->currentKind, -1);
    EXPECT_EQ(clock->speedFactor, 1u);
    pass(); // the second starts one render step after the first ended
    EXPECT_EQ(presenter->currentKind, 3);
    const int passes = runToIdle();
    EXPECT_GE(passes, 20); // 1.0 s of 50 ms passes
    // The pause leaves the camera as it found it.
    EXPECT_EQ(rig->currentIndex, CameraRig::fixed);
    EXPECT_EQ(handler()->getTarget(0), subject);
    EXPECT_EQ(handler()->getTarget(1), other);
    EXPECT_FLOAT_EQ(handler()->distanceFactor, 2.5f);
    EXPECT_EQ(clock->timeScale, 1.0f);
}

TEST_F(EventPresenterWorldTest, ACountedFilmFreezesTimeAndRestoresTheCamera)
{
    clock->timeScale = 0.5f;
    presenter->pushEvent(5, 1.0f, rig, other);
    bool frozen = false;
    bool fixedDuringFilm = false;
    int passes = 0;
    while (!presenter->isIdle() && passes++ < 2000)
    {
        pass();
        frozen = frozen || clock->timeScale == 0.0f;
        if (presenter->step == 18)
        {
            fixedDuringFilm = handler()->getTarget(0) == other && handler()->distanceFactor == 10.0f;
        }
    }
    EXPECT_TRUE(presenter->isIdle());
    EXPECT_TRUE(frozen);
    EXPECT_TRUE(fixedDuringFilm);
    EXPECT_EQ(presenter->lastKind, 5);
    EXPECT_EQ(clock->timeScale, 0.5f);
    EXPECT_EQ(rig->currentIndex, CameraRig::fixed);
    EXPECT_EQ(handler()->getTarget(0), subject);
    EXPECT_EQ(handler()->getTarget(1), other);
    EXPECT_FLOAT_EQ(handler()->distanceFactor, 2.5f);
    EXPECT_TRUE(handler()->position.positionEquals(Ogre::Vector3(1, 2, 3)));
}

TEST_F(EventPresenterWorldTest, AFilmOnACameraWithoutTargetsIsDroppedButAClosingStillRuns)
{
    rig->setCameraHandler(CameraRig::free);
    presenter->pushEvent(5, 1.0f, rig, subject);
    pass();
    EXPECT_TRUE(presenter->isIdle());
    EXPECT_EQ(presenter->droppedEvents, 1);
    EXPECT_EQ(presenter->lastKind, -1);

    effects->reset();
    presenter->pushEvent(19, 0.2f, rig, nullptr);
    runToIdle();
    EXPECT_EQ(presenter->lastKind, 19);
    EXPECT_EQ(presenter->droppedEvents, 1);
    // Control goes back to the players: the picture fades in again.
    EXPECT_TRUE(fadesIn());
    EXPECT_EQ(rig->currentIndex, CameraRig::free);
}

TEST_F(EventPresenterWorldTest, EachClosingHandsTheRunOn)
{
    struct Case
    {
        int kind;
        float seconds;
        int goalMode;
        int subState;
        bool controlReturned;
    };
    // The stage film hands over to the mode's end rule (sub-state 5); the boss trial has none, and
    // the goal manager ends the run (1). A versus round hands control back, the match's end shows
    // the winner's screen (2). The story's flags lead to the next state (3); duration 0 starts the
    // fade as soon as time has passed (4).
    const Case cases[] = {
        {7, 1.0f, 0, 5, false},  {7, 1.0f, 2, 1, false},  {19, 0.5f, 3, 0, true}, {20, 0.5f, 3, 2, false},
        {21, 0.5f, 0, 3, false}, {22, 0.5f, 2, 1, false}, {23, 0.0f, 0, 4, false},
    };
    session->storyFlag = true;
    for (const Case& c : cases)
    {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + ", goal mode " + std::to_string(c.goalMode));
        goals->mode = c.goalMode;
        goals->subState = 0;
        presenter->pushEvent(c.kind, c.seconds, rig, subject);
        const int passes = runToIdle();
        EXPECT_LT(passes, 2000);
        EXPECT_EQ(presenter->lastKind, c.kind);
        EXPECT_EQ(goals->subState, c.subState);
        if (c.controlReturned)
        {
            EXPECT_TRUE(fadesIn());
        }
        EXPECT_EQ(clock->timeScale, 1.0f);
        effects->reset();
    }
    goals->mode = -1;
}

// The stage film after the ship is lost says so on the HUD, in the player's language (the game's
// own table).
TEST_F(EventPresenterWorldTest, TheStageFilmSaysTheShipIsLostInThePlayersLanguage)
{
    GameLanguage language(GameLanguage::defaultTextPrefix, "no-such-folder//GameLanguage.xml");
    Singleton<GameLanguage>::instance = &language;
    for (const int id : {0, 1})
    {
        SCOPED_TRACE(id);
        language.setLanguageId(id);
        const std::string lost = language.getText(310).asUTF8();
        ASSERT_GT(lost.size(), 1u);
        CapturedLog log;
        goals->mode = 0;
        presenter->pushEvent(7, 1.0f, rig, subject);
        runToIdle();
        EXPECT_EQ(presenter->lastKind, 7);
        // What the HUD's message area was handed (it says each message in the log).
        EXPECT_NE(log.text().find("HUD: showMessage(6.000000, \"" + lost + "\")"), std::string::npos) << log.text();
        effects->reset();
    }
    goals->mode = -1;
    Singleton<GameLanguage>::instance = nullptr;
}

TEST_F(EventPresenterWorldTest, TheGlobeTourWritesItsBackupOnceWhileTheScreenIsBlack)
{
    presenter->globeView->build();
    ASSERT_NE(presenter->globeView->milestone, nullptr);
    presenter->pushEvent(15, 0.0f, rig, nullptr);
    int writtenAt = -1;
    int passes = 0;
    bool frozenThroughout = true;
    while (!presenter->isIdle() && passes < 4000)
    {
        const int before = presenter->globeView->backupsWritten;
        pass();
        ++passes;
        if (presenter->step == 49)
            frozenThroughout = frozenThroughout && clock->timeScale == 0.0f;
        if (presenter->globeView->backupsWritten != before)
        {
            writtenAt = passes;
            // The fade to black has run to its end: nothing waits in the effect queue.
            EXPECT_TRUE(effects->isEmpty());
            EXPECT_EQ(presenter->globeView->phase, 7);
        }
    }
    EXPECT_TRUE(presenter->isIdle());
    EXPECT_GT(writtenAt, 0);
    EXPECT_EQ(presenter->globeView->backupsWritten, 1);
    EXPECT_TRUE(frozenThroughout);
    EXPECT_EQ(presenter->lastKind, 15);
    EXPECT_EQ(clock->timeScale, 1.0f);
}

TEST_F(EventPresenterWorldTest, TheToursDrawBeforeThePresentersCamera)
{
    rig->setCameraHandler(CameraRig::bare);
    rig->getCurrentHandler()->activate();
    clock->renderIdle = true;
    ASSERT_EQ(capture("empty"), 0);

    // The thisauros grid (automatic variant): the new record's name flies into its cell.
    presenter->pushEvent(13, 0.0f, rig, nullptr);
    runToPhase(*presenter->gridView, 5);
    EXPECT_GT(capture("grid"), 0);
    runToIdle();
    EXPECT_EQ(presenter->lastKind, 13);

    // The area presentation: the icon floats before the camera.
    presenter->crystalView->buildMarkers();
    presenter->pushEvent(14, 0.0f, rig, nullptr);
    runToPhase(*presenter->crystalView, 4);
    for (int i = 0; i < 20; ++i)
        pass();
    EXPECT_GT(capture("crystal"), 0);
    runToIdle();
    EXPECT_EQ(presenter->lastKind, 14);
    EXPECT_EQ(clock->timeScale, 1.0f);
}

// A milestone's film hands over to a gate's unsealing under one white flash; the unsealing's end
// gives back the time scale the game had before the milestone's film, not the frozen one that
// was current when the unsealing took over.
TEST_F(EventPresenterWorldTest, AMilestoneFilmHandsOverToTheUnsealingAndTimeRunsAgainAfterBoth)
{
    presenter->pushEvent(9, 0.5f, rig, subject);
    presenter->pushEvent(8, 0.5f, rig, other);
    bool sawUnsealingAtThirty = false;
    int passes = 0;
    while (!presenter->isIdle() && passes++ < 2000)
    {
        pass();
        if (presenter->currentKind == 8 && presenter->step == 30 && presenter->lastKind == 9)
            sawUnsealingAtThirty = true;
    }
    EXPECT_TRUE(presenter->isIdle());
    EXPECT_TRUE(sawUnsealingAtThirty);
    EXPECT_EQ(presenter->lastKind, 8);
    EXPECT_EQ(clock->timeScale, 1.0f);
    EXPECT_EQ(rig->currentIndex, CameraRig::fixed);
    EXPECT_EQ(handler()->getTarget(0), subject);
}

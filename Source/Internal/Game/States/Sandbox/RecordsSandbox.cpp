/*
 * Shows the score in a text line and tries out one backup save, whose picture then appears in a
 * small panel. The constructor builds the panel hidden. Each update drives the score manager, asks
 * for a single backup some seconds after the start, and shows the panel when the backup manager
 * reports a newly saved number. Exceptions from Ogre are logged and not passed on, so a failing
 * panel does not stop the state.
 */
#include "Game/States/Sandbox/RecordsSandbox.h"

#include "Game/Rules/BackupManager.h"
#include "Game/Rules/ScoreManager.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/OverlayManager.h"
#include "GameEngine/Managers/Subsystems/MaterialColourManager.h"

#include <OgreFontManager.h>
#include <OgreOverlay.h>
#include <OgreOverlayContainer.h>
#include <OgreOverlayManager.h>
#include <OgreTextAreaOverlayElement.h>

namespace
{
// The backup is asked for this long after the state starts (its screenshot comes with the next
// frame without a fade-in), and saved one second later.
constexpr float backupAfterSeconds = 4.0f;
constexpr float saveDelaySeconds = 1.0f;
const char* const resourceGroup = "General";

bool renderIdle()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    // Without a clock every pass counts as idle, so the text is still refreshed.
    return !clock || clock->renderIdle;
}
} // namespace

RecordsSandbox::RecordsSandbox() : startTime(GameClock::currentGameMs())
{
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    // All three are needed below, and without them no panel is built. The score and backup work in
    // update() does not depend on it.
    if (!graphics || !graphics->overlayManager || !Ogre::OverlayManager::getSingletonPtr())
        return;
    try
    {
        Ogre::OverlayManager& overlays = Ogre::OverlayManager::getSingleton();
        // Ogre refuses a second overlay or element of the same name, so only one of these objects
        // can have its panel at a time. The destructor frees the names for the next one.
        overlay = overlays.create("RecordsSandbox_Overlay");
        picture = static_cast<Ogre::OverlayContainer*>(overlays.createOverlayElement("Panel", "RecordsSandbox_Picture"));
        picture->setMetricsMode(Ogre::GMM_RELATIVE);
        // Relative metrics are fractions of the screen, so the picture covers 0.76 to 0.96 across
        // and 0.72 to 0.92 down.
        picture->setPosition(0.76f, 0.72f);
        picture->setDimensions(0.2f, 0.2f);
        caption = static_cast<Ogre::TextAreaOverlayElement*>(
            overlays.createOverlayElement("TextArea", "RecordsSandbox_Caption"));
        caption->setMetricsMode(Ogre::GMM_RELATIVE);
        // Measured from the picture it is added to below. The negative value puts the caption
        // above it, from 0.685 to 0.715 down the screen.
        caption->setPosition(0.0f, -0.035f);
        caption->setDimensions(0.2f, 0.03f);
        caption->setCharHeight(0.03f);
        caption->setSpaceWidth(0.009f);
        caption->setColour(Ogre::ColourValue(0.8f, 0.9f, 1.0f, 1.0f));
        const std::string& font = graphics->overlayManager->getCategoryFont(0);
        // Setting a font that does not exist would throw and give up the rest of the panel, so it
        // is looked up first.
        if (Ogre::FontManager::getSingleton().resourceExists(font, resourceGroup))
            caption->setFontName(font, resourceGroup);
        caption->setCaption(" ");
        picture->addChild(caption);
        overlay->add2D(picture);
        overlay->setZOrder(600);
        overlay->hide();
    }
    catch (const Ogre::Exception& error)
    {
        logLine("Records sandbox: the backup picture panel could not be made: " + error.getDescription(), 1);
    }
}

RecordsSandbox::~RecordsSandbox()
{
    Ogre::OverlayManager* overlays = Ogre::OverlayManager::getSingletonPtr();
    // Ogre's overlay system may already be gone at shutdown, and its elements with it.
    if (!overlays)
        return;
    // Each pointer is checked by itself, because an exception in the constructor can leave only
    // part of the panel built. The caption goes before the picture that holds it, and the overlay
    // last.
    if (caption)
        overlays->destroyOverlayElement(caption);
    if (picture)
        overlays->destroyOverlayElement(picture);
    if (overlay)
        overlays->destroy(overlay);
}

std::string RecordsSandbox::scoreLine()
{
    const ScoreManager* score = Singleton<ScoreManager>::instance;
    if (!score)
        return "SCORE: -";
    return "SCORE: " + std::to_string(score->score) + "  CHAIN: " + std::to_string(score->chainCount) + "  x" +
           std::to_string(score->getMultiplier()) + "  LEVEL: " + std::to_string(score->level);
}

void RecordsSandbox::update()
{
    // The play states will drive these; the test levels drive them here meanwhile.
    if (ScoreManager* score = Singleton<ScoreManager>::instance)
        score->update();
    BackupManager* backups = Singleton<BackupManager>::instance;
    const GameClock* clock = Singleton<GameClock>::instance;
    if (backups && clock && clock->renderStep)
    {
        // With a start at 10000 ms, the request goes out on the first render step after 14000 ms.
        // The flag makes sure that it happens once.
        if (!backupRequested && (GameClock::currentGameMs() - startTime) * 0.001f > backupAfterSeconds)
        {
            backupRequested = true;
            // The slot is chosen first, because the free backup is looked for after it and the
            // save follows from both.
            backups->currentSlot = 0;
            backups->selectFreeBackup();
            backups->requestSave(saveDelaySeconds);
            logLine("Records sandbox: a backup of slot 0 is requested", 2);
        }
        // Called on every render step and not just after the request, as the save falls due a
        // second later.
        backups->update();
    }
    if (!renderIdle())
        return;
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    if (graphics && graphics->overlayManager)
        graphics->overlayManager->setText(0, "Misc_TextArea", "MISC: " + scoreLine());
    // -1 stands for no backup saved yet. Comparing with the number shown last keeps the texture
    // from being loaded again on every idle pass.
    if (backups && backups->lastSavedBackup != -1 && backups->lastSavedBackup != shownBackup)
        showSavedBackup(backups->lastSavedBackup);
}

void RecordsSandbox::showSavedBackup(int backup)
{
    // Noted before anything can fail, so a picture that cannot be shown is logged once and not
    // tried again on every pass.
    shownBackup = backup;
    const BackupManager* backups = Singleton<BackupManager>::instance;
    const std::string material = "Slot_0_Backup_" + std::to_string(backup);
    logLine("Records sandbox: slot 0 backup " + std::to_string(backup) + " saved; its picture is shown", 2);
    if (!picture || !backups)
        return;
    try
    {
        // The picture file changed on disk since the preload read it.
        GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
        // The texture is loaded before the material that uses it is set. For backup 3 the names
        // are Slot_0_Backup_3.png and Slot_0_Backup_3.
        if (graphics && graphics->materialColourManager)
            graphics->materialColourManager->loadPictureTexture(material + ".png", backups->picturePath(0, backup));
        picture->setMaterialName(material, resourceGroup);
        const BackupRecord* latest = backups->getLatestBackup(0);
        caption->setCaption("SLOT 0  BACKUP " + std::to_string(backup) + "  " + (latest ? latest->Time : ""));
        // Comes last, so if a step above throws on the first backup the panel stays hidden.
        overlay->show();
    }
    catch (const Ogre::Exception& error)
    {
        logLine("Records sandbox: the picture of backup " + std::to_string(backup) +
                    " could not be shown: " + error.getDescription(),
                1);
    }
}

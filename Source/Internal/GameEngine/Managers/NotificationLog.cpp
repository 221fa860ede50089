/*
 * Turns marked notification kinds into a panel that stays up for a fixed time, one kind after
 * another. Marking a kind for the first time queues its index; update takes the front of the queue
 * once nothing is on show, looks up its texts in the current language and fills the overlay group.
 * The overlay manager's notificationShown value holds the next one back while it is not 0. The
 * other managers are looked up at each use and may be absent.
 */
#include "GameEngine/Managers/NotificationLog.h"

#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GameLanguage.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/OverlayManager.h"
#include "GameEngine/Managers/SoundManager.h"

#include <OgreUTFString.h>
#include <OgreVector.h>

#include <exception>
#include <string>

namespace
{
OverlayManager* overlays()
{
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    return graphics ? graphics->overlayManager : nullptr;
}

uint32_t realMs()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    return clock ? clock->realMs : 0;
}

Ogre::UTFString languageText(int id)
{
    const GameLanguage* language = Singleton<GameLanguage>::instance;
    return language ? language->getText(id) : Ogre::UTFString();
}
}

// Kind 23 (the boss trial won outside the story) has texts of its own: 426 and 427 are the
// play's start words ("get ready", "go"), which said nothing of a won trial.
int NotificationLog::getTitleText(int kind)
{
    // Indexed by kind, and not in step with the text ids: kind 9 gives 364, kind 10 jumps to 368,
    // and 365 to 367 belong to kinds 24 to 26. The list in getDataText follows the same order of
    // kinds, so both must change together.
    static const int titles[kindCount] = {355, 356, 357, 358, 359, 360, 361, 362, 363, 364, 368, 369, 370, 371,
                                          372, 373, 374, 377, 378, 379, 380, 376, 375, 408, 365, 366, 367};
    return kind >= 0 && kind < kindCount ? titles[kind] : 328;
}

int NotificationLog::getDataText(int kind)
{
    static const int data[kindCount] = {381, 382, 383, 384, 385, 386, 387, 388, 389, 390, 394, 395, 396, 397,
                                        398, 399, 400, 403, 404, 405, 406, 402, 401, 409, 391, 392, 393};
    return kind >= 0 && kind < kindCount ? data[kind] : 303;
}

void NotificationLog::show(int kind)
{
    if (kind >= 0 && kind < kindCount)
        showEntry(kind, getTitleText(kind), getDataText(kind));
}

void NotificationLog::showEntry(int index, int titleText, int dataText)
{
    if (index < 0 || index >= getEntryCount())
        return;
    // Read before markEntry sets the flag; afterwards the entry would look marked already and
    // would not be queued.
    const bool newlyMarked = !entries[static_cast<size_t>(index)].shown;
    markEntry(index, titleText, dataText);
    if (newlyMarked)
        pending.push_back(index);
}

void NotificationLog::markEntry(int index, int titleText, int dataText)
{
    if (index >= 0 && index < getEntryCount())
        entries[static_cast<size_t>(index)] = {true, titleText, dataText};
}

void NotificationLog::hide()
{
    showing = false;
    if (OverlayManager* manager = overlays())
    {
        manager->setOverlayVisible(overlayGroup, false);
        manager->notificationShown = 0;
    }
}

void NotificationLog::update()
{
    // The unsigned difference stays right when the millisecond count wraps: from 4294967000 to 704
    // is 1000. Hiding comes first, so the next kind can show in the same call.
    if (showing && realMs() - shownSince >= shownMs)
        hide();
    OverlayManager* manager = overlays();
    if (pending.empty() || showing || (manager && manager->notificationShown != 0))
        return;
    const int kind = pending.front();
    pending.erase(pending.begin());
    if (kind < 0 || kind >= getEntryCount() || !entries[static_cast<size_t>(kind)].shown)
        return; // never marked, or no such kind: nothing to show
    const Entry& entry = entries[static_cast<size_t>(kind)];
    if (manager)
    {
        try
        {
            manager->setOverlayVisible(overlayGroup, true);
            manager->setText(overlayGroup, "Log_Icon_TextArea", iconText);
            manager->setTextWide(overlayGroup, "Log_Title_TextArea", languageText(entry.titleText));
            manager->setTextWide(overlayGroup, "Log_Data_TextArea", languageText(entry.dataText));
            manager->notificationShown = 1;
        }
        catch (const std::exception& error)
        {
            logLine(std::string("Notification log: the log overlay cannot show a notification (") + error.what() + ")",
                    1);
        }
    }
    // Reached after a caught overlay error too: the kind counts as shown, takes its turn and is
    // not tried again.
    showing = true;
    shownSince = realMs();
    displayed.push_back(kind);
    if (SoundManager* sound = Singleton<SoundManager>::instance)
        sound->playEffect(NotificationLog::sound, Ogre::Vector3::ZERO, 1.0f);
    logLine("Notification " + std::to_string(kind) + " shown", 2);
}

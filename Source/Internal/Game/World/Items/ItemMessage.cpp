/*
 * Shows a text on contact and keeps a display window of about one second open. onCollected opens
 * or renews the window through shown and shownTime; updateVisuals places the HUD's geodome at the
 * sign while it is open and closes it. Contact also clears the collected flag, so the sign can be
 * read repeatedly.
 */
#include "Game/World/Items/ItemMessage.h"

#include "Game/Presentation/HudManager.h"
#include "Game/World/Landmarks/ShrineManager.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GameLanguage.h"

ItemMessage::ItemMessage(Player* owner, const std::string& path, const Ogre::Vector3* position,
                         const Ogre::Quaternion* orientation)
    : Item(owner, path, position, orientation)
{
    startStep();
}

void ItemMessage::reset(Player* newOwner, const Ogre::Vector3* position, const Ogre::Quaternion* orientation)
{
    Item::reset(newOwner, position, orientation);
    startStep();
}

// Shared by the constructor and reset, so new and reused signs start alike; textId is left to the
// creator.
void ItemMessage::startStep()
{
    for (size_t index = 0; index < markerProgramCount(); ++index)
    {
        if (index == 0)
            startMarkerProgram(index, 14, 16, 1);
        else
            startMarkerProgram(index, 19, 4, 2);
    }
    shownTime = GameClock::currentGameMs();
    shown = false;
}

void ItemMessage::updateVisuals()
{
    Item::updateVisuals();
    const GameClock* clock = Singleton<GameClock>::instance;
    if (!shown || !clock || !clock->renderStep)
        return;
    if (HudManager* hud = Singleton<HudManager>::instance)
    {
        Ogre::Vector3 position;
        getPosition(position);
        hud->placeGeodome(position);
    }
    // Tested after placing, so the geodome is still placed on the render step that closes the
    // window.
    if (GameClock::currentGameMs() - shownTime >= 1000)
        shown = false;
}

void ItemMessage::onCollected(Element* collector, btCollisionShape*)
{
    const ShrineManager* shrines = Singleton<ShrineManager>::instance;
    if (!isSessionPlayerUnit(collector) || (shrines && shrines->hasBusyCentrepiece()))
        return;
    collected = false; // touched again by the next contact
    if (textId == -1)
        return;
    HudManager* hud = Singleton<HudManager>::instance;
    if (hud)
        hud->startGeodomePulse();
    shownTime = GameClock::currentGameMs();
    // Repeated contact renews the time above, but the sound plays again only after the window has
    // closed.
    if (!shown)
    {
        shown = true;
        playEffect(74, 1.0f, 0.05f);
    }
    const GameLanguage* language = Singleton<GameLanguage>::instance;
    if (hud)
        hud->addNotification(language ? language->getText(textId) : Ogre::UTFString(), true);
}

/*
 * Runs timed full-screen effects (curtain, fades, flashes, logos and picture panels) on Ogre
 * overlays. Calls to startEffect and queueEffect only append a record. Each update then finishes
 * stopped records, starts waiting ones that mayStart allows, moves running ones on through the
 * numbered states of stepEffect, and erases the finished. The states change what is seen through
 * showScreen, the sprite helpers and setElementAlpha, whose value lives in the material and so is
 * shared by elements using the same one. The constructor needs Ogre's overlay, material and
 * texture managers to exist already.
 */
#include "GameEngine/Managers/Subsystems/ScreenEffects.h"

#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/MathHelpers.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/LogManager.h"

#include <OgreException.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgreMaterialManager.h>
#include <OgreOverlay.h>
#include <OgreOverlayContainer.h>
#include <OgreOverlayManager.h>
#include <OgrePass.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>
#include <OgreTextureUnitState.h>

#include <algorithm>

namespace
{
// One full-screen panel with its own overlay; the name is the prefix of both Ogre names, as in
// "Curtain_Overlay" and "Curtain_Panel".
struct ScreenEntry
{
    const char* name;
    const char* material;
    // Ogre draws overlays with a higher value in front of those with a lower one.
    int zOrder;
    bool panelShown;
};

// Rows are indexed by screen number, so their order must match the screen constants used with
// panels and overlays. Fade, at 4, lies over everything else here, and Flash, at 3, over the
// banner and picture screens. Three rows share "FlashScreen", so an alpha set through one of those
// panels shows on the others too.
const ScreenEntry screenTable[ScreenEffects::screenCount] = {
    {"Curtain", "Curtain", 1, false},      {"Banner", "WhiteScreen", 2, false}, {"Flash", "FlashScreen", 3, false},
    {"Fade", "BlackScreen", 4, true},      {"Ad", "FlashScreen", 2, false},     {"ExtraAd", "FlashScreen", 2, false},
};

struct SpriteEntry
{
    const char* material;
    // True places and sizes the sprite in fractions of the screen, false in pixels.
    bool relative;
};

// Indexed by sprite number: stepEffect puts sprites 0 to 2 on the banner screen, 3 on the ad
// screen and 4 on the extra ad screen. The last two share one material and therefore one alpha.
const SpriteEntry spriteTable[ScreenEffects::spriteCount] = {
    {"DLogo", false}, {"TechLogo", false}, {"PartnerLogo", false}, {"ParticleTextured", true}, {"ParticleTextured", true},
};

// Colours of the materials this class needs, used when the material colour manager has not
// built one: the effect then still works, with a plain picture.
struct FallbackEntry
{
    const char* material;
    Ogre::ColourValue colour;
};

// Each material named in the screen and sprite tables has a row here. A new table material needs
// one as well, or ensureMaterial has nothing to build for it.
const FallbackEntry fallbackMaterials[] = {
    {"Curtain", Ogre::ColourValue(0, 0, 0, 1)},     {"WhiteScreen", Ogre::ColourValue(1, 1, 1, 1)},
    {"FlashScreen", Ogre::ColourValue(1, 1, 1, 1)}, {"BlackScreen", Ogre::ColourValue(0, 0, 0, 1)},
    {"DLogo", Ogre::ColourValue(0.9f, 0.6f, 0.1f, 1)}, {"TechLogo", Ogre::ColourValue(0.2f, 0.6f, 0.9f, 1)},
    {"PartnerLogo", Ogre::ColourValue(0.3f, 0.8f, 0.3f, 1)}, {"ParticleTextured", Ogre::ColourValue(1, 1, 1, 1)},
};

// Lookup, creation and assignment use this same group, so a fallback built here is found by later
// lookups.
const char* const materialGroup = "General";

Ogre::MaterialPtr findMaterial(const std::string& name)
{
    return Ogre::MaterialManager::getSingleton().getByName(name, materialGroup);
}

// A 16 x 16 one-colour texture and a transparent-blended material showing it.
void createFallbackMaterial(const std::string& name, const Ogre::ColourValue& colour)
{
    const std::string textureName = name + "ScreenEffectTexture";
    // A texture that already has this name is reused, since Ogre refuses to create a second
    // resource with the same name in a group.
    Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().getByName(textureName, materialGroup);
    if (!texture)
    {
        texture = Ogre::TextureManager::getSingleton().createManual(textureName, materialGroup, Ogre::TEX_TYPE_2D,
                                                                    16, 16, 0, Ogre::PF_A8R8G8B8);
        Ogre::HardwarePixelBufferSharedPtr buffer = texture->getBuffer();
        // The locked box tells the real format and row pitch, which may differ from what was asked
        // for, so the texel size and the packing go by the box.
        const Ogre::PixelBox& box = buffer->lock(Ogre::Box(0, 0, 16, 16), Ogre::HardwareBuffer::HBL_DISCARD);
        const size_t texelBytes = Ogre::PixelUtil::getNumElemBytes(box.format);
        // The row pitch counts texels, not bytes, so it is added to x before the multiplication.
        // With a pitch of 16 and 4 bytes per texel, x = 2, y = 1 lands at byte (16 + 2) * 4 = 72.
        for (uint32_t y = 0; y < 16; ++y)
            for (uint32_t x = 0; x < 16; ++x)
                Ogre::PixelUtil::packColour(colour, box.format, box.data + (y * box.rowPitch + x) * texelBytes);
        buffer->unlock();
    }
    // A newly created Ogre material comes with one technique holding one pass, which is why index
    // 0 can be used below without a check.
    Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().create(name, materialGroup);
    Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
    pass->createTextureUnitState(textureName);
    // The effects work by changing alpha, which would not show without blending.
    pass->setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
    pass->setLightingEnabled(false);
}

// Does nothing for a material that exists or a name with no fallback row. An Ogre failure is
// logged and swallowed, so the constructor carries on and later code must still cope with a null
// material.
void ensureMaterial(const std::string& name)
{
    if (findMaterial(name))
        return;
    for (const FallbackEntry& entry : fallbackMaterials)
        if (name == entry.material)
        {
            logLine("ScreenEffects: material \"" + name + "\" is missing, a plain one takes its place", 1);
            try
            {
                createFallbackMaterial(name, entry.colour);
            }
            catch (const Ogre::Exception& error)
            {
                logLine("ScreenEffects: cannot build material \"" + name + "\": " + error.getDescription(), 1);
            }
            return;
        }
}

// Gives null when any link from material to texture unit is absent, so callers need only one
// check.
Ogre::TextureUnitState* firstTextureUnit(const Ogre::MaterialPtr& material)
{
    if (!material || material->getNumTechniques() == 0)
        return nullptr;
    // Ogre gives no best technique when it supports none of them; the first one then serves.
    Ogre::Technique* technique = material->getBestTechnique();
    if (!technique)
        technique = material->getTechnique(0);
    if (technique->getNumPasses() == 0)
        return nullptr;
    Ogre::Pass* pass = technique->getPass(0);
    return pass->getNumTextureUnitStates() > 0 ? pass->getTextureUnitState(0) : nullptr;
}

// e / d, with a non-positive length counting as already complete (no division by zero).
float ratio(float e, float d)
{
    return d > 0.0f ? e / d : 1.0f;
}

// The value allKinds is one past the last real kind, and doubles as the "every kind" filter in
// stopEffect and removeEffects.
bool validKind(int kind)
{
    return kind >= 0 && kind < ScreenEffects::allKinds;
}
}

ScreenEffects::ScreenEffects(int width, int height) : screenWidth(width), screenHeight(height)
{
    // Must come before the sprites and panels: createSprite reads its size from the material's
    // texture, and the panels are given these materials by name.
    for (const FallbackEntry& entry : fallbackMaterials)
        ensureMaterial(entry.material);

    // Here -1 means the sprite is on no overlay; addSprite and removeSprite rely on it to avoid a
    // wrong remove2D.
    spriteScreens.fill(-1);
    for (int i = 0; i < spriteCount; ++i)
        createSprite(i, spriteTable[i].material, 0.5f, 0.5f, spriteTable[i].relative);

    Ogre::OverlayManager& manager = Ogre::OverlayManager::getSingleton();
    for (int i = 0; i < screenCount; ++i)
    {
        const ScreenEntry& entry = screenTable[i];
        zOrders[i] = entry.zOrder;
        overlays[i] = manager.create(std::string(entry.name) + "_Overlay");
        overlays[i]->setZOrder(static_cast<Ogre::ushort>(entry.zOrder));
        Ogre::OverlayElement* panel = manager.createOverlayElement("Panel", std::string(entry.name) + "_Panel");
        panel->setMetricsMode(Ogre::GMM_RELATIVE);
        panel->setPosition(0, 0);
        panel->setDimensions(1, 1);
        panel->setMaterialName(entry.material, materialGroup);
        panels[i] = panel;
        overlays[i]->add2D(static_cast<Ogre::OverlayContainer*>(panel));
        overlays[i]->show();
        // The overlays are all shown here, so what is visible depends on the panels. Only the Fade
        // panel starts shown, and it stays until a fade in ends or reset hides it.
        if (entry.panelShown)
            panel->show();
        else
            panel->hide();
    }
    // Room for 40 records without reallocation, not a limit.
    records.reserve(40);
    flashAtPeak = false;
}

ScreenEffects::~ScreenEffects()
{
    // The elements can only be destroyed through the overlay manager, so nothing is done when Ogre
    // has already shut it down.
    if (!Ogre::OverlayManager::getSingletonPtr())
        return;
    Ogre::OverlayManager& manager = Ogre::OverlayManager::getSingleton();
    // Overlays go first: an overlay tells its root elements when it is destroyed.
    for (Ogre::Overlay*& overlay : overlays)
        if (overlay)
        {
            manager.destroy(overlay);
            overlay = nullptr;
        }
    for (Ogre::OverlayContainer*& sprite : sprites)
        if (sprite)
        {
            manager.destroyOverlayElement(sprite->getName());
            sprite = nullptr;
        }
    for (Ogre::OverlayElement*& panel : panels)
        if (panel)
        {
            manager.destroyOverlayElement(panel->getName());
            panel = nullptr;
        }
}

// Creates the sprite on the first call and resizes, places and dresses the same element on later
// ones, which is what lets rebuildSprites call it again. The position is a share of the free
// space: a 256 x 128 picture on a 1024 x 768 screen at 0.5, 0.5 goes to (1024 - 256) * 0.5 = 384
// and (768 - 128) * 0.5 = 320.
void ScreenEffects::createSprite(int index, const std::string& materialName, float horizontal, float vertical,
                                 bool relative)
{
    horizontal = std::clamp(horizontal, 0.0f, 1.0f);
    vertical = std::clamp(vertical, 0.0f, 1.0f);
    if (!sprites[index])
        sprites[index] = static_cast<Ogre::OverlayContainer*>(
            Ogre::OverlayManager::getSingleton().createOverlayElement("Panel", "Sprite_" + toString(index)));
    Ogre::OverlayContainer* sprite = sprites[index];
    sprite->setMetricsMode(relative ? Ogre::GMM_RELATIVE : Ogre::GMM_PIXELS);

    // The size stays 0 x 0, and the sprite invisible, when the material has no texture unit or its
    // picture cannot be read.
    float width = 0.0f;
    float height = 0.0f;
    if (Ogre::TextureUnitState* unit = firstTextureUnit(findMaterial(materialName)))
    {
        try
        {
            const std::pair<size_t, size_t> size = unit->getTextureDimensions(0);
            width = static_cast<float>(size.first);
            height = static_cast<float>(size.second);
        }
        catch (const Ogre::Exception& error)
        {
            logLine("ScreenEffects: no picture size for sprite material \"" + materialName +
                        "\": " + error.getDescription(), 1);
        }
    }
    sprite->setDimensions(width, height);
    const float areaWidth = relative ? 1.0f : static_cast<float>(screenWidth);
    const float areaHeight = relative ? 1.0f : static_cast<float>(screenHeight);
    sprite->setPosition((areaWidth - width) * horizontal, (areaHeight - height) * vertical);
    if (findMaterial(materialName))
        sprite->setMaterialName(materialName, materialGroup);
}

void ScreenEffects::rebuildSprites(int width, int height)
{
    screenWidth = width;
    screenHeight = height;
    // Only the three logos are measured in pixels and depend on the screen size. They also get
    // their table materials back, replacing any set by setSpriteMaterial.
    for (int i = 0; i < 3; ++i)
        createSprite(i, spriteTable[i].material, 0.5f, 0.5f, false);
}

void ScreenEffects::startEffect(float duration, int kind, bool gameTime)
{
    EffectRecord record;
    record.waitsForKind = 1;
    record.kind = kind;
    record.duration = duration;
    const GameClock* clock = Singleton<GameClock>::instance;
    // The clock is chosen when the record is queued, not when it starts: game time is used only if
    // asked for and timeScale is not 0 at this moment, real time otherwise.
    record.gameTime = gameTime && clock && clock->timeScale != 0.0f;
    records.push_back(record);
}

// Differs from startEffect only in waitsForKind: this record waits until it is first in the list,
// whatever the kinds before it, so effects queued this way play one after another.
void ScreenEffects::queueEffect(int kind, float duration, bool gameTime)
{
    EffectRecord record;
    record.waitsForKind = 0;
    record.kind = kind;
    record.duration = duration;
    const GameClock* clock = Singleton<GameClock>::instance;
    record.gameTime = gameTime && clock && clock->timeScale != 0.0f;
    records.push_back(record);
}

// Only marks the records; the next finishStopped, run by update or clearAll, ends them. The count
// includes records still waiting to start.
int ScreenEffects::stopEffect(int kind)
{
    int count = 0;
    for (EffectRecord& record : records)
        if (kind == allKinds || record.kind == kind)
        {
            record.stop = 1;
            ++count;
        }
    return count;
}

void ScreenEffects::finishStopped()
{
    for (EffectRecord& record : records)
    {
        if (!record.stop || record.state == finishedState)
            continue;
        // A record that never started has shown nothing, so it ends without a step and leaves the
        // screens alone.
        if (record.state == 0)
        {
            record.state = finishedState;
            continue;
        }
        // Puts the time past the end so that each state runs to its last picture. A flash with
        // duration 2 gets elapsed 3: state 5 reaches alpha 1 and goes to 6, where 1 - 2.5 / 1.5 is
        // cut to 0 and the panel is hidden.
        record.elapsed = record.duration + 1.0f;
        // The longest chain, states 14 to 17, takes four steps; the bound makes sure the loop
        // ends, and the line after it finishes the record in any case.
        for (int step = 0; step < 27 && record.state != finishedState; ++step)
            stepEffect(record);
        record.state = finishedState;
    }
}

// Drops records as they are, without their closing steps, so a running effect would leave its
// screen in mid-picture. That is why clearAll stops and finishes each kind first.
void ScreenEffects::removeEffects(int kind)
{
    records.erase(std::remove_if(records.begin(), records.end(),
                                 [kind](const EffectRecord& record) { return kind == allKinds || record.kind == kind; }),
                  records.end());
}

// Counts records that still wait to start as well as those in progress.
int ScreenEffects::countRunning(int kind) const
{
    return static_cast<int>(std::count_if(records.begin(), records.end(), [kind](const EffectRecord& record) {
        return record.kind == kind && record.state != finishedState;
    }));
}

void ScreenEffects::clearAll()
{
    // Effects are brought to their end in order of kind, not in the order they were queued.
    for (int kind = 0; kind < allKinds; ++kind)
    {
        stopEffect(kind);
        finishStopped();
        removeEffects(kind);
    }
    flashAtPeak = false;
}

// Beyond ending the effects, it hides all panels, sprites and overlays and restores full alpha. An
// overlay stays hidden until showScreen shows it again together with its panel.
void ScreenEffects::reset()
{
    clearAll();
    for (Ogre::OverlayContainer* sprite : sprites)
    {
        setElementAlpha(sprite, 1.0f);
        sprite->hide();
    }
    for (Ogre::OverlayElement* panel : panels)
    {
        setElementAlpha(panel, 1.0f);
        panel->hide();
    }
    for (Ogre::Overlay* overlay : overlays)
        overlay->hide();
    // The same sprite and screen pairs as in stepEffect; removeSprite ignores a sprite that is not
    // on the screen named.
    for (int i = 0; i < 3; ++i)
        removeSprite(i, BannerScreen);
    removeSprite(3, AdScreen);
    removeSprite(4, ExtraAdScreen);
}

// A record queued by startEffect waits only for its own kind: it starts when no record of its
// kind runs and no earlier record of its kind still waits. (Waiting until it is the only record
// of its kind left would let two waiting records of one kind wait for each other for ever.)
// A record queued by queueEffect starts only at the head of the queue.
bool ScreenEffects::mayStart(size_t index) const
{
    const EffectRecord& record = records[index];
    if (!record.waitsForKind)
        return index == 0;
    for (size_t i = 0; i < records.size(); ++i)
    {
        if (i == index || records[i].kind != record.kind)
            continue;
        const int state = records[i].state;
        if (state != 0 && state != finishedState)
            return false;
        // With two waiting records of one kind at 0 and 1, the first is not held back by the
        // second, as 1 is not below 0, while the second waits until the first has finished.
        if (state == 0 && i < index)
            return false;
    }
    return true;
}

uint32_t ScreenEffects::clockMs(bool gameTime) const
{
    const GameClock* clock = Singleton<GameClock>::instance;
    // Without a clock the time stands at 0, so an effect with a positive duration makes no
    // progress until it is stopped.
    if (!clock)
        return 0;
    return gameTime ? clock->gameMs : clock->realMs;
}

void ScreenEffects::update()
{
    // Done first, so that a stopped effect neither plays another frame nor holds back a waiting
    // one in this pass.
    finishStopped();
    bool anyFinished = false;
    for (size_t i = 0; i < records.size(); ++i)
    {
        EffectRecord& record = records[i];
        if (record.state == 0)
        {
            // A started record gets its first step in the next update. One from startEffect can
            // start in the same pass in which an earlier one of its kind finishes, but one from
            // queueEffect must wait for the erase below to bring it to index 0.
            if (mayStart(i))
                startRecord(record);
        }
        else if (record.state != finishedState)
        {
            // Measured afresh from the start time in milliseconds, so the frame rate does not
            // matter: 1500 ms gives 1.5 seconds.
            record.elapsed = static_cast<float>(clockMs(record.gameTime != 0) - record.startTime) * 0.001f;
            stepEffect(record);
        }
        anyFinished = anyFinished || record.state == finishedState;
    }
    // Erased only after the loop, because the loop and mayStart work with indices into the list.
    if (anyFinished)
        records.erase(std::remove_if(records.begin(), records.end(),
                                     [](const EffectRecord& record) { return record.state == finishedState; }),
                      records.end());
}

void ScreenEffects::startRecord(EffectRecord& record)
{
    record.startTime = clockMs(record.gameTime != 0);
    record.elapsed = 0.0f;
    // Indexed by kind. The missing numbers (6, 15 to 17, 19, 21, 23, 25) are follow-up states that
    // stepEffect reaches by itself: kind 12 starts in 14 and runs through to 17.
    static const int firstStates[allKinds] = {1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 18, 20, 22, 24};
    switch (record.kind)
    {
    case FadeIn:
    case FadeToBlack:
        showScreen(FadeScreen, true);
        break;
    case WhiteFlash:
    case FadingFlash:
        showScreen(FlashScreen, true);
        break;
    case PicturePulse:
        showScreen(AdScreen, true);
        break;
    default:
        break;
    }
    // A kind outside 0..16 has nothing to run: it finishes at once.
    record.state = validKind(record.kind) ? firstStates[record.kind] : finishedState;
}

// Does one step for the record's state. Alpha is computed from elapsed time, not added up, so
// skipped frames do no harm; a change of state takes effect at the next call.
void ScreenEffects::stepEffect(EffectRecord& record)
{
    const float d = record.duration;
    const float e = record.elapsed;
    Ogre::OverlayElement* flashPanel = panels[FlashScreen];
    switch (record.state)
    {
    // Nothing is seen until the duration has passed; then state 1 shows the curtain and state 2
    // hides it.
    case 1:
    case 2:
        if (e >= d)
        {
            showScreen(CurtainScreen, record.state == 1);
            record.state = finishedState;
        }
        break;
    case 3:
    {
        // Falls from 1 to 0: with duration 2, alpha is 0.75 after 0.5 seconds.
        const float a = std::max(0.0f, 1.0f - ratio(e, d));
        setElementAlpha(panels[FadeScreen], a);
        if (a <= 0.0f)
        {
            showScreen(FadeScreen, false);
            record.state = finishedState;
        }
        break;
    }
    case 4:
    {
        const float a = std::min(1.0f, ratio(e, d));
        setElementAlpha(panels[FadeScreen], a);
        // The panel is left shown at full alpha, so the picture stays covered after the record is
        // gone.
        if (a >= 1.0f)
            record.state = finishedState;
        break;
    }
    case 5:
    {
        // The flash rises during the first quarter and falls over the other three. With duration 2
        // it peaks at 0.5 seconds, and at 1.25 seconds state 6 gives 1 - 0.75 / 1.5 = 0.5.
        const float a = std::min(1.0f, ratio(e, 0.25f * d));
        setElementAlpha(flashPanel, a);
        if (a >= 1.0f)
        {
            flashAtPeak = true;
            record.state = 6;
        }
        break;
    }
    case 6:
    {
        const float a = std::max(0.0f, 1.0f - ratio(e - 0.25f * d, 0.75f * d));
        setElementAlpha(flashPanel, a);
        if (a <= 0.0f)
        {
            showScreen(FlashScreen, false);
            flashAtPeak = false;
            record.state = finishedState;
        }
        break;
    }
    case 7:
    {
        const float a = std::clamp(1.0f - ratio(e, d), 0.0f, 1.0f);
        setElementAlpha(flashPanel, a);
        if (a <= 0.0f)
        {
            showScreen(FlashScreen, false);
            flashAtPeak = false;
            record.state = finishedState;
        }
        else
            flashAtPeak = a == 1.0f;
        // This flash begins at its peak, so the flag holds only while no time has passed and drops
        // as soon as alpha does.
        break;
    }
    case 8:
    case 10:
    case 12:
        if (e >= d)
        {
            // States 8, 10 and 12 give sprites 0, 1 and 2; the hiding states 9, 11 and 13 map the
            // same way, so these numbers must keep their spacing.
            showSpriteOn((record.state - 8) / 2, BannerScreen);
            record.state = finishedState;
        }
        break;
    case 9:
    case 11:
    case 13:
        if (e >= d)
        {
            hideSpriteFrom((record.state - 9) / 2, BannerScreen);
            record.state = finishedState;
        }
        break;
    case 14:
    case 18:
    case 22:
    {
        const int screen = record.state == 22 ? ExtraAdScreen : AdScreen;
        const int sprite = record.state == 22 ? 4 : 3;
        // Set-up step for a picture: the sprite must be on the overlay to be drawn, and alpha goes
        // to 0 before the sprite is shown so that it does not pop up at an older value. The next
        // state does the fading.
        addSprite(sprite, screen);
        setElementAlpha(panels[screen], 0.0f);
        setElementAlpha(sprites[sprite], 0.0f);
        showScreen(screen, true);
        sprites[sprite]->show();
        record.state += 1;
        break;
    }
    case 15:
    {
        const float a = std::min(1.0f, ratio(e, 0.25f * d));
        setElementAlpha(panels[AdScreen], a);
        setElementAlpha(sprites[3], a);
        // Alpha reaches 1 at a quarter of the duration and holds until 0.8 of it, then state 16
        // fades out. With duration 10 that is full at 2.5, falling from 8, and 1 - 1 / 2 = 0.5 at
        // 9 seconds.
        if (e >= 0.8f * d)
            record.state = 16;
        break;
    }
    case 16:
    {
        const float a = std::max(0.0f, 1.0f - ratio(e - 0.8f * d, 0.2f * d));
        setElementAlpha(panels[AdScreen], a);
        setElementAlpha(sprites[3], a);
        if (a <= 0.0f)
        {
            showScreen(AdScreen, false);
            record.state = 17;
        }
        break;
    }
    case 17:
    case 21:
    case 25:
    {
        const int screen = record.state == 25 ? ExtraAdScreen : AdScreen;
        // Taking the sprite off the overlay makes the next set-up step attach it anew.
        hideSpriteFrom(record.state == 25 ? 4 : 3, screen);
        record.state = finishedState;
        break;
    }
    case 19:
    case 23:
    {
        const int screen = record.state == 23 ? ExtraAdScreen : AdScreen;
        const float a = std::min(1.0f, ratio(e, d));
        setElementAlpha(panels[screen], a);
        setElementAlpha(sprites[record.state == 23 ? 4 : 3], a);
        // Screen and sprite stay shown and attached; states 20 and 24 later fade them out, and 21
        // and 25 take them down.
        if (a >= 1.0f)
            record.state = finishedState;
        break;
    }
    case 20:
    case 24:
    {
        const int screen = record.state == 24 ? ExtraAdScreen : AdScreen;
        const float a = std::max(0.0f, 1.0f - ratio(e, d));
        setElementAlpha(panels[screen], a);
        setElementAlpha(sprites[record.state == 24 ? 4 : 3], a);
        if (a <= 0.0f)
            record.state += 1;
        break;
    }
    default:
        break;
    }
}

// Overlay and panel are switched together, since Ogre draws a panel only when both are visible.
void ScreenEffects::showScreen(int screen, bool shown)
{
    if (shown)
    {
        overlays[screen]->show();
        panels[screen]->show();
    }
    else
    {
        overlays[screen]->hide();
        panels[screen]->hide();
    }
}

void ScreenEffects::showSpriteOn(int sprite, int screen)
{
    addSprite(sprite, screen);
    showScreen(screen, true);
    sprites[sprite]->show();
}

void ScreenEffects::hideSpriteFrom(int sprite, int screen)
{
    sprites[sprite]->hide();
    showScreen(screen, false);
    removeSprite(sprite, screen);
}

void ScreenEffects::addSprite(int sprite, int screen)
{
    // Adding an element to the same overlay twice must not happen, and a sprite sits on one
    // overlay at a time, so it leaves the old one first.
    if (spriteScreens[sprite] == screen)
        return;
    if (spriteScreens[sprite] >= 0)
        overlays[spriteScreens[sprite]]->remove2D(sprites[sprite]);
    overlays[screen]->add2D(sprites[sprite]);
    spriteScreens[sprite] = screen;
}

void ScreenEffects::removeSprite(int sprite, int screen)
{
    if (spriteScreens[sprite] != screen)
        return;
    overlays[screen]->remove2D(sprites[sprite]);
    spriteScreens[sprite] = -1;
}

// Sets the flash by hand, hiding the screen at 0. A running flash effect overwrites the value at
// its next step.
void ScreenEffects::setFlashAlpha(float alpha)
{
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    setElementAlpha(panels[FlashScreen], alpha);
    showScreen(FlashScreen, alpha != 0.0f);
}

void ScreenEffects::setPanelMaterial(int screen, const std::string& materialName)
{
    if (screen < 0 || screen >= screenCount || !findMaterial(materialName))
    {
        logLine("ScreenEffects: no panel " + toString(screen) + " or material \"" + materialName + "\"", 1);
        return;
    }
    // An effect may have left this material faded, so it is made opaque first; other elements
    // using it become opaque too.
    setMaterialAlpha(materialName, 1.0f);
    panels[screen]->setMaterialName(materialName, materialGroup);
}

void ScreenEffects::setSpriteMaterial(int sprite, const std::string& materialName)
{
    if (sprite < 0 || sprite >= spriteCount || !findMaterial(materialName))
    {
        logLine("ScreenEffects: no sprite " + toString(sprite) + " or material \"" + materialName + "\"", 1);
        return;
    }
    setMaterialAlpha(materialName, 1.0f);
    sprites[sprite]->setMaterialName(materialName, materialGroup);
}

// Takes fractions of the panel: on a panel at 0, 0 sized 1 x 1, left 0.25 and width 0.5 give
// position 0.25 and width 0.5. The results are in the panel's relative units, which sprites 3 and
// 4 also use.
void ScreenEffects::placeSprite(int sprite, int screen, float left, float top, float width, float height)
{
    if (sprite < 0 || sprite >= spriteCount || screen < 0 || screen >= screenCount)
        return;
    const Ogre::OverlayElement* panel = panels[screen];
    const float panelLeft = panel->getLeft();
    const float panelTop = panel->getTop();
    const float panelWidth = panel->getWidth();
    const float panelHeight = panel->getHeight();
    sprites[sprite]->setPosition(panelLeft + panelWidth * left, panelTop + panelHeight * top);
    sprites[sprite]->setDimensions(panelWidth * width, panelHeight * height);
}

// Null for a number out of range. The element still belongs to this class, whose destructor
// destroys it, so callers must not keep or destroy it.
Ogre::OverlayElement* ScreenEffects::getPanel(int screen) const
{
    return screen >= 0 && screen < screenCount ? panels[screen] : nullptr;
}

Ogre::Overlay* ScreenEffects::getOverlay(int screen) const
{
    return screen >= 0 && screen < screenCount ? overlays[screen] : nullptr;
}

Ogre::OverlayElement* ScreenEffects::getSprite(int sprite) const
{
    return sprite >= 0 && sprite < spriteCount ? sprites[sprite] : nullptr;
}

// The alpha belongs to the material: its first texture unit modulates the texture's alpha by a
// manual value.
void ScreenEffects::setElementAlpha(Ogre::OverlayElement* element, float alpha)
{
    if (!element)
        return;
    // Changes the look of every element with this material, not just the one passed in.
    if (Ogre::TextureUnitState* unit = firstTextureUnit(element->getMaterial()))
        unit->setAlphaOperation(Ogre::LBX_MODULATE, Ogre::LBS_MANUAL, Ogre::LBS_TEXTURE, alpha);
}

float ScreenEffects::getElementAlpha(const Ogre::OverlayElement* element)
{
    if (!element)
        return 1.0f;
    const Ogre::TextureUnitState* unit = firstTextureUnit(element->getMaterial());
    if (!unit)
        return 1.0f;
    const Ogre::LayerBlendModeEx& mode = unit->getAlphaBlendMode();
    // Only a manual first source, as setElementAlpha sets it, carries an alpha of ours; any other
    // blend counts as opaque.
    return mode.source1 == Ogre::LBS_MANUAL ? mode.alphaArg1 : 1.0f;
}

void ScreenEffects::setMaterialAlpha(const std::string& materialName, float alpha)
{
    Ogre::MaterialPtr material = findMaterial(materialName);
    if (material && material->getNumTechniques() > 0)
    {
        Ogre::Technique* technique = material->getTechnique(0);
        if (technique->getNumPasses() > 0 && technique->getPass(0)->getNumTextureUnitStates() > 0)
            technique->getPass(0)->getTextureUnitState(0)->setAlphaOperation(Ogre::LBX_MODULATE, Ogre::LBS_MANUAL,
                                                                            Ogre::LBS_TEXTURE, alpha);
    }
}

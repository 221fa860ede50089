#pragma once
// Timed full-screen effects of every screen and play state: curtains, fades from and to black,
// white flashes, logo banners and picture pulses. Owns six full-screen overlays and five sprite
// panels, and a queue of effect records that a small state machine steps once per render step.
// Logic thread only, except construction (render thread, during the graphics set-up).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Ogre
{
class Overlay;
class OverlayContainer;
class OverlayElement;
}

// One queued effect. State 0 waits, 1 to 25 run, 26 is finished and removed at the end of the
// update that reached it.
struct EffectRecord
{
    uint8_t stop = 0;
    uint8_t waitsForKind = 0; // queued by startEffect: waits only for its own kind
    int32_t state = 0;
    int32_t kind = 0;
    uint32_t startTime = 0; // clock milliseconds (game or real, see gameTime)
    float duration = 0.0f;  // seconds
    float elapsed = 0.0f;   // seconds since the start
    uint8_t gameTime = 0;
};

class ScreenEffects
{
public:
    // Effect kinds; allKinds stands for every kind in stopEffect and removeEffects.
    enum Kind
    {
        ShowCurtain = 0,
        HideCurtain = 1,
        FadeIn = 2,
        FadeToBlack = 3,
        WhiteFlash = 4,
        FadingFlash = 5,
        ShowLogo0 = 6,
        HideLogo0 = 7,
        ShowLogo1 = 8,
        HideLogo1 = 9,
        ShowLogo2 = 10,
        HideLogo2 = 11,
        PicturePulse = 12,
        PictureIn = 13,
        PictureOut = 14,
        ExtraPictureIn = 15,
        ExtraPictureOut = 16,
        allKinds = 17
    };
    // Screen overlays, each with one full-screen panel.
    enum Screen
    {
        CurtainScreen = 0,
        BannerScreen = 1,
        FlashScreen = 2,
        FadeScreen = 3,
        AdScreen = 4,
        ExtraAdScreen = 5,
        screenCount = 6
    };
    static constexpr int spriteCount = 5;
    static constexpr int finishedState = 26;

    ScreenEffects(int width, int height);
    ~ScreenEffects();
    ScreenEffects(const ScreenEffects&) = delete;
    ScreenEffects& operator=(const ScreenEffects&) = delete;

    // New window size: the logo sprites are measured and centred again.
    void rebuildSprites(int width, int height);

    // Appends a record that waits only for records of its own kind. The game-time flag is kept
    // only while the clock's time scale is not 0.
    void startEffect(float duration, int kind, bool gameTime);
    // Appends a record that starts once everything queued before it is gone; on real time, or
    // with gameTime on game time while the clock's time scale is not 0.
    void queueEffect(int kind, float duration, bool gameTime = false);
    // Marks every record of the kind (or allKinds) to be completed; returns how many.
    int stopEffect(int kind);
    // Completes every marked record as if its time had run out.
    void finishStopped();
    void removeEffects(int kind);
    int countRunning(int kind) const;
    bool isEmpty() const { return records.empty(); }
    bool isFlashAtPeak() const { return flashAtPeak; }
    void clearAll();
    // clearAll, then every overlay, panel and sprite hidden at full alpha, sprites taken off.
    void reset();
    // Once per render step.
    void update();

    void setFlashAlpha(float alpha);
    void setPanelMaterial(int screen, const std::string& materialName);
    void setSpriteMaterial(int sprite, const std::string& materialName);
    // Places a sprite inside the rectangle of a screen's panel, by fractions of that rectangle.
    void placeSprite(int sprite, int screen, float left, float top, float width, float height);

    Ogre::OverlayElement* getPanel(int screen) const;
    Ogre::Overlay* getOverlay(int screen) const;
    Ogre::OverlayElement* getSprite(int sprite) const;
    const std::vector<EffectRecord>& getRecords() const { return records; }
    int getScreenWidth() const { return screenWidth; }
    int getScreenHeight() const { return screenHeight; }

    // The alpha an element's material currently applies (1 when it has no texture unit).
    static float getElementAlpha(const Ogre::OverlayElement* element);

private:
    void createSprite(int index, const std::string& materialName, float horizontal, float vertical, bool relative);
    bool mayStart(size_t index) const;
    void startRecord(EffectRecord& record);
    void stepEffect(EffectRecord& record);
    uint32_t clockMs(bool gameTime) const;

    void showScreen(int screen, bool shown);
    void showSpriteOn(int sprite, int screen);
    void hideSpriteFrom(int sprite, int screen);
    void addSprite(int sprite, int screen);
    void removeSprite(int sprite, int screen);
    static void setElementAlpha(Ogre::OverlayElement* element, float alpha);
    static void setMaterialAlpha(const std::string& materialName, float alpha);

    bool flashAtPeak = false;
    int screenWidth;
    int screenHeight;
    std::vector<EffectRecord> records;
    std::array<int, screenCount> zOrders{};
    std::array<Ogre::Overlay*, screenCount> overlays{};
    std::array<Ogre::OverlayElement*, screenCount> panels{};
    std::array<Ogre::OverlayContainer*, spriteCount> sprites{};
    // The screen whose overlay holds each sprite, -1 for none (a sprite is added once only).
    std::array<int, spriteCount> spriteScreens{};
};

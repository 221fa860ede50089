#pragma once
// The pause menu: a vertical list of entries, one selected, that opens over the paused game and
// closes when play resumes. Up and down move the selection (wrapping), accept confirms the
// selected entry for exactly the input step that confirmed it. Until the 3D menu of the HUD
// stands, the entries show as overlay text in the middle of the screen, the selected one marked
// and the whole list fading with the opening and closing.

#include <OgreColourValue.h>
#include <OgreUTFString.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Ogre
{
class Overlay;
class OverlayContainer;
class TextAreaOverlayElement;
}

class MenuSelector
{
public:
    // Modes: 0 closed, 1 opening, 2 active, 3 to 5 a question opening, shown, closing, 6 closing.
    enum Mode
    {
        Closed = 0,
        Opening = 1,
        Active = 2,
        QuestionOpening = 3,
        Question = 4,
        QuestionClosing = 5,
        Closing = 6
    };
    static constexpr float openSeconds = 0.5f;
    static constexpr float closeSeconds = 0.5f;
    // General input actions the menu reads.
    static constexpr int previousAction = 2;
    static constexpr int nextAction = 3;
    static constexpr int acceptAction = 10;
    static constexpr int acceptSound = 70;
    static constexpr int moveSound = 71;

    // The overlay is made only where OGRE's overlay system runs (not in a headless run); the
    // texts use the font of that name, or another loaded game font when it is not there.
    MenuSelector(const std::vector<Ogre::UTFString>& labels, const Ogre::ColourValue& colour, float characterHeight,
                 const std::string& fontName = "Latin");
    ~MenuSelector();
    MenuSelector(const MenuSelector&) = delete;
    MenuSelector& operator=(const MenuSelector&) = delete;

    // Opens from the closed mode (entry 0 selected); in another mode the request waits until
    // the menu can serve it.
    void open();
    // Closes from the active mode; in another mode the request waits.
    void close();
    // Closed at once, entry 0, no request pending, nothing confirmed.
    void reset();
    // On render steps: the opening and closing on the real clock (the game clock stands still
    // while paused) and the pending requests.
    void update();
    // Reads the menu actions (active mode only): previous, next, accept.
    void handleInput();
    // The moves the input makes, for callers without input devices.
    void moveSelection(int step);
    void accept();

    void setSelectedIndex(int index);
    void setColour(const Ogre::ColourValue& value);

    int getMode() const { return mode; }
    int getSelectedIndex() const { return selectedIndex; }
    // True for the input step in which the selected entry was accepted.
    bool isConfirmed() const { return confirmed; }
    // 0 for none, 1 open, 2 close.
    int getPendingRequest() const { return pendingRequest; }
    const std::vector<Ogre::UTFString>& getLabels() const { return labels; }
    // How visible the entries are now, 0 to 1.
    float getAlpha() const { return alpha; }
    const Ogre::ColourValue& getColour() const { return colour; }
    Ogre::Overlay* getOverlay() const { return overlay; }
    // The text an entry shows now ("> LABEL <" when selected).
    Ogre::UTFString entryText(int index) const;

private:
    void enterMode(int value);
    float progress(float seconds) const;
    void servePendingRequest();
    void createOverlay(float characterHeight, const std::string& fontName);
    void destroyOverlay();
    void refreshOverlay();

    std::vector<Ogre::UTFString> labels;
    Ogre::ColourValue colour;
    int mode = Closed;
    int selectedIndex = 0;
    int pendingRequest = 0;
    bool confirmed = false;
    float alpha = 0.0f;
    uint32_t modeStartMs = 0;

    Ogre::Overlay* overlay = nullptr;            // owned through OGRE's overlay manager
    Ogre::OverlayContainer* panel = nullptr;
    std::vector<Ogre::TextAreaOverlayElement*> texts;
};

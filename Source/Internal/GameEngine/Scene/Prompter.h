#pragma once
// Shows texts in the 3D scene the way a terminal would: a text fades in, is typed one character
// per step with an optional blinking "_" cursor and typing clicks, stays for its display time
// and fades out; further texts wait in a queue. Hangs on the scene node of its owner and draws
// through one text pair (facing the camera, on top) or two (front and mirrored back, so the text
// reads from both sides). Logic thread only; texts reach OGRE through their rebuild flags.

#include <OgreColourValue.h>
#include <OgreUTFString.h>
#include <OgreVector.h>

#include <cstdint>
#include <string>
#include <vector>

class ModelObject;
class TextPair;

class Prompter
{
public:
    enum State
    {
        Idle = 0,
        FadingIn = 1,
        Typing = 2,
        Shown = 3,
        FadingOut = 4
    };

    struct QueuedText
    {
        Ogre::UTFString text;
        float secondsPerCharacter;
        float displayTime;
        bool replace;
    };

    Prompter(const std::string& fontName, const std::string& schemeName, ModelObject* owner,
             const Ogre::Vector3& offset, float characterHeight, const Ogre::ColourValue& colour,
             const Ogre::ColourValue& rimColour, bool single, bool cursor);
    virtual ~Prompter();
    Prompter(const Prompter&) = delete;
    Prompter& operator=(const Prompter&) = delete;

    // One step on render steps while there is something to show.
    virtual void update();

    // secondsPerCharacter 0 shows the text at once; displayTime 0 none, negative until replaced.
    void setText(float secondsPerCharacter, float displayTime, const Ogre::UTFString& text, bool replace,
                 float fadeTime);
    void queueText(float secondsPerCharacter, float displayTime, const Ogre::UTFString& text, bool replace);
    void clear();
    void fadeOut();
    // Drops the texts waiting in the queue; the text on show stays.
    void clearQueue() { queue.clear(); }
    // Idle, nothing waiting to be typed and nothing queued.
    bool isIdle() const { return state == Idle && pendingText.empty() && queue.empty(); }
    // Empties the current text and drops the cursor the constructor gave, its mark as well: a
    // prompter typed in step with another one over it (a menu's second and third captions)
    // leaves the one cursor to that one, instead of showing its own inside the other's words.
    void clearText();
    void setColour(const Ogre::ColourValue& newColour, bool remember);
    void blendColour(float t, const Ogre::ColourValue& target);
    void setAlpha(float alpha);
    void setCharacterHeight(float height);
    void setTextOffset(const Ogre::Vector3& offset);
    void setScaledOffset(const Ogre::Vector3& scale);
    void setQueryFlags(uint32_t flags);
    // Every text drawn over everything (true) or depth-tested (false).
    void setDrawOnTop(bool on);
    // The render layer (0 to 13) of every text; rim copies one priority lower.
    void applyRenderLayer(int layer, int priority);
    // The same with a render-queue group of OGRE's own numbering.
    void applyRenderQueueGroup(int group, int priority);

    void step();
    void finishTyping();

    TextPair* getFront() const { return front; }
    TextPair* getBack() const { return back; }
    int getState() const { return state; }
    bool isSingle() const { return single; }
    bool hasCursor() const { return cursor; }
    float getCharacterHeight() const { return characterHeight; }
    const Ogre::Vector3& getBaseOffset() const { return baseOffset; }
    const std::string& getSchemeName() const { return schemeName; }
    const Ogre::UTFString& getPendingText() const { return pendingText; }
    const Ogre::UTFString& getShownText() const { return shownText; }
    const std::vector<QueuedText>& getQueue() const { return queue; }

    int lineWidth = 0;
    bool useRealTime = true;
    bool typingSound = false;
    // With a cursor: false takes the cursor away as soon as the text stands typed (a heading
    // that names what is selected), instead of leaving it blinking after the last letter.
    bool cursorAfterTyping = true;

private:
    uint32_t now() const;
    // Seconds since the current state began over length, at most 1; a length of 0 or less
    // counts as complete.
    float stateFraction(float length) const;
    void enterState(int newState);
    // The text stands typed: it is shown from now, without the cursor unless that stays.
    void enterShownAfterTyping();
    void setCaptions(const Ogre::UTFString& caption);
    template <typename Function>
    void forEachPair(Function function);

    bool single;
    bool cursor;
    bool showAtOnce = false;
    Ogre::ColourValue colour;
    Ogre::UTFString blankCaption;
    std::string schemeName;
    Ogre::Vector3 baseOffset;
    float characterHeight;
    float appliedHeight;

public:
    std::vector<float> factors; // kept for the owners

private:
    int state = Idle;
    uint32_t stateTime = 0;
    uint32_t blinkTime = 0;
    unsigned clickCounter = 3;
    float secondsPerCharacter = 0.0f;
    float displayTime = 0.0f;
    float fadeTime = 0.0f;
    ModelObject* owner;
    TextPair* front = nullptr;
    TextPair* back = nullptr;
    Ogre::UTFString pendingText;
    std::vector<QueuedText> queue;
    Ogre::UTFString shownText;
};

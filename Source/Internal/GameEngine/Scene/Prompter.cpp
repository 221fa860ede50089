/*
 * Runs each text through a small state machine. setText() and queueText() only store what is to
 * come, in pendingText or the queue; update() calls step() on render steps, and step() moves the
 * characters from pendingText into the captions of the text pairs. The timed states measure from
 * stateTime, which enterState() stamps, so they have to be entered through it. The caption's last
 * character is kept as a cell for the cursor, a "_" or a blank, and typing inserts before it.
 */
#include "GameEngine/Scene/Prompter.h"

#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/MovableText.h"
#include "GameEngine/Scene/TextPair.h"

#include <OgreSceneNode.h>

#include <algorithm>

namespace
{
typedef Ogre::UTFString::utf32string Text32;

constexpr Ogre::UTFString::unicode_char carriageReturn = 0x0D;
constexpr Ogre::UTFString::unicode_char nextLine = 0x85;
constexpr Ogre::UTFString::unicode_char lineFeed = 0x0A;
constexpr Ogre::UTFString::unicode_char blank = ' ';
constexpr Ogre::UTFString::unicode_char cursorMark = '_';
constexpr int firstTypingSound = 18;
constexpr int typingSoundCount = 24;
constexpr float typingVolume = 0.6f;

bool isLineBreak(Ogre::UTFString::unicode_char c)
{
    return c == carriageReturn || c == nextLine || c == lineFeed;
}

Ogre::UTFString toText(const Text32& text)
{
    return Ogre::UTFString(std::wstring(text.begin(), text.end()));
}

void attachTexts(TextPair* pair, Ogre::SceneNode* node)
{
    if (!node)
        return;
    node->attachObject(pair->main);
    if (pair->second)
        node->attachObject(pair->second);
}

void detachTexts(TextPair* pair)
{
    for (MovableText* text : {pair->main, pair->second})
        if (text && text->getParentSceneNode())
            text->getParentSceneNode()->detachObject(text);
}
}

Prompter::Prompter(const std::string& fontName, const std::string& schemeName, ModelObject* ownerObject,
                   const Ogre::Vector3& offset, float height, const Ogre::ColourValue& textColour,
                   const Ogre::ColourValue& rimColour, bool isSingle, bool withCursor)
    : single(isSingle),
      cursor(withCursor),
      colour(textColour),
      blankCaption(withCursor ? "_" : " "),
      schemeName(schemeName),
      baseOffset(offset),
      characterHeight(height),
      appliedHeight(height),
      owner(ownerObject)
{
    Ogre::SceneNode* node = owner ? owner->getNode() : nullptr;
    auto buildPair = [&]() {
        TextPair* pair = new TextPair(blankCaption, fontName, schemeName, characterHeight, colour, rimColour);
        attachTexts(pair, node);
        pair->setOffset(baseOffset);
        if (baseOffset.y != 0.0f)
            pair->setTextAlignment(2, baseOffset.y > 0.0f ? 1 : 0);
        return pair;
    };
    front = buildPair();
    if (!single)
    {
        back = buildPair();
        // With two sides the texts have to stay fixed to the node and be depth-tested; facing the
        // camera and drawn on top, the front and the mirrored back would show over each other.
        forEachPair([](TextPair* pair) {
            pair->disableCameraFacing();
            for (MovableText* text : {pair->main, pair->second})
                if (text)
                    text->setDrawOnTop(false);
        });
        for (MovableText* text : {back->main, back->second})
            if (text)
                text->setMirrored(true);
    }
    factors = {1.0f, 0.5f, 1.0f, 1.0f, 0.5f};
    queue.reserve(40);
    // Has to follow the building of the pairs, since it writes captions and alpha through front
    // and back.
    clear();
}

Prompter::~Prompter()
{
    if (back)
    {
        detachTexts(back);
        delete back;
    }
    detachTexts(front);
    delete front;
}

template <typename Function>
void Prompter::forEachPair(Function function)
{
    function(front);
    if (back)
        function(back);
}

void Prompter::setDrawOnTop(bool on)
{
    forEachPair([on](TextPair* pair) {
        for (MovableText* text : {pair->main, pair->second})
            if (text)
                text->setDrawOnTop(on);
    });
}

void Prompter::applyRenderLayer(int layer, int priority)
{
    applyRenderQueueGroup(ModelObject::renderQueueGroupOfLayer(layer), priority);
}

void Prompter::applyRenderQueueGroup(int queueGroup, int priority)
{
    const auto group = static_cast<Ogre::uint8>(queueGroup);
    forEachPair([group, priority](TextPair* pair) {
        if (pair->main)
            pair->main->setRenderQueueGroupAndPriority(group, static_cast<Ogre::ushort>(priority));
        // OGRE draws lower priorities first within a group, so the rim lands under the main text.
        // The priority passed has to be at least 1: 0 would wrap round to 65535 for the rim.
        if (pair->second)
            pair->second->setRenderQueueGroupAndPriority(group, static_cast<Ogre::ushort>(priority - 1));
    });
}

uint32_t Prompter::now() const
{
    const GameClock* clock = Singleton<GameClock>::instance;
    if (!clock)
        return 0;
    return useRealTime ? clock->realMs : clock->gameMs;
}

float Prompter::stateFraction(float length) const
{
    if (length <= 0.0f)
        return 1.0f;
    // Milliseconds become seconds before the division: 250 ms into a length of 0.5 gives 0.25 /
    // 0.5 = 0.5. The unsigned difference stays right when the counter wraps.
    return std::min(1.0f, static_cast<float>(now() - stateTime) * 0.001f / length);
}

void Prompter::enterState(int newState)
{
    state = newState;
    stateTime = now();
}

void Prompter::enterShownAfterTyping()
{
    enterState(Shown);
    if (!cursor || cursorAfterTyping)
        return;
    Text32 caption = front->main->getCaption().asUTF32();
    if (!caption.empty() && caption.back() == cursorMark)
    {
        caption.back() = blank;
        setCaptions(toText(caption));
    }
}

void Prompter::setCaptions(const Ogre::UTFString& caption)
{
    forEachPair([&](TextPair* pair) { pair->setCaption(caption); });
}

void Prompter::update()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    if (!clock || !clock->renderStep)
        return;
    if (state != Idle || !pendingText.empty() || !queue.empty())
        step();
}

void Prompter::setText(float speed, float display, const Ogre::UTFString& text, bool replace, float fade)
{
    fadeTime = fade;
    displayTime = display;
    secondsPerCharacter = std::max(0.0f, speed);
    showAtOnce = false;
    clickCounter = 3;
    pendingText = Ogre::UTFString(" ") + text;

    if (replace)
    {
        if ((secondsPerCharacter != 0.0f && fadeTime != 0.0f) || cursor)
        {
            if (state != Idle && state != FadingOut)
                enterState(FadingOut); // the current text fades out first
        }
        else
        {
            // Only a flag is set here; the next step() calls finishTyping() before it looks at the
            // state, so no fade or typing is seen.
            showAtOnce = true;
            enterState(Shown);
        }
        shownText = text;
    }
    else
        shownText = shownText + text;

    if (lineWidth != 0)
    {
        const Text32& source = pendingText.asUTF32();
        Text32 wrapped;
        wrapped.reserve(source.size() + source.size() / static_cast<size_t>(std::max(1, lineWidth)) + 1);
        int count = 0;
        for (Ogre::UTFString::unicode_char c : source)
        {
            // A comma, full stop or line break at the limit stays on its line; the next other
            // character takes the break and is itself not counted. With lineWidth 3, " abcdef"
            // becomes " ab", a carriage return, then "cdef".
            if (count >= lineWidth && !isLineBreak(c) && c != '.')
            {
                if (c == ',')
                    ++count;
                else
                {
                    wrapped.push_back(carriageReturn);
                    count = 0;
                }
            }
            else
                ++count;
            wrapped.push_back(c);
        }
        pendingText = toText(wrapped);
    }
}

void Prompter::queueText(float speed, float display, const Ogre::UTFString& text, bool replace)
{
    if (state == Idle && pendingText.empty())
        setText(speed, display, text, replace, 0.5f);
    else
        queue.push_back(QueuedText{text, speed, display, replace});
}

void Prompter::clear()
{
    // Wrapping is switched off here as well, so an owner that wants it has to set lineWidth after
    // clear() and before setText().
    lineWidth = 0;
    showAtOnce = false;
    stateTime = blinkTime = now();
    clickCounter = 3;
    secondsPerCharacter = 0.0f;
    pendingText.clear();
    queue.clear();
    forEachPair([&](TextPair* pair) {
        pair->main->setDimmedColour(colour);
        pair->setCaption(blankCaption);
        pair->setAlpha(0.0f);
    });
    shownText = " ";
    state = Idle;
}

void Prompter::clearText()
{
    shownText.clear();
    cursor = false;
    blankCaption = " ";
    setCaptions(blankCaption);
}

void Prompter::fadeOut()
{
    // A fade already running is left alone, as entering the state again would restart its time.
    // Text still pending is kept and typed after the fade.
    if (state != Idle && state != FadingOut)
        enterState(FadingOut);
}

void Prompter::setColour(const Ogre::ColourValue& newColour, bool remember)
{
    forEachPair([&](TextPair* pair) {
        // The alpha is read first and put back last, so recolouring in the middle of a fade keeps
        // the fade where it is.
        const float alpha = pair->main->getColour().a;
        pair->main->setDimmedColour(newColour);
        pair->setAlpha(alpha);
    });
    if (remember)
        colour = newColour;
}

void Prompter::blendColour(float t, const Ogre::ColourValue& target)
{
    // Blends from the remembered colour, not the one on show, so repeated calls do not add up: red
    // 0.2 towards 1.0 at t = 0.5 is 0.6 each time.
    setColour(colour + (target - colour) * t, false);
}

void Prompter::setAlpha(float alpha)
{
    forEachPair([&](TextPair* pair) { pair->setAlpha(alpha); });
}

void Prompter::setCharacterHeight(float height)
{
    forEachPair([&](TextPair* pair) { pair->setCharacterHeight(height); });
}

void Prompter::setTextOffset(const Ogre::Vector3& offset)
{
    forEachPair([&](TextPair* pair) { pair->setOffset(offset); });
}

void Prompter::setScaledOffset(const Ogre::Vector3& scale)
{
    // Offset and height both start from the unscaled values, so calling this every step does not
    // compound; a height of 10 with scale.y 0.5 gives 5.
    const Ogre::Vector3 offset = baseOffset * scale;
    forEachPair([&](TextPair* pair) {
        pair->setOffset(offset);
        pair->setCharacterHeight(scale.y * appliedHeight);
    });
}

void Prompter::setQueryFlags(uint32_t flags)
{
    forEachPair([&](TextPair* pair) {
        for (MovableText* text : {pair->main, pair->second})
            if (text)
                text->setQueryFlags(flags);
    });
}

void Prompter::step()
{
    if (showAtOnce)
    {
        finishTyping();
        showAtOnce = false;
    }
    switch (state)
    {
    case Idle:
        if (!pendingText.empty())
        {
            if (characterHeight != appliedHeight)
            {
                setCharacterHeight(characterHeight);
                appliedHeight = characterHeight;
            }
            enterState(FadingIn);
        }
        else if (!queue.empty())
        {
            // Copied before the erase, which would leave a reference to front() dangling.
            const QueuedText next = queue.front();
            queue.erase(queue.begin());
            setText(next.secondsPerCharacter, next.displayTime, next.text, next.replace, 0.5f);
        }
        break;

    case FadingIn:
    {
        // With a cursor, the "_" fades in before typing starts; without one there is nothing to
        // fade, so the alpha is full at once. A text that continues another finds the alpha
        // already at 1 and goes straight to typing.
        const float x = cursor ? stateFraction(fadeTime) : 1.0f;
        if (front->main->getColour().a < 1.0f)
        {
            setAlpha(x);
            if (x < 1.0f)
                break;
        }
        enterState(Typing);
        break;
    }

    case Typing:
    {
        if (secondsPerCharacter == 0.0f)
        {
            clickCounter = 3;
            finishTyping();
            break;
        }
        if (stateFraction(secondsPerCharacter) < 1.0f || pendingText.empty())
            break;
        Text32 pending = pendingText.asUTF32();
        const Ogre::UTFString::unicode_char c = pending.front();
        Text32 caption = front->main->getCaption().asUTF32();
        auto insertAtCursor = [&caption](Ogre::UTFString::unicode_char ch) {
            // Inserts before the cursor cell: "AB_" and C become "ABC_".
            caption.insert(caption.empty() ? caption.end() : caption.end() - 1, ch);
        };
        const bool lineBreak = isLineBreak(c);
        if (lineBreak)
            insertAtCursor(blank);
        insertAtCursor(c);
        if (lineBreak)
            insertAtCursor(blank);
        setCaptions(toText(caption));

        if (typingSound)
        {
            ++clickCounter;
            // Clicks come at most every third character, and blanks and full stops stay silent.
            // The counter starts at 3, so the first audible character clicks without waiting.
            if (clickCounter >= 3 && c != blank && c != '.')
            {
                clickCounter = 0;
                // The sound number follows from the character, so the same letter clicks the same:
                // a is 97, 97 % 24 = 1, sound 19. The range is 18 to 41.
                if (SoundManager* sound = Singleton<SoundManager>::instance)
                    sound->playEffect(firstTypingSound + static_cast<int>(c % typingSoundCount), Ogre::Vector3::ZERO,
                                      typingVolume);
            }
        }
        pending.erase(pending.begin());
        pendingText = toText(pending);
        // Entering Typing again restarts the wait for the next character. Time left over is not
        // carried on, so typing runs no faster than one character per step.
        enterState(Typing);
        if (pendingText.empty())
        {
            clickCounter = 3;
            enterShownAfterTyping();
        }
        break;
    }

    case Shown:
    {
        // Stays 0 for a negative displayTime, which holds the text until pending or queued text
        // takes over; a displayTime of 0 counts as run out at once.
        float f = 0.0f;
        if (displayTime > 0.0f)
            f = stateFraction(displayTime);
        else if (displayTime == 0.0f)
            f = 1.0f;
        // While the display time is partly used up the step ends here, so neither waiting text nor
        // the blinking of the cursor is dealt with.
        if (f != 0.0f && f != 1.0f)
            break;
        if (!pendingText.empty())
            enterState(Typing); // a text given without replace is typed after this one
        else if (!queue.empty() || f == 1.0f)
            enterState(FadingOut);
        if (cursor && cursorAfterTyping && now() - blinkTime >= 500)
        {
            blinkTime = now();
            Text32 caption = front->main->getCaption().asUTF32();
            if (!caption.empty())
            {
                caption.back() = caption.back() == cursorMark ? blank : cursorMark;
                setCaptions(toText(caption));
            }
        }
        break;
    }

    case FadingOut:
        if (queue.empty() || queue.front().replace)
        {
            const float f = stateFraction(fadeTime);
            setAlpha(1.0f - f);
            if (f >= 1.0f)
            {
                setCaptions(blankCaption);
                enterState(Idle);
            }
        }
        else
            enterState(Idle); // the next text continues this one without fading
        if (state == Idle)
            shownText = " ";
        break;

    default:
        break;
    }
}

void Prompter::finishTyping()
{
    const Text32& pending = pendingText.asUTF32();
    const bool centred = front->main->getHorizontalAlignment() == 2;
    Text32 shown;
    shown.reserve(pending.size() * 2 + 1);
    for (size_t i = 0; i < pending.size(); ++i)
    {
        const Ogre::UTFString::unicode_char c = pending[i];
        if (isLineBreak(c))
            shown.push_back(blank);
        shown.push_back(c);
        // Typing puts a blank on both sides of a break; here the one after it is added only for
        // horizontal alignment 2, and not at the end of the text, where blankCaption follows.
        if (isLineBreak(c) && centred && i + 1 < pending.size())
            shown.push_back(blank);
    }
    // Adding blankCaption supplies the cursor cell again. The caption is built from pendingText,
    // so that is cleared only afterwards.
    setCaptions(toText(shown) + blankCaption);
    pendingText.clear();
    setAlpha(1.0f);
    enterShownAfterTyping();
}

/*
 * Lets the player sign a new record by turning a wheel of characters place by place, then renames
 * the unsigned score entry and saves the ranking. The letters array and the cursor hold the name;
 * the text objects only mirror them and must be refreshed after each change. handleInput() splits
 * each press between the wheel and a hidden one-entry menu, which asks whether the name is done.
 * Once that is confirmed the phase becomes Leaving, and update() stores the name, fades out and
 * finally requests the ranking state.
 */
#include "Game/Presentation/MenuSelector.h"
#include "Game/Presentation/TextColour.h"
#include "Game/Rules/ScoreManager.h"
#include "Game/States/FrontEnd/RankingStateSceneHandler.h"
#include "Game/States/FrontEnd/ScreenParts.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/InputManager.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Managers/Subsystems/ScreenEffects.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/TextPair.h"

#include <algorithm>

namespace
{
constexpr int rankingState = 22;
constexpr float letterHeight = 0.4f;
const Ogre::ColourValue noRim(0.0f, 0.0f, 0.0f, 0.0f);

// Two places of the character set are commands, not letters: they may stand under the cursor but
// must not get into a name.
bool isMark(int index)
{
    return index == SigningStateSceneHandler::deleteIndex || index == SigningStateSceneHandler::endIndex;
}

// The index is not checked here, so callers must pass one inside the character set.
Ogre::UTFString characterText(int index)
{
    return Ogre::UTFString(std::string(1, SigningStateSceneHandler::charset[index]));
}
}

// Reads from the first place up to and including the cursor and stops at the first mark or invalid
// index. With two letters and the end mark at cursor 2, the name is those two letters. An empty
// result becomes a single space, so the returned name is not empty.
std::string SigningStateSceneHandler::buildName(const std::array<int, positions>& letters, int cursor)
{
    std::string name;
    for (int position = 0; position <= std::min(cursor, positions - 1); ++position)
    {
        const int index = letters[static_cast<size_t>(position)];
        if (index < 0 || index >= charsetLength || isMark(index))
            break;
        name += charset[index];
    }
    return name.empty() ? std::string(" ") : name;
}

// With a height of 0.4 the places are 0.6 apart and start at -1.56: place 0 lies at -1.56, place 1
// at -0.96, place 2 at -0.36.
float SigningStateSceneHandler::positionX(int position)
{
    // The name runs from left to right; the bare camera shows +X on the right.
    return -(letterHeight * 2.6f * 1.5f - letterHeight * 1.5f * static_cast<float>(position));
}

SigningStateSceneHandler::SigningStateSceneHandler() : RecordScreen("SigningStateSceneHandler")
{
    phase = MenuPhase::Constructing;
    pulse = 0.0f;
    const Ogre::ColourValue p50 = readableTextColour(primeColour), p40 = quietTextColour(primeColour);
    title = ScreenParts::makeText(ScreenSteps::gameText(100, "New record: sign your name"), ScreenSteps::gameFont(),
                                  0.6f, p50, noRim, root, Ogre::Vector3(0.0f, 1.3f, 0.0f), 2, 1);
    // Every place starts on character 0, but only the first one is drawn; the others stay blank
    // until the cursor reaches them.
    letters.fill(0);
    const float x = positionX(0);
    cursorGlyph = ScreenParts::makeText(Ogre::UTFString(" "), "Koine", letterHeight, p40, noRim, root,
                                        Ogre::Vector3(x, 0.0f, 0.0f), 2, 2);
    upMark = ScreenParts::makeText(Ogre::UTFString("["), "Koine", letterHeight, p40, noRim, root,
                                   Ogre::Vector3(x, 0.4f, 0.0f), 2, 2);
    downMark = ScreenParts::makeText(Ogre::UTFString("]"), "Koine", letterHeight, p40, noRim, root,
                                     Ogre::Vector3(x, -0.4f, 0.0f), 2, 2);
    for (TextPair* mark : {upMark, downMark})
        if (mark)
            mark->setAlpha(1.0f);
    for (int position = 0; position < positions; ++position)
        letterTexts[static_cast<size_t>(position)] =
            ScreenParts::makeText(position == 0 ? characterText(0) : Ogre::UTFString(" "), "Latin", letterHeight, p40,
                                  noRim, root, Ogre::Vector3(positionX(position), 0.0f, 0.0f), 2, 2);
    cursor = 0;

    // The single entry has a blank caption because the menu is here for its question alone; its
    // cursors are hidden and made transparent below, so only the wheel is seen.
    menu = new MenuSelector(0.4f, ScreenSteps::gameFont(), "Glow", nullptr, Ogre::Vector3(0.0f, -0.6f, 0.0f),
                            primeColour, Ogre::ColourValue(0.0f, 0.0f, 0.0f, 0.0f), {Ogre::UTFString(" ")},
                            {Ogre::UTFString()}, {std::string()}, {true}, 0.8f, Ogre::UTFString(), false, false,
                            nullptr, std::string());
    menu->setOwner(this);
    menu->setLogName("Name entry question");
    menu->setCursorsHidden(true);
    for (ModelObject* side : {menu->getLeftCursor(), menu->getRightCursor()})
        if (side)
            side->setAlpha(0.0f);
    menu->open();
    // Input stays ignored in this phase: update() moves on to Running once the screen effects are
    // idle.
    phase = MenuPhase::Entering;
    logLine("Name entry: the wheel is ready", 2);
}

// The menu goes first, as it holds this screen as its owner; the texts follow in the reverse order
// of their creation.
SigningStateSceneHandler::~SigningStateSceneHandler()
{
    delete menu;
    for (auto it = letterTexts.rbegin(); it != letterTexts.rend(); ++it)
        ScreenParts::deleteText(*it);
    ScreenParts::deleteText(downMark);
    ScreenParts::deleteText(upMark);
    ScreenParts::deleteText(cursorGlyph);
    ScreenParts::deleteText(title);
}

// Relies on the question's modes being consecutive in the menu's enumeration; a mode inserted
// between them would count as busy too. Without a menu the mode is taken as Active.
bool SigningStateSceneHandler::menuBusy() const
{
    const int mode = menu ? menu->getMode() : MenuSelector::Active;
    return mode >= MenuSelector::QuestionOpening && mode <= MenuSelector::QuestionClosing;
}

void SigningStateSceneHandler::moveMarks()
{
    const float x = positionX(cursor);
    if (upMark)
        upMark->setOffset(Ogre::Vector3(x, 0.4f, 0.0f));
    if (downMark)
        downMark->setOffset(Ogre::Vector3(x, -0.4f, 0.0f));
}

// Marks are drawn by the cursor glyph in the "Koine" font, letters by the place's own text in
// "Latin". Whichever is not in use is blanked, otherwise both would overlap at the same spot.
void SigningStateSceneHandler::refreshCursor()
{
    const int index = letters[static_cast<size_t>(cursor)];
    TextPair* letter = letterTexts[static_cast<size_t>(cursor)];
    if (isMark(index))
    {
        if (cursorGlyph)
        {
            cursorGlyph->setCaption(characterText(index));
            cursorGlyph->setOffset(Ogre::Vector3(positionX(cursor), 0.0f, 0.0f));
        }
        if (letter)
            letter->setCaption(Ogre::UTFString(" "));
    }
    else
    {
        if (letter)
            letter->setCaption(characterText(index));
        if (cursorGlyph)
            cursorGlyph->setCaption(Ogre::UTFString(" "));
    }
}

void SigningStateSceneHandler::stepLetter(int step)
{
    int& index = letters[static_cast<size_t>(cursor)];
    // The remainder keeps the sign of a negative number in C++, so the length is added before a
    // second remainder. From index 0 a step of -1 gives -1, then length - 1, the last character;
    // from the last one a step of +1 gives 0.
    index = ((index + step) % charsetLength + charsetLength) % charsetLength;
    ScreenSteps::playSound(MenuSelector::moveSound);
    refreshCursor();
    logLine("Name entry: place " + std::to_string(cursor) + " shows '" + std::string(1, charset[index]) + "'", 2);
}

// Returns true when the wheel itself uses up the press, by deleting or advancing. Advancing is
// refused on a mark, so the places left of the cursor hold plain characters.
bool SigningStateSceneHandler::acceptOnWheel()
{
    const int index = letters[static_cast<size_t>(cursor)];
    if (index == deleteIndex && cursor > 0)
    {
        ScreenSteps::playSound(MenuSelector::moveSound);
        // The place being left is reset and blanked, so coming back to it later starts at
        // character 0 again. The place stepped back to keeps its letter for changing.
        letters[static_cast<size_t>(cursor)] = 0;
        if (TextPair* letter = letterTexts[static_cast<size_t>(cursor)])
            letter->setCaption(Ogre::UTFString(" "));
        if (cursorGlyph)
            cursorGlyph->setCaption(Ogre::UTFString(" "));
        --cursor;
        moveMarks();
        logLine("Name entry: back to place " + std::to_string(cursor), 2);
        return true;
    }
    if (!isMark(index) && cursor < positions - 1)
    {
        ScreenSteps::playSound(MenuSelector::moveSound);
        if (cursorGlyph)
            cursorGlyph->setCaption(Ogre::UTFString(" "));
        ++cursor;
        if (TextPair* letter = letterTexts[static_cast<size_t>(cursor)])
            letter->setCaption(characterText(letters[static_cast<size_t>(cursor)]));
        refreshCursor();
        moveMarks();
        logLine("Name entry: on to place " + std::to_string(cursor), 2);
        return true;
    }
    return false;
}

void SigningStateSceneHandler::handleInput()
{
    if (isInputLocked() || phase != MenuPhase::Running || !menu)
        return;
    // Sampled before the menu sees the input: a press that opens the question below must still be
    // treated as one made with the wheel active.
    const bool busy = menuBusy();
    // Pressed since the last frame hand-off: a press caught by a logic pass between two render
    // steps still counts.
    const bool accept = ScreenSteps::isActionPressed(MenuSelector::acceptAction);
    const int index = letters[static_cast<size_t>(cursor)];
    // These two conditions must match those in acceptOnWheel(); if they drift apart, a press could
    // reach both the menu and the wheel, or neither.
    const bool deleteCase = !busy && accept && index == deleteIndex && cursor > 0;
    const bool advanceCase = !busy && accept && !isMark(index) && cursor < positions - 1;
    if (!deleteCase && !advanceCase)
    {
        // '{', '}' at the first place or the last place: the press goes to the menu, whose one
        // entry asks whether the name is done.
        menu->handleInput();
        if (menu->isConfirmed())
        {
            // Only the phase changes here; the saving and the fade happen in the next render
            // step's update().
            phase = MenuPhase::Leaving;
            return;
        }
    }
    // An accept ends the pass in either case, so a step action held in the same pass cannot change
    // the letter just accepted.
    if (!busy && accept)
    {
        if (deleteCase || advanceCase)
            acceptOnWheel();
        return;
    }
    if (busy)
        return;
    // The menu is run a second time in this pass so that the forced accept takes effect at once.
    if (menu->isBackRequested())
    {
        // Back finishes the name too, through the same question.
        menu->forceAccept();
        menu->handleInput();
    }
    else if (ScreenSteps::isActionPressed(MenuSelector::previousAction))
        stepLetter(-1);
    else if (ScreenSteps::isActionPressed(MenuSelector::nextAction))
        stepLetter(1);
}

void SigningStateSceneHandler::storeName()
{
    if (SoundManager* sound = Singleton<SoundManager>::instance)
        sound->playMusic(-1, false);
    ScreenSteps::playSound(MenuSelector::acceptSound);
    // A flash still running is stopped first, so the new one starts from its beginning.
    ScreenSteps::stopEffect(ScreenEffects::WhiteFlash);
    ScreenSteps::startEffect(ScreenEffects::WhiteFlash, 0.3f, true);
    // Sound and flash have already been started, so they play even when there is no score manager
    // or nothing to save.
    const std::string name = currentName();
    ScoreManager* score = Singleton<ScoreManager>::instance;
    if (!score)
        return;
    // Without an unsigned entry the table holds nothing of this run: saving it would only
    // replace the slot's newest ranking by a copy of whatever the working table holds.
    const bool hasNewEntry = std::any_of(score->scoreTable.begin(), score->scoreTable.end(),
                                       [](const ScoreEntry& entry) { return entry.name == "Anon"; });
    if (!hasNewEntry)
    {
        logLine("Name entry: \"" + name + "\" signed, but the table holds no new entry: nothing saved", 2);
        return;
    }
    score->renameAnonymousEntry(name);
    // Saved only after the renaming, or the placeholder would be written out. The early returns
    // above leave the saved flag untouched.
    saved = score->saveRanking();
    logLine("Name entry: \"" + name + "\" signed, ranking " + (saved ? "saved" : "not saved"), saved ? 2 : 1);
}

// The pulse runs from 0 to 1 and the colour goes from base to top and back. It rises at 4 per
// second and falls at 1.5, so brightening takes 0.125 s and dimming about 0.33 s. While the
// question is open or the screen is not running, the pulse stays at 0 and all places share one
// steady colour.
void SigningStateSceneHandler::animateLetters(float delta)
{
    Ogre::ColourValue base;
    if (!menuBusy() && phase == MenuPhase::Running)
    {
        pulse += (pulse <= 0.5f ? 4.0f : 1.5f) * delta;
        base = quietTextColour(primeColour);
    }
    else
    {
        pulse = 0.0f;
        base = quietTextColour(Ogre::ColourValue::White);
    }
    pulse = std::clamp(pulse, 0.0f, 1.0f);
    const Ogre::ColourValue top = readableTextColour(Ogre::ColourValue::White);
    Ogre::ColourValue colour;
    // At 0.25 the colour is halfway to top, at 0.5 it is top, at 0.75 halfway back; both branches
    // agree at 0.5, so there is no jump.
    if (pulse <= 0.5f)
        colour = base + (top - base) * (2.0f * pulse);
    else
    {
        colour = top + (base - top) * (2.0f * (pulse - 0.5f));
        // The exact comparison works because the clamp above sets any overshoot to precisely 1.
        if (pulse == 1.0f)
            pulse = 0.0f;
    }
    // Blending also mixes the alpha values, so both colours are made opaque again.
    base.a = colour.a = 1.0f;
    for (int position = 0; position < positions; ++position)
        ScreenParts::setTextColour(letterTexts[static_cast<size_t>(position)], position == cursor ? colour : base);
    for (TextPair* text : {cursorGlyph, upMark, downMark})
        ScreenParts::setTextColour(text, colour);
}

void SigningStateSceneHandler::update()
{
    // Other passes are skipped, so the phases below advance by at most one per render step.
    if (!renderStep())
        return;
    const float delta = scaledDelta();
    if (menu)
        menu->update();
    animateLetters(delta);
    turnSky(delta);
    switch (phase)
    {
    case MenuPhase::Entering:
        if (ScreenSteps::effectsIdle())
        {
            if (SoundManager* sound = Singleton<SoundManager>::instance)
                sound->playMusic(-1, false);
            ScreenSteps::playSound(80);
            ScreenSteps::queueEffect(ScreenEffects::FadeIn, 0.5f);
            phase = MenuPhase::Running;
            logLine("Name entry reads the wheel", 2);
        }
        break;
    case MenuPhase::Leaving:
        // The phase changes in this same step, so the name is stored only once.
        storeName();
        ScreenSteps::queueEffect(ScreenEffects::FadeToBlack, 0.5f);
        phase = MenuPhase::Waiting;
        break;
    case MenuPhase::Waiting:
        waitForEffects();
        break;
    case MenuPhase::Requesting:
        // The phase stays as it is, so the request is repeated on later render steps for as long
        // as the frame counts as handed over.
        if (frameHandedOver())
            ScreenSteps::requestState(rankingState);
        break;
    default:
        break;
    }
}

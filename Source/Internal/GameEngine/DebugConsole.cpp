/*
 * Turns key codes into an editable input line and into text for two overlay groups. A press enters
 * through onKey, which stamps it for the key repeat and hands it to applyKey; there the arrow keys
 * move the cursor or recall history, and other keys are translated and typed. Edits change only
 * the stored strings and set redraw, and update then writes them to the overlay together. The
 * prompt is written directly by showPrompt, so the busy animation needs no redraw. Without an
 * overlay manager the state still changes but nothing is drawn.
 */
#include "GameEngine/DebugConsole.h"

#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GameLanguage.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/InputManager.h"
#include "GameEngine/Managers/OverlayManager.h"
#include "Platform/LocalDateTime.h"

#include <OgreUTFString.h>

#include <algorithm>
#include <cstdio>

namespace
{
const char* const canvasArea = "Canvas_Main_TextArea";
const char* const promptArea = "Command_Prompt_TextArea";
const char* const inputArea = "Command_Input_TextArea";
constexpr int canvasGroup = 1;
constexpr int commandGroup = 2;
// The canvas lines' character height and the command line's top, as the overlay manager lays
// them out.
constexpr float canvasLineHeight = 0.025f;
constexpr float commandLineTop = 0.95f;

OverlayManager* overlays()
{
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    return graphics ? graphics->overlayManager : nullptr;
}

const KeyboardReading* keyboard()
{
    InputManager* input = Singleton<InputManager>::instance;
    return input ? input->getDevices().getKeyboard() : nullptr;
}

bool isKeyDown(int keyCode)
{
    const KeyboardReading* reading = keyboard();
    return reading && reading->isKeyDown(keyCode);
}

// The letter of a letter key (in the input layer's key numbering), or 0.
char letterOf(int keyCode)
{
    static const char* const rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static const int rowStarts[] = {16, 30, 44};
    for (int row = 0; row < 3; ++row)
    {
        // Key 18 gives column 2 of the first row, 'e'; key 30 gives column 14 there, past its ten
        // letters, and then matches column 0 of the second row, 'a'.
        const int column = keyCode - rowStarts[row];
        if (column >= 0 && column < static_cast<int>(std::char_traits<char>::length(rows[row])))
            return rows[row][column];
    }
    return 0;
}

// The characters of keys without a layout look-up: digits, keypad and punctuation keys.
int plainCharacterOf(int keyCode)
{
    if (keyCode >= 2 && keyCode <= 10)
        return '1' + (keyCode - 2);
    switch (keyCode)
    {
    case 11: return '0';
    case DebugConsole::keyBackspace: return DebugConsole::backspaceCharacter;
    case DebugConsole::keyDelete: return DebugConsole::deleteCharacter;
    case DebugConsole::keyReturn:
    case DebugConsole::keyNumpadEnter: return DebugConsole::lineEndCharacter;
    case 57: return ' ';
    case 71: return '7';
    case 72: return '8';
    case 73: return '9';
    case 75: return '4';
    case 76: return '5';
    case 77: return '6';
    case 79: return '1';
    case 80: return '2';
    case 81: return '3';
    case 82: return '0';
    case 55: return '*';   // keypad multiply
    case 78: return '+';   // keypad add
    case 74: return '-';   // keypad subtract
    case 83: return '.';   // keypad decimal point
    case 181: return '/';  // keypad divide
    case 13: return '+';   // the plus key of the main block
    case 12: return '-';
    case 51: return ',';
    case 52: return '.';
    case 26: return '[';
    case 27: return ']';
    default: return 0;
    }
}

// Latin-1 codes equal the first 256 Unicode code points. The loop variable is unsigned because a
// signed char would make 0xB7 negative.
std::wstring widen(const std::string& latin1)
{
    std::wstring wide;
    wide.reserve(latin1.size());
    for (unsigned char c : latin1)
        wide.push_back(static_cast<wchar_t>(c));
    return wide;
}

Ogre::UTFString toUtfString(const std::wstring& text)
{
    Ogre::UTFString result;
    for (wchar_t c : text)
        result.push_back(static_cast<Ogre::UTFString::unicode_char>(c));
    return result;
}
}

const std::vector<uint32_t>& DebugConsole::keyTableCharacters()
{
    static const std::vector<uint32_t> characters = [] {
        // The hex escape ends at the dollar sign, which is no hex digit. Reading the bytes as
        // unsigned keeps 0xB7 at 183, the value translateKey compares with the keyboard's text.
        const std::string latin1 = "0123456789.,:;_!\"\xB7$%&()<>=?+-*/[]";
        std::vector<uint32_t> list;
        for (unsigned char c : latin1)
            list.push_back(c);
        return list;
    }();
    return characters;
}

DebugConsole::DebugConsole()
    : keyTable(keyTableCharacters()), canvasLines(canvasLineCount)
{
    if (OverlayManager* manager = overlays())
    {
        // The canvas grows downwards from its panel's top; raise it so its last line ends at the
        // command line and the newest lines are the ones on screen.
        const float canvasTop = commandLineTop - canvasLineHeight * static_cast<float>(canvasLineCount + 1);
        manager->setPanelPosition(canvasGroup, 0.02f, canvasTop);
    }
    reset();
}

DebugConsole::~DebugConsole() = default;

// The strings must be set before showPrompt and draw copy them out. With lastKey at -1, a key
// still held does not repeat until the next press.
void DebugConsole::reset()
{
    const uint32_t now = GameClock::currentGameMs();
    lastKey = -1;
    cursorVisible = true;
    redraw = true;
    repeating = false;
    busyStep = 0;
    busyStampMs = keyPressMs = lastRepeatMs = blinkStampMs = now;
    historyIndex = -1;
    cursorOffset = 0;
    prompt = std::string(1, promptLetter) + ">";
    input.clear();
    showPrompt(prompt);
    draw();
    show(0.0f);
}

void DebugConsole::onKey(int keyCode)
{
    lastKey = keyCode;
    keyPressMs = GameClock::currentGameMs();
    repeating = false;
    applyKey(keyCode);
}

void DebugConsole::applyKey(int keyCode)
{
    redraw = true;
    switch (keyCode)
    {
    case keyUp: browseHistory(-1); break;
    case keyDown: browseHistory(1); break;
    // cursorOffset counts from the end of the line, so moving left adds one.
    case keyLeft: moveCursor(1); break;
    case keyRight: moveCursor(-1); break;
    default: type(translateKey(keyCode)); break;
    }
}

// An index of -1 means no browsing yet: Up then starts at the newest entry and Down does nothing.
// With three entries, Up, Up, Down gives indexes 2, 1, 2, and further steps stop at either end.
// The recalled entry is copied into the input line, so editing it leaves the history as it was.
void DebugConsole::browseHistory(int step)
{
    if (history.empty())
        return;
    const int newest = static_cast<int>(history.size()) - 1;
    if (historyIndex < 0)
    {
        if (step > 0)
            return;
        historyIndex = newest;
    }
    else
    {
        historyIndex = std::clamp(historyIndex + step, 0, newest);
    }
    input = history[static_cast<size_t>(historyIndex)];
    cursorOffset = 0;
}

void DebugConsole::moveCursor(int step)
{
    cursorOffset = std::clamp(cursorOffset + step, 0, static_cast<int>(input.size()));
    // Showing the cursor and restarting its blink keeps it visible while it is being moved.
    cursorVisible = true;
    blinkStampMs = GameClock::currentGameMs();
}

// Unmodified letters skip the layout and come from letterOf. Other presses try the text the
// keyboard reported, accepted only when keyTable holds it. Failing that, a letter falls back to
// its plain or shifted form and other keys to plainCharacterOf, which gives Backspace and Return
// their control codes.
int DebugConsole::translateKey(int keyCode) const
{
    const bool shift = isKeyDown(42) || isKeyDown(54);
    const bool ctrl = isKeyDown(29) || isKeyDown(157);
    const bool alt = isKeyDown(56) || isKeyDown(184);
    const char letter = letterOf(keyCode);
    if (shift || ctrl || alt || !letter)
    {
        // The layout's character for this key under the modifiers of its press, when it is one
        // the console takes from the layout.
        const KeyboardReading* reading = keyboard();
        const uint32_t text = reading ? reading->getText(keyCode) : 0;
        if (text != 0 && std::find(keyTable.begin(), keyTable.end(), text) != keyTable.end())
            return static_cast<int>(text);
    }
    if (letter)
        return shift ? letter - 'a' + 'A' : letter;
    return plainCharacterOf(keyCode);
}

// Edits happen at length - cursorOffset. For "abcd" with offset 1 the position is 3: backspace
// removes 'c', delete removes 'd', and typing 'x' gives "abcxd".
void DebugConsole::type(int character)
{
    if (character <= 0)
        return;
    const int length = static_cast<int>(input.size());
    cursorOffset = std::clamp(cursorOffset, 0, length);
    const size_t cursor = static_cast<size_t>(length - cursorOffset);
    switch (character)
    {
    case backspaceCharacter:
        // Backspace and insertion change the text before the cursor, so the offset from the end
        // stays right; delete removes text behind it and must lower the offset.
        if (cursor > 0)
            input.erase(cursor - 1, 1);
        break;
    case deleteCharacter:
        if (cursorOffset > 0)
        {
            input.erase(cursor, 1);
            --cursorOffset;
        }
        break;
    case lineEndCharacter:
        if (!input.empty())
            enterLine();
        break;
    default:
        // Codes above 255 do not fit the one byte per character of input, and a full line of 200
        // ignores further characters.
        if (character < 256 && length < inputCapacity)
            input.insert(cursor, 1, static_cast<char>(character));
        break;
    }
}

void DebugConsole::enterLine()
{
    // Entering the same line twice running adds no second history entry; at 100 entries the oldest
    // makes room.
    if (history.empty() || history.back() != input)
    {
        if (static_cast<int>(history.size()) >= historyCapacity)
            history.erase(history.begin());
        history.push_back(input);
    }
    printLine(input);
    const GameLanguage* language = GameLanguage::getSingletonPtr();
    appendCanvasLine(language ? language->getText(answerTextIndex).asWStr() : std::wstring(L" "));
    // Browsing starts over, so the next Up recalls the line just entered.
    historyIndex = -1;
    input.clear();
    cursorOffset = 0;
}

void DebugConsole::printLine(const std::string& line)
{
    busyStep = 1;
    busyStampMs = GameClock::currentGameMs();
    const LocalDateTime now = LocalDateTime::now();
    char stamp[32];
    std::snprintf(stamp, sizeof(stamp), "[%02d:%02d:%02d] ", now.hour, now.minute, now.second);
    appendCanvasLine(widen(stamp) + widen(line));
}

void DebugConsole::appendCanvasLine(const std::wstring& line)
{
    // The constructor fills canvasLines with 20 entries, so there is a first one to drop.
    canvasLines.erase(canvasLines.begin());
    canvasLines.push_back(line);
}

// Drawing comes last so that a repeated key and a cursor blink in the same step share one redraw.
// While keys are not taken, a running repeat is dropped and must be armed again.
void DebugConsole::update(bool takingKeys)
{
    if (busyStep != 0)
        stepBusyAnimation();
    if (takingKeys)
        stepKeyRepeat();
    else
        repeating = false;
    stepCursorBlink();
    if (redraw)
        draw();
}

// Steps 1 to 8 show the four symbols twice; step 9 puts the prompt back and ends the animation. A
// change needs more than 50 ms since the last one, and a call makes at most one change, so slow
// steps stretch the animation.
void DebugConsole::stepBusyAnimation()
{
    const uint32_t now = GameClock::currentGameMs();
    if (now - busyStampMs <= busyStepMs)
        return;
    busyStampMs = now;
    if (busyStep >= 9)
    {
        showPrompt(prompt);
        busyStep = 0;
        return;
    }
    static const char symbols[] = {'|', '/', '-', '\\'};
    showPrompt(std::string(1, symbols[(busyStep - 1) % 4]) + ">");
    ++busyStep;
}

// A held key repeats after a delay. A repeat acts on the key without counting as a new press,
// so the repeat goes on at its own rate instead of waiting out the delay again after every
// character.
void DebugConsole::stepKeyRepeat()
{
    if (lastKey < 0)
        return;
    const uint32_t now = GameClock::currentGameMs();
    if (repeating)
    {
        if (!isKeyDown(lastKey))
        {
            repeating = false;
        }
        else if (now - lastRepeatMs >= repeatIntervalMs)
        {
            lastRepeatMs = now;
            applyKey(lastKey);
        }
    }
    else if (isKeyDown(lastKey) && now - keyPressMs >= repeatDelayMs)
    {
        // This only arms the repeat; a later update applies the key, once 25 ms have passed since
        // lastRepeatMs.
        repeating = true;
    }
}

void DebugConsole::stepCursorBlink()
{
    const uint32_t now = GameClock::currentGameMs();
    if (now - blinkStampMs < blinkIntervalMs)
        return;
    cursorVisible = !cursorVisible;
    redraw = true;
    blinkStampMs = now;
}

// Shows the last 100 characters at most. At the end of the line the cursor is appended, or a space
// while it is blinked off, which keeps the length steady; elsewhere it covers a character. "abcd"
// with offset 1 alternates between "abc_" and "abcd".
std::string DebugConsole::buildInputText() const
{
    const size_t shownLength = std::min(input.size(), static_cast<size_t>(shownInputLength));
    std::string shown = input.substr(input.size() - shownLength);
    const int offset = std::clamp(cursorOffset, 0, static_cast<int>(shownLength));
    if (offset == 0)
        shown.push_back(cursorVisible ? '_' : ' ');
    else if (cursorVisible)
        shown[shown.size() - static_cast<size_t>(offset)] = '_';
    return shown;
}

std::wstring DebugConsole::buildCanvasText() const
{
    std::wstring text;
    for (const std::wstring& line : canvasLines)
    {
        text += line;
        text.push_back(L'\n');
    }
    return text;
}

void DebugConsole::draw()
{
    redraw = false;
    // The cursor is held inside the part that is shown: with 150 characters typed, an offset of
    // 120 becomes 100, as buildInputText has no place for it further left.
    cursorOffset = std::clamp(cursorOffset, 0, std::min(static_cast<int>(input.size()), shownInputLength));
    OverlayManager* manager = overlays();
    if (!manager)
        return;
    manager->setTextWide(commandGroup, inputArea, toUtfString(widen(buildInputText())));
    manager->setTextWide(canvasGroup, canvasArea, toUtfString(buildCanvasText()));
}

void DebugConsole::showPrompt(const std::string& text)
{
    if (OverlayManager* manager = overlays())
        manager->setText(commandGroup, promptArea, text);
}

void DebugConsole::show(float alpha)
{
    OverlayManager* manager = overlays();
    if (!manager)
        return;
    const bool visible = alpha > 0.0f;
    manager->setOverlayVisible(canvasGroup, visible);
    manager->setOverlayVisible(commandGroup, visible);
    manager->setTextAlpha(commandGroup, promptArea, alpha);
    manager->setTextAlpha(commandGroup, inputArea, alpha);
    manager->setTextAlpha(canvasGroup, canvasArea, alpha);
}

#pragma once
// The developer's command console: a prompt, an input line and a canvas of the last lines
// printed, drawn in the overlay manager's "Command" and "Canvas" groups. It knows no commands:
// an entered line is printed with a time stamp and answered with one fixed text. Keys arrive
// as input-layer key codes; their characters come from the text the keyboard device reported
// with each press. Logic thread only; times are the game clock's game milliseconds.

#include <cstdint>
#include <string>
#include <vector>

class DebugConsole
{
public:
    static constexpr int inputCapacity = 200;      // characters the input line holds
    static constexpr int shownInputLength = 100;   // characters of it the input area shows
    static constexpr int canvasLineCount = 20;
    static constexpr int historyCapacity = 100;
    static constexpr char promptLetter = 'M';      // the overlay manager's command prompt letter
    static constexpr int answerTextIndex = 78;     // game language text that answers every line

    // Key codes of the input layer the console treats specially.
    enum KeyCode
    {
        keyBackspace = 14,
        keyReturn = 28,
        keyNumpadEnter = 156,
        keyUp = 200,
        keyLeft = 203,
        keyRight = 205,
        keyDown = 208,
        keyDelete = 211,
    };
    // Characters typing understands beyond the printable ones.
    enum ControlCharacter
    {
        backspaceCharacter = 8,
        lineEndCharacter = '\n',
        deleteCharacter = 127,
    };

    static constexpr uint32_t repeatDelayMs = 500;
    static constexpr uint32_t repeatIntervalMs = 25;
    static constexpr uint32_t blinkIntervalMs = 500;
    static constexpr uint32_t busyStepMs = 50;

    // Builds the key table, lays the canvas out above the command line and draws the empty
    // console (hidden).
    DebugConsole();
    virtual ~DebugConsole();
    DebugConsole(const DebugConsole&) = delete;
    DebugConsole& operator=(const DebugConsole&) = delete;

    // Back to the starting state at a restart: key state, stamps, input line, prompt, history
    // browsing and cursor; the console is hidden. Canvas lines and history stay.
    void reset();

    // A key was pressed (input-layer key code).
    void onKey(int keyCode);

    // The console's own step on a render step: busy animation, key repeat (only while the
    // console takes keys), cursor blink and redraw.
    void update(bool takingKeys);

    // Shows the command and canvas groups with this alpha; hides them at 0.
    void show(float alpha);

    // The character a key gives with the modifiers now held: a Latin-1 code, one of the
    // control characters above, or 0 for none.
    int translateKey(int keyCode) const;

    // What the areas show now (built by the redraw).
    std::string buildInputText() const;
    std::wstring buildCanvasText() const;

    // The characters that are taken from the keyboard layout whenever a modifier is held or the
    // key is not a letter; the middle dot is Latin-1 0xB7.
    static const std::vector<uint32_t>& keyTableCharacters();

    std::vector<uint32_t> keyTable;
    int lastKey = -1;
    bool cursorVisible = true;
    bool redraw = true;
    bool repeating = false;
    int busyStep = 0;
    uint32_t busyStampMs = 0;
    uint32_t keyPressMs = 0;
    uint32_t lastRepeatMs = 0;
    uint32_t blinkStampMs = 0;
    int historyIndex = -1;
    int cursorOffset = 0;  // counted from the end of the input line
    std::string prompt;
    std::string input;     // Latin-1 bytes
    std::vector<std::wstring> canvasLines;  // oldest first
    std::vector<std::string> history;       // oldest first

private:
    // Acts on a key without touching the repeat state (fresh presses and repeats alike).
    void applyKey(int keyCode);
    void browseHistory(int step);
    void moveCursor(int step);
    void type(int character);
    void enterLine();
    void printLine(const std::string& line);
    void appendCanvasLine(const std::wstring& line);
    void stepBusyAnimation();
    void stepKeyRepeat();
    void stepCursorBlink();
    void draw();
    void showPrompt(const std::string& text);
};

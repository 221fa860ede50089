#pragma once
// The screens of the ranking table: the ranking (state 22) shows the current slot's table as
// three aligned columns (name, rank, score) under a title, each rank number tinted with its
// entry's colour, and marks the record just entered with a pulsing colour and rising flakes; the
// name entry (state 21) spells the new record's name on a wheel of 51 characters, stores it in
// the table and saves the table as the slot's newest ranking file, then shows the ranking.
//
// Both stand on RecordScreen: three turning sky shells, a mesh-less root model carrying every
// text, a bare camera five units back and the session's prime colour P at a few brightnesses.
// Logic thread only.

#include "Game/Rules/ScoreEntry.h"
#include "Game/States/FrontEnd/MenuScreen.h"

#include <OgreColourValue.h>
#include <OgreVector.h>

#include <array>
#include <string>
#include <vector>

class MenuSelector;
class ModelObject;
class TextPair;

class RecordScreen : public FrontEndScreen
{
public:
    ~RecordScreen() override;

    void beginExit() override { beginExitSlow(); }

protected:
    explicit RecordScreen(const std::string& rigName);

    // The sky shells' turn of one rendered pass (delta: scaled seconds).
    void turnSky(float delta);
    // The clock's frame delta times its time scale; 0 without a clock.
    static float scaledDelta();
    static bool renderStep();
    Ogre::ColourValue prime(float brightness) const;

    Ogre::ColourValue primeColour = Ogre::ColourValue(0.6f, 0.6f, 1.0f, 1.0f);
    std::array<ModelObject*, 3> skyShells{}; // owned
    ModelObject* root = nullptr;             // owned
};

class RankingStateSceneHandler : public RecordScreen
{
public:
    static constexpr int rankCount = 10;
    static constexpr int flakeCount = 60;
    static constexpr float rowHeight = 0.24f;

    // The captions fillTable builds from a table: every entry takes two lines; a blank line
    // carries one space so that every column keeps the same line count. At most rankCount
    // entries are shown.
    struct TableTexts
    {
        std::string names;
        std::string values;
        std::string highlightName;
        std::string highlightValue;
        std::array<std::string, rankCount> ranks;
        int shownEntries = 0;
    };
    static TableTexts buildTableTexts(const std::vector<ScoreEntry>& table, int newRecordIndex);

    RankingStateSceneHandler();
    ~RankingStateSceneHandler() override;

    void update() override;
    void handleInput() override;
    // Requests the same state as the last phase: 36 after the name entry, else the second home.
    void onBack() override;

    // Loads the current table and fills the columns.
    void fillTable();
    int nextState() const;

    const TableTexts& getTexts() const { return texts; }
    int getNewRecordIndex() const { return newRecordIndex; }
    float getPulse() const { return pulse; }
    const Ogre::Vector3& getHighlightPoint() const { return highlightPoint; }
    // The score manager's highlight colour (white), which the new record pulses to.
    static Ogre::ColourValue highlightColour();
    int getFlakeCount() const { return static_cast<int>(flakes.size()); }

private:
    void animateHighlight(float delta);

    int newRecordIndex = -1;
    float pulse = 0.0f;
    TableTexts texts;
    Ogre::Vector3 highlightPoint = Ogre::Vector3::ZERO;
    std::vector<ModelObject*> flakes; // owned
    TextPair* title = nullptr;        // owned
    TextPair* namesColumn = nullptr;  // owned
    std::array<TextPair*, rankCount> rankTexts{}; // owned
    TextPair* valuesColumn = nullptr;   // owned
    TextPair* highlightName = nullptr;  // owned
    TextPair* highlightValue = nullptr; // owned
};

class SigningStateSceneHandler : public RecordScreen
{
public:
    static constexpr int positions = 6;
    static constexpr const char* charset = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!?@#$&+*-_.<>{}";
    static constexpr int charsetLength = 51;
    static constexpr int deleteIndex = charsetLength - 1; // '}'
    static constexpr int endIndex = charsetLength - 2;    // '{'

    // The name the wheel holds: the characters at positions 0 to cursor, stopping before the
    // first mark; an empty name is " ".
    static std::string buildName(const std::array<int, positions>& letters, int cursor);

    SigningStateSceneHandler();
    ~SigningStateSceneHandler() override;

    void update() override;
    void handleInput() override;
    void onBack() override { onBackHome(); }

    // The wheel's steps, as the keys drive them (for the tests and the keys alike).
    void stepLetter(int step);
    // Action 10 on the wheel: deletes on '}', advances on a letter (true when the wheel took it).
    bool acceptOnWheel();
    // Stores the name in the table and saves it (the name-storing phase's work).
    void storeName();

    int getCursor() const { return cursor; }
    const std::array<int, positions>& getLetters() const { return letters; }
    MenuSelector* getMenu() const { return menu; }
    std::string currentName() const { return buildName(letters, cursor); }
    bool isSaved() const { return saved; }

private:
    bool menuBusy() const;
    void refreshCursor();
    void moveMarks();
    void animateLetters(float delta);
    static float positionX(int position);

    int cursor = 0;
    float pulse = 0.0f;
    bool saved = false;
    std::array<int, positions> letters{};
    MenuSelector* menu = nullptr; // owned
    TextPair* title = nullptr;        // owned
    TextPair* cursorGlyph = nullptr;  // owned
    TextPair* upMark = nullptr;       // owned
    TextPair* downMark = nullptr;     // owned
    std::array<TextPair*, positions> letterTexts{}; // owned
};

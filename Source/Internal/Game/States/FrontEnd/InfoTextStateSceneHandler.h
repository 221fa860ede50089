#pragma once
// The timed-text screen (state 26): a still title page inside three slowly turning sky shells,
// with a two-line title, the edition label and a short prompter line. It leaves for the controls
// screen (12) after 24 s of real time or when the accept action (general input action 10) is
// pressed; the back key fades out over a second and leads to the language screen (1).

#include "Game/States/FrontEnd/MenuScreen.h"

#include <array>
#include <cstdint>

class ModelObject;
class Prompter;
class TextPair;

class InfoTextStateSceneHandler : public FrontEndScreen
{
public:
    static constexpr int nextState = 12;
    static constexpr int backState = 1;
    static constexpr uint32_t pageMs = 24000;
    // The title, stored with its characters in reverse order (31 characters, two lines).
    static const char* const storedTitle;

    InfoTextStateSceneHandler();
    ~InfoTextStateSceneHandler() override;

    void update() override;
    // Leaves the page once the skip query answers, while input is not locked.
    void handleInput() override;
    void beginExit() override { beginExitSlow(); }
    void onBack() override;

    // 24 s of real time since the page was entered, or the accept action pressed.
    bool isSkipRequested() const;

    uint32_t getStamp() const { return stamp; }
    const TextPair* getTitleText() const { return titleText; }
    const Prompter* getPrompter() const { return prompter; }

private:
    void enter();
    void leave();
    void waitStep();
    void requestNext();

    std::array<ModelObject*, 3> skies{};
    ModelObject* pivot = nullptr;
    TextPair* titleText = nullptr;
    TextPair* labelText = nullptr;
    uint32_t stamp = 0;
    Prompter* prompter = nullptr;
};

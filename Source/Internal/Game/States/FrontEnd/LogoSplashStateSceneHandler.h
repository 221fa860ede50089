#pragma once
// The three logo splashes: the maker's (state 2, then 4), the technology's (state 3, then 5) and
// the partner's (state 4, then 5). Each shows its logo sprite full screen for 3 s of real time
// (the 0.5 s fade-in inside them), fades to black over 1 s and requests its next state. Only
// during the attract loop can general input action 10 cut a splash short, and never before its
// fade-in has ended. The maker's splash starts music track 12 once.
//
// Logic thread only.

#include "Game/States/FrontEnd/MenuScreen.h"

#include <cstdint>

class LogoSplashStateSceneHandler : public FrontEndScreen
{
public:
    static constexpr float showSeconds = 3.0f;

    ~LogoSplashStateSceneHandler() override = default;

    void update() override;
    void handleInput() override;
    void onBack() override { onBackQuit(); }

    // True in the attract loop when general input action 10 was pressed in this frame.
    bool isSkipRequested() const;
    bool isSkipSet() const { return skip; }
    int getNextState() const { return nextState; }

protected:
    LogoSplashStateSceneHandler(const char* rigName, int showKind, int hideKind, int music, int nextState);

private:
    const int hideKind;
    const int nextState;
    uint32_t startTime = 0;
    bool skip = false;
};

class DravikStateSceneHandler : public LogoSplashStateSceneHandler
{
public:
    DravikStateSceneHandler();
};

class TechStateSceneHandler : public LogoSplashStateSceneHandler
{
public:
    TechStateSceneHandler();
};

class PartnerStateSceneHandler : public LogoSplashStateSceneHandler
{
public:
    PartnerStateSceneHandler();
};

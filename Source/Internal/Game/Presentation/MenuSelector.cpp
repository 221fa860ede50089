#include "Game/Presentation/MenuSelector.h"

#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/InputManager.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/OverlayManager.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Managers/Subsystems/Input/InputAction.h"

#include <OgreException.h>
#include <OgreOverlay.h>
#include <OgreOverlayContainer.h>
#include <OgreOverlayManager.h>
#include <OgreTextAreaOverlayElement.h>

#include <algorithm>
#include <string>

namespace
{
// Each menu's overlay elements get names of their own: a play state's menu may still exist while
// the next one is made.
unsigned nextMenuNumber = 0;

uint32_t realNow()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    return clock ? clock->realMs : 0;
}

bool isRenderStep()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    return !clock || clock->renderStep;
}

void playSound(int id)
{
    if (SoundManager* sound = Singleton<SoundManager>::instance)
        sound->playEffect(id, Ogre::Vector3::ZERO, 1.0f);
}

bool pressed(int action)
{
    InputManager* input = Singleton<InputManager>::instance;
    return input && input->action(action).wasPressedSinceFrame();
}
}

MenuSelector::MenuSelector(const std::vector<Ogre::UTFString>& entryLabels, const Ogre::ColourValue& menuColour,
                           float characterHeight, const std::string& fontName)
    : labels(entryLabels), colour(menuColour)
{
    modeStartMs = realNow();
    createOverlay(characterHeight, fontName);
}

MenuSelector::~MenuSelector()
{
    destroyOverlay();
}

void MenuSelector::open()
{
    if (mode != Closed)
    {
        pendingRequest = 1;
        return;
    }
    setSelectedIndex(0);
    enterMode(Opening);
}

void MenuSelector::close()
{
    if (mode != Active)
    {
        pendingRequest = 2;
        return;
    }
    enterMode(Closing);
}

void MenuSelector::reset()
{
    pendingRequest = 0;
    confirmed = false;
    setSelectedIndex(0);
    enterMode(Closed);
    alpha = 0.0f;
    refreshOverlay();
}

void MenuSelector::update()
{
    if (!isRenderStep())
        return;
    switch (mode)
    {
    case Closed:
        servePendingRequest();
        break;
    case Opening:
        alpha = progress(openSeconds);
        if (alpha >= 1.0f)
        {
            enterMode(Active);
            // Choices are read from here on; presses while the menu fades in are not taken.
            logLine("Pause menu: open, entry " + std::to_string(selectedIndex) + " selected", 2);
        }
        break;
    case Active:
        alpha = 1.0f;
        servePendingRequest();
        break;
    case Closing:
        alpha = 1.0f - progress(closeSeconds);
        if (alpha <= 0.0f)
        {
            alpha = 0.0f;
            enterMode(Closed);
        }
        break;
    default:
        break;
    }
    refreshOverlay();
}

void MenuSelector::handleInput()
{
    confirmed = false;
    if (mode != Active)
        return;
    if (pressed(acceptAction))
        accept();
    else if (pressed(previousAction))
        moveSelection(-1);
    else if (pressed(nextAction))
        moveSelection(1);
}

void MenuSelector::moveSelection(int step)
{
    if (mode != Active || labels.empty())
        return;
    const int count = static_cast<int>(labels.size());
    const int target = ((selectedIndex + step) % count + count) % count;
    if (target == selectedIndex)
        return;
    setSelectedIndex(target);
    playSound(moveSound);
    logLine("Pause menu: entry " + std::to_string(selectedIndex) + " selected", 2);
}

void MenuSelector::accept()
{
    if (mode != Active || labels.empty())
        return;
    playSound(acceptSound);
    confirmed = true;
}

void MenuSelector::setSelectedIndex(int index)
{
    const int last = std::max(0, static_cast<int>(labels.size()) - 1);
    selectedIndex = std::clamp(index, 0, last);
    refreshOverlay();
}

void MenuSelector::setColour(const Ogre::ColourValue& value)
{
    colour = value;
    refreshOverlay();
}

Ogre::UTFString MenuSelector::entryText(int index) const
{
    if (index < 0 || index >= static_cast<int>(labels.size()))
        return Ogre::UTFString();
    if (index != selectedIndex)
        return labels[static_cast<size_t>(index)];
    Ogre::UTFString text("> ");
    text.append(labels[static_cast<size_t>(index)]);
    text.append(" <");
    return text;
}

void MenuSelector::enterMode(int value)
{
    mode = value;
    modeStartMs = realNow();
}

float MenuSelector::progress(float seconds) const
{
    const float elapsed = static_cast<float>(realNow() - modeStartMs) * 0.001f;
    return seconds <= 0.0f ? 1.0f : std::min(1.0f, elapsed / seconds);
}

void MenuSelector::servePendingRequest()
{
    const int request = pendingRequest;
    pendingRequest = 0;
    if (request == 1)
        open();
    else if (request == 2)
        close();
}

void MenuSelector::createOverlay(float characterHeight, const std::string& fontName)
{
    Ogre::OverlayManager* overlays = Ogre::OverlayManager::getSingletonPtr();
    if (!overlays)
        return;
    const std::string prefix = "PauseMenu" + std::to_string(nextMenuNumber++);
    try
    {
        overlay = overlays->create(prefix + "_Overlay");
        panel = static_cast<Ogre::OverlayContainer*>(overlays->createOverlayElement("Panel", prefix + "_Panel"));
        panel->setMetricsMode(Ogre::GMM_RELATIVE);
        const float lineHeight = characterHeight * 1.5f;
        const float height = lineHeight * static_cast<float>(labels.size());
        panel->setPosition(0.0f, 0.5f - height * 0.5f);
        panel->setDimensions(1.0f, height);
        const std::string font = findUsableFont(fontName);
        for (size_t index = 0; index < labels.size(); ++index)
        {
            auto* text = static_cast<Ogre::TextAreaOverlayElement*>(
                overlays->createOverlayElement("TextArea", prefix + "_Entry" + std::to_string(index)));
            text->setMetricsMode(Ogre::GMM_RELATIVE);
            text->setPosition(0.5f, lineHeight * static_cast<float>(index));
            text->setDimensions(1.0f, characterHeight);
            text->setCharHeight(characterHeight);
            text->setSpaceWidth(characterHeight * 0.3f);
            text->setAlignment(Ogre::TextAreaOverlayElement::Center);
            if (!font.empty())
                text->setFontName(font, "General");
            panel->addChild(text);
            texts.push_back(text);
        }
        overlay->add2D(panel);
        // Above the HUD texts and below the screen fades.
        overlay->setZOrder(500);
        overlay->hide();
        refreshOverlay();
    }
    catch (const Ogre::Exception& error)
    {
        logLine("Pause menu: overlay not made (" + error.getDescription() + "); the menu works unseen", 1);
        destroyOverlay();
    }
}

void MenuSelector::destroyOverlay()
{
    Ogre::OverlayManager* overlays = Ogre::OverlayManager::getSingletonPtr();
    if (!overlays)
        return;
    for (Ogre::TextAreaOverlayElement* text : texts)
        overlays->destroyOverlayElement(text);
    texts.clear();
    if (panel)
        overlays->destroyOverlayElement(panel);
    panel = nullptr;
    if (overlay)
        overlays->destroy(overlay);
    overlay = nullptr;
}

void MenuSelector::refreshOverlay()
{
    // The overlay belongs to the render thread while it draws a frame; the next render step's
    // update shows the change.
    const GameClock* clock = Singleton<GameClock>::instance;
    if (!overlay || (clock && !clock->renderIdle))
        return;
    if (alpha <= 0.0f)
    {
        overlay->hide();
        return;
    }
    for (size_t index = 0; index < texts.size(); ++index)
    {
        const bool selected = static_cast<int>(index) == selectedIndex;
        Ogre::ColourValue shown = selected ? Ogre::ColourValue(1.0f, 1.0f, 1.0f, 1.0f) : colour;
        shown.a = alpha * (selected ? 1.0f : 0.8f);
        texts[index]->setCaption(entryText(static_cast<int>(index)));
        texts[index]->setColour(shown);
    }
    overlay->show();
}

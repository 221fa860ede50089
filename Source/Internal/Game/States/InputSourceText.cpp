#include "Game/States/InputSourceText.h"

#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/EngineLanguage.h"
#include "GameEngine/Managers/Subsystems/Input/InputSource.h"
#include "GameEngine/Scene/ScreenText.h"

namespace
{
// The engine text of a POV direction's suffix; -1 for a direction without one.
int povSuffix(int direction)
{
    switch (direction)
    {
    case 0: return 224;
    case 1: return 225;
    case 16: return 226;
    case 256: return 227;
    case 4096: return 228;
    case 257: return 229;
    case 4097: return 230;
    case 272: return 231;
    case 4112: return 232;
    default: return -1;
    }
}
}

Ogre::UTFString describeInputSource(const InputSource* source)
{
    const Ogre::UTFString blank(" ");
    const EngineLanguage* language = Singleton<EngineLanguage>::instance;
    if (!source || !language)
        return blank;
    const Ogre::UTFString* base = nullptr;
    int suffix = -1;
    if (source->device == InputSource::keyboardDevice)
        base = language->getKeyText(source->index);
    else if (source->device == InputSource::mouseDevice)
    {
        if (source->kind == InputSource::buttonKind)
            base = language->getMouseButtonText(source->index);
        else if (source->kind == InputSource::axisKind)
        {
            base = language->getMouseAxisText(source->index);
            if (source->mode >= 0 && source->mode <= 3)
                suffix = 212 + source->mode;
        }
    }
    else if (source->kind == InputSource::buttonKind)
        base = language->getJoystickButtonText(source->index);
    else if (source->kind == InputSource::povKind)
    {
        base = language->getJoystickPovText(source->index);
        suffix = povSuffix(source->mode);
    }
    else if (source->kind == InputSource::axisKind)
    {
        base = language->getJoystickAxisText(source->index);
        if (source->mode >= 0 && source->mode <= 3)
            suffix = 212 + source->mode;
    }
    else if (source->kind == InputSource::sliderKind)
    {
        base = language->getJoystickSliderText(source->index);
        if (source->mode >= 0 && source->mode <= 7)
            suffix = 216 + source->mode;
    }
    if (!base)
        return blank;
    return suffix < 0 ? *base : concatenateText(*base, language->getText(suffix));
}

/*
 * Turns one physical input into display text in two steps: the device and kind pick a base name
 * from the engine language's tables, and the mode picks an optional suffix text. The helpers map
 * modes and hat directions to text ids, with -1 for no suffix. The last step joins the two, or
 * gives the blank when no base name was found.
 */
#include "Game/States/FrontEnd/DescribeInputSource.h"

#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/EngineLanguage.h"
#include "GameEngine/Managers/Subsystems/Input/InputSource.h"
#include "GameEngine/Scene/ScreenText.h"

namespace
{
// Engine texts of the suffixes: axis modes 0 to 3, slider modes 0 to 7, hat directions.
constexpr int firstAxisModeText = 212;
constexpr int firstSliderModeText = 216;
struct HatDirection
{
    int direction;
    int text;
};
// Diagonals are sums of two single directions, so 257 is 256 + 1 and 4112 is 4096 + 16. A sum
// without an entry, such as 17, gets no suffix.
constexpr HatDirection hatDirections[] = {{0, 224},   {1, 225},    {16, 226},   {256, 227}, {4096, 228},
                                          {257, 229}, {4097, 230}, {272, 231},  {4112, 232}};

int hatDirectionText(int direction)
{
    for (const HatDirection& hat : hatDirections)
        if (hat.direction == direction)
            return hat.text;
    return -1;
}

// A mode outside 0 to count - 1 gets no suffix: slider mode 7 gives 216 + 7 = 223, while mode 8
// gives -1 instead of running into the hat texts at 224.
int modeText(int first, int count, int mode)
{
    return mode >= 0 && mode < count ? first + mode : -1;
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
    {
        base = language->getKeyText(source->index);
    }
    else if (source->device == InputSource::mouseDevice)
    {
        if (source->kind == InputSource::buttonKind)
            base = language->getMouseButtonText(source->index);
        else if (source->kind == InputSource::axisKind)
        {
            base = language->getMouseAxisText(source->index);
            suffix = modeText(firstAxisModeText, 4, source->mode);
        }
    }
    else if (source->device >= 0)
    {
        // Device numbers from 0 up are joysticks; a kind without a case here leaves base null, so
        // the result is the blank.
        switch (source->kind)
        {
        case InputSource::buttonKind:
            base = language->getJoystickButtonText(source->index);
            break;
        case InputSource::povKind:
            base = language->getJoystickPovText(source->index);
            suffix = hatDirectionText(source->mode);
            break;
        case InputSource::axisKind:
            base = language->getJoystickAxisText(source->index);
            suffix = modeText(firstAxisModeText, 4, source->mode);
            break;
        case InputSource::sliderKind:
            base = language->getJoystickSliderText(source->index);
            suffix = modeText(firstSliderModeText, 8, source->mode);
            break;
        default:
            break;
        }
    }
    if (!base)
        return blank;
    return suffix < 0 ? *base : concatenateText(*base, language->getText(suffix));
}

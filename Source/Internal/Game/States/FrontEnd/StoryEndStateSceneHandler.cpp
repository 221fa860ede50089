#include "Game/States/FrontEnd/StoryEndStateSceneHandler.h"

#include "Game/States/FrontEnd/ScreenConstants.h"

StoryEndStateSceneHandler::StoryEndStateSceneHandler()
    : DemoEndStateSceneHandler(Settings{"Story end", ScreenConstants::StoryEndFlashMaterial, 3.0f, {207, 208}})
{
    buildFlakeScene();
}

/*
 * Keeps a state id and its play-state answer for later queries.
 */
#include "Game/States/ShellStateSceneHandler.h"

ShellStateSceneHandler::ShellStateSceneHandler(int stateId, bool playState)
    : stateId(stateId), playState(playState)
{
}

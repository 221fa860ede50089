#pragma once
// Dispatches goal events and keeps the level's goal view. For now a shell: its mission manager
// and the target position query, which logs each call.

#include "Game/Rules/MissionManager.h"

#include <OgreVector.h>

#include <vector>

class GoalManager
{
public:
    // Writes the current target position into out and answers it.
    Ogre::Vector3 getTargetPosition(Ogre::Vector3& out);
    // A goal event from the world (keys, dungeons, items); the shell logs and records it.
    void onEvent(int code);

    std::vector<int> receivedEvents;

    MissionManager missionManager;
    Ogre::Vector3 targetPosition = Ogre::Vector3::ZERO;
};

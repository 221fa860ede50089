#include "Game/Units/Players/PlayerManager.h"

#include "Game/Units/Players/Player.h"

void PlayerManager::update()
{
    for (const auto& entry : pool.getActive())
        entry.object->update();
}

void PlayerManager::updateFrame()
{
    for (const auto& entry : pool.getActive())
        entry.object->updateFrame();
}

int PlayerManager::countHumanPlayers() const
{
    int count = 0;
    for (const auto& entry : pool.getActive())
        if (entry.object->asHumanPlayer())
            ++count;
    return count;
}

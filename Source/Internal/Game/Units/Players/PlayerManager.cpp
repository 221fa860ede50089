/*
 * Passes the logic step and the frame to the pool's active players, and counts the humans by
 * asking each player for its HumanPlayer cast.
 */
#include "Game/Units/Players/PlayerManager.h"

#include "Game/Units/Players/Player.h"

void PlayerManager::update()
{
    pool.forEachActive([](Player* player) { player->update(); });
}

void PlayerManager::updateFrame()
{
    pool.forEachActive([](Player* player) { player->updateFrame(); });
}

int PlayerManager::countHumanPlayers() const
{
    int count = 0;
    for (const auto& entry : pool.getActive())
        if (entry.object->asHumanPlayer())
            ++count;
    return count;
}

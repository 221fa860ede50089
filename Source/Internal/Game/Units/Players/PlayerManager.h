#pragma once
// Keeps the players (the human players and the adversary) in a pool of plain objects and
// forwards the logic step and the frame to each of them. The game modes and screens that create
// players add them.

#include "Game/World/Elements/ObjectPool.h"
#include "Game/World/Elements/PoolManager.h"


class Player;

class PlayerManager : public PoolManager
{
public:
    static constexpr int32_t poolCapacity = 2;

    PlayerManager() : pool(poolCapacity) {}
    ~PlayerManager() override { pool.clear(); }
    PlayerManager(const PlayerManager&) = delete;
    PlayerManager& operator=(const PlayerManager&) = delete;

    void update() override;
    void updateFrame() override;
    // Deletes every player.
    void clear() override { pool.clear(); }
    int countHumanPlayers() const;

    ObjectPool<Player>& getPool() { return pool; }

private:
    ObjectPool<Player> pool;
};

/*
 * Hands out spawners, either by resetting a pooled one of the same kind or by building one from
 * that kind's XML template. Both ways then meet in the same steps, which apply the area's colour
 * and draw new random size factors where the template gives a scale deviation. A new spawner joins
 * the pool after the check that it was built.
 */
#include "Game/World/LevelStructures/SpawnerManager.h"

#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/SessionManager.h"
#include "Game/World/LevelStructures/Spawner.h"
#include "GameEngine/Foundation/RandomGenerator.h"
#include "GameEngine/Foundation/Singleton.h"

SpawnerManager::SpawnerManager() : PooledElementManager(poolCapacity) {}

SpawnerManager::~SpawnerManager() = default;

std::string SpawnerManager::templatePath(int kind)
{
    return "..//XML//Spawners//Spawner" + std::to_string(kind) + ".xml";
}

void SpawnerManager::scaleBounds(float deviation, float& low, float& high)
{
    // A deviation of 0.2 gives 0.8 to 1.2. One of 1.5 would put the low bound at -0.5, and the
    // floor keeps the size from becoming zero or negative.
    low = std::max(1.0f - deviation, 0.01f);
    high = 1.0f + deviation;
}

Spawner* SpawnerManager::createSpawner(int kind, const Ogre::Vector3& position, const Ogre::Quaternion& orientation)
{
    if (kind < 0 || kind > 2)
        return nullptr;
    const SessionManager* session = Singleton<SessionManager>::instance;
    Player* owner = session ? session->enemyNestOwner : nullptr;
    Spawner* spawner = nullptr;
    if (Element* pooled = pool.acquire(kind))
    {
        spawner = static_cast<Spawner*>(pooled);
        spawner->reset(owner, &position, &orientation);
    }
    else
    {
        const std::string path = templatePath(kind);
        spawner = new Spawner(owner, path, &position, &orientation);
        if (Element::discardIfNotBuilt(spawner, path))
            return nullptr;
        pool.add(spawner, kind);
    }
    const AreaCatalogue* areas = Singleton<AreaCatalogue>::instance;
    const Ogre::ColourValue c = areas ? areas->getCurrentColour() : Ogre::ColourValue::White;
    static const std::vector<std::string> parts{"AltarLight", "WhiteChrome"};
    spawner->setMaterialParameters(c, Ogre::ColourValue(c.r * 0.5f, c.g * 0.5f, c.b * 0.5f, c.a), &parts, true);
    const float deviation = spawner->getScaleDeviationFactor();
    if (deviation > 0.0f)
    {
        float low = 0.0f;
        float high = 0.0f;
        scaleBounds(deviation, low, high);
        RandomGenerator& random = RandomGenerator::shared();
        Ogre::Vector3 factors;
        factors.z = random.uniform(low, high);
        factors.y = random.uniform(low, high);
        factors.x = random.uniform(low, high);
        // The factors apply to the initial scale, not the present one, so a spawner reused many
        // times does not drift in size.
        spawner->setScale(spawner->getInitialScale() * factors);
    }
    return spawner;
}

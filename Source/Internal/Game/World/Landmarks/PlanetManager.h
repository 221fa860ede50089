#pragma once
// Builds the planets of the solar system from the planets file, shows or hides them as the
// player moves between areas and tours, and answers their mean position and sizes. Planets are
// built once per play state and never recycled.

#include "Game/World/Elements/PooledElementManager.h"

#include <string>
#include <vector>

class Planet;

class PlanetManager : public PooledElementManager
{
public:
    static constexpr int32_t poolCapacity = 100;
    static constexpr int32_t sunType = 1;
    static constexpr int32_t planetType = 2;
    static const char* const planetsPath;

    PlanetManager();

    // One planet per "PLANET" element up to the "Number" of the first "PLANETS" element; a sun is
    // pass-through and not simulated. A file that does not open, or an entry without
    // "PlanetData", builds nothing (logged).
    void readPlanets(const std::string& path);
    void showPlanets();
    void hidePlanets();
    // The mean position of the planets; zero without one.
    Ogre::Vector3 getMeanPosition() const;
    const std::vector<float>& getPlanetSizes() const { return planetSizes; }

    // Planets stay: the step only updates them.
    void update() override;
    void clear() override;

private:
    std::vector<float> planetSizes;
};

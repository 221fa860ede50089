#include "Game/Rules/AreaCatalogue.h"

#include "Game/Rules/ColourScaling.h"
#include "Game/Rules/SessionManager.h"
#include "Game/ShellLog.h"
#include "GameEngine/Foundation/Singleton.h"

#include <string>

namespace
{
Ogre::ColourValue sessionColour()
{
    const SessionManager* session = Singleton<SessionManager>::instance;
    return session ? session->primeColour : Ogre::ColourValue::White;
}
}

bool AreaCatalogue::isAreaLimbus(int index) const
{
    return index >= 0 && index < getAreaCount() && areas[static_cast<size_t>(index)].limbus;
}

bool AreaCatalogue::isLevelSecondary(int area, int level) const
{
    if (area < 0 || area >= getAreaCount())
        return false;
    const std::vector<Level>& levels = areas[static_cast<size_t>(area)].levels;
    return level >= 0 && level < static_cast<int>(levels.size()) && levels[static_cast<size_t>(level)].secondary;
}

Ogre::ColourValue AreaCatalogue::getCurrentColour() const
{
    return sessionColour();
}

Ogre::ColourValue AreaCatalogue::getCurrentMainColour() const
{
    if (currentArea >= 0 && currentArea < getAreaCount())
        return areas[static_cast<size_t>(currentArea)].mainColour;
    return sessionColour();
}

Ogre::ColourValue AreaCatalogue::getAreaMainColour(int index) const
{
    if (index >= 0 && index < getAreaCount())
        return areas[static_cast<size_t>(index)].mainColour;
    return getCurrentMainColour();
}

Ogre::ColourValue AreaCatalogue::getLimbusColour() const
{
    for (const Area& area : areas)
        if (area.limbus)
            return area.mainColour;
    Ogre::ColourValue colour = sessionColour();
    scaleColourToBrightness(colour, 0.7f);
    return colour;
}

void AreaCatalogue::setPendingHandOver(int area)
{
    pendingHandOver = area;
    logShellCall("Area catalogue", "pending hand-over of area " + std::to_string(area));
}

template <typename Counted>
int AreaCatalogue::countLevelsWhere(Counted counted) const
{
    int count = 0;
    for (const Area& area : areas)
        for (const Level& level : area.levels)
            count += counted(area, level) ? 1 : 0;
    return count;
}

int AreaCatalogue::countLevels() const
{
    return countLevelsWhere([](const Area&, const Level&) { return true; });
}

int AreaCatalogue::countLimbusLevels() const
{
    return countLevelsWhere([](const Area& area, const Level&) { return area.limbus; });
}

int AreaCatalogue::countSecondaryLevels() const
{
    return countLevelsWhere([](const Area& area, const Level& level) { return !area.limbus && level.secondary; });
}

float AreaCatalogue::getCompletionRatio(int index) const
{
    if (index < 0 || index >= getAreaCount())
        return 1.0f;
    const Area& area = areas[static_cast<size_t>(index)];
    if (area.isComplete())
        return 1.0f;
    const std::string& text = area.completion;
    int total = 0;
    int done = 0;
    for (char c : text)
        if (c != 'X')
        {
            ++total;
            done += c != '0' ? 1 : 0;
        }
    return static_cast<float>(done) / static_cast<float>(total);
}

bool AreaCatalogue::isAllComplete() const
{
    for (const Area& area : areas)
        if (!area.isComplete())
            return false;
    return true;
}

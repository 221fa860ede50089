#pragma once
// A large static world element of the solar system, placed from an entry of the planets file. A
// planet with coronas is a star: camera-facing coronas pulse around it and a sun cortex turns on
// its surface. Every planet has an atmosphere: player units that come near are told they entered
// it, the camera's veil takes the atmosphere colour and thickens as the camera sinks in, a
// warning repeats faster the deeper the camera goes, and a physical affector surrounds the
// planet while anyone is near. Bodies that touch a planet are swallowed.

#include "Game/World/Fields/Affector.h"
#include "Game/World/Elements/StaticElement.h"

#include <vector>

class ModelObject;

class Planet : public StaticElement, public AffectorHolder
{
public:
    static constexpr float atmosphereDepth = 1000.0f;
    // The most coronas a star may have.
    static constexpr int maximumCoronas = 8;
    static constexpr float affectorReach = 5000.0f;
    // Notification of a star swallowing a player unit, with its title and data texts.
    static constexpr int swallowNotification = 16;
    static constexpr int swallowTitleText = 374;
    static constexpr int swallowDataText = 400;

    // Builds the planet from its "PLANET" element; nothing with none.
    explicit Planet(XmlElement* element);
    ~Planet() override;

    // Releases the affector, clears the counter, restarts the coronas and the marker programs.
    void restart();
    const Ogre::Vector3& getAtmosphereColour() const { return atmosphereColour; }
    int getCoronaCount() const { return coronaCount; }
    bool isUsedAsSun() const { return usedAsSun; }
    // The affector manager took the affector back.
    void dropAffector(Affector* taken) override;

    void reset(Player* owner, const Ogre::Vector3* position, const Ogre::Quaternion* orientation) override;
    void saveTemplate(const std::string& path) override;
    void saveData(XmlElement* root) override;
    // The element's visuals, the coronas, the atmosphere.
    void updateVisuals() override;
    int onContact(btCollisionShape* ownPart, ContactElement* other, btCollisionShape* otherPart,
                  const Ogre::Vector3& point) override;
    void destroy(bool withEffects) override;
    void setAlphaTarget(float a) override;
    void setQueryFlags(uint32_t flags) override;

    // The corona scale base by distance to the viewpoint: 1.3 near (1,000,000), 0.97 far.
    static float coronaBase(float distance);
    // The corona alpha over its pulse: up to 1 at half a pulse, back to 0 at its end.
    static float coronaAlpha(float phase);

    float getSurfaceRadius() const { return getLargestScale(); }
    float getAtmosphereRadius() const { return getLargestScale() + atmosphereDepth; }
    float getAffectorRadius() const { return getLargestScale() + affectorReach; }
    int getUnitsInside() const { return unitsInside; }
    Affector* getAffector() const { return affector; }
    const std::vector<float>& getCoronaPhases() const { return coronaPhases; }
    const std::vector<ModelObject*>& getCoronas() const { return coronas; }
    ModelObject* getSunCortex() const { return sunCortex; }
    // The depth factor of the last atmosphere step that reached the cameras (0 at the surface).
    float getDepth() const { return depth; }

private:
    void loadPlanetData(XmlElement* element);
    void initialise();
    void buildCoronas();
    void restartCoronas();
    void animateCoronas();
    void updateAtmosphere();
    void startMarkers();
    void releaseAffector();

    int coronaCount = 0;
    bool usedAsSun = false;
    std::vector<ModelObject*> coronas; // owned
    ModelObject* sunCortex = nullptr;  // owned
    std::vector<float> coronaPhases;
    int unitsInside = 0;
    Ogre::Vector3 atmosphereColour = Ogre::Vector3::ZERO;
    Affector* affector = nullptr;
    uint32_t lastWarningMs = 0;
    float depth = 0.0f;
};

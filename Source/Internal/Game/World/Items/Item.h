#pragma once
// Base of every collectable object of a level. An item is an element read from an "ITEM" file;
// it adds a pulsing marker ring that faces the viewers, an optional pull towards the player's
// ship, the collection protocol driven by contacts (only the session's player unit collects, and
// only items of its own player), and the respawn cycle of the area markers. The kinds differ in
// their reaction to being collected, their start step, timers and sounds.

#include "Game/World/Elements/Element.h"

#include <OgreUTFString.h>

#include <cstdint>
#include <memory>
#include <string>

class ItemMarker;
class ModelObject;

class Item : public Element
{
public:
    Item(Player* owner, const std::string& path, const Ogre::Vector3* position, const Ogre::Quaternion* orientation);
    ~Item() override;

    void reset(Player* owner, const Ogre::Vector3* position, const Ogre::Quaternion* orientation) override;
    void saveTemplate(const std::string& path) override;
    void saveData(XmlElement* root) override;
    void update() override;
    void updateVisuals() override;
    bool isSwallowable() override { return false; }
    int onContact(btCollisionShape* ownPart, ContactElement* other, btCollisionShape* otherPart,
                  const Ogre::Vector3& point) override;
    int getCollisionGroup() const override { return 8; }
    Item* asItem() override { return this; }
    void setQueryFlags(uint32_t flags) override;
    void setMaterialParameters(const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
                               const std::vector<std::string>* names, bool resnapshot) override;
    void setMaterialColour(float factor, float red, float green, float blue, const std::vector<std::string>* names,
                           bool skipDiffuse, bool skipEmissive) override;
    void translate(const Ogre::Vector3& d) override;
    void applyAlpha(float a) override;

    // The item's own operations.
    virtual void onCollected(Element* collector, btCollisionShape* collectorPart) = 0;
    virtual void beforeCollected(Element* /*collector*/) {}
    virtual void playCollectSound();
    virtual ItemMarker* asItemMarker() { return nullptr; }
    virtual Ogre::Vector3& getAttachPosition() { return attachPosition; }
    virtual void afterCollected();
    virtual bool isAttracted() { return false; }
    // Gauge items show their counter; the bonus starts its timer. Other kinds ignore both.
    virtual void updateCounterText(float /*value*/) {}
    virtual void startBonusTimer(float /*seconds*/) {}

    // Puts the item on the altar as display index (the flag says it is shown there): its first
    // two visual parts (the hulls in order, then the marker ring) go to render layer 14, the
    // others to layer 8.
    void setAltarDisplay(int index, bool shown);
    static constexpr int altarFrontLayer = 14;
    static constexpr int altarBackLayer = 8;
    int getAltarDisplayIndex() const { return altarDisplayIndex; }
    bool isOnAltarDisplay() const { return altarDisplayShown; }

    // Starts the respawn cycle now: hidden for 10 s, back over 2 s, no contacts meanwhile.
    void startRespawn();
    bool isCollected() const { return collected; }
    void setCollected(bool value) { collected = value; }
    ModelObject* getMarkerModel() const { return markerModel.get(); }
    // The ring's scale at the start of each pulse, where it is drawn whole; it grows to
    // ringLargestSize and fades.
    static constexpr float ringRestingSize = 10.5f;
    static constexpr float ringLargestSize = 100.0f;
    const std::string& getMarkerFileName() const { return markerFileName; }
    float getRingProgress() const { return ringProgress; }
    float getRespawnPhase() const { return respawnPhase; }
    uint32_t getRespawnStart() const { return respawnStart; }

    // Whether the element is the session's player unit (the only collector).
    static bool isSessionPlayerUnit(Element* element);
    // The goal event through the goal manager.
    static void sendGoalEvent(int code);
    // A scoring hit without charge through the score manager.
    static void registerScore(int64_t points);
    // The standard award of the current mode (score attack counts light columns).
    static int64_t standardAward();
    // An effect at the zero position.
    static void playEffect(int soundId, float volume, float pitchSpread);

protected:
    // Starts kind on marker program index of the main hull, endless, at the time multiplier, and
    // sets every marker to the on/off value; a program that forces another kind refuses both.
    void startMarkerProgram(size_t index, int kind, int speed, int value);
    // Program 14 on every marker program of the main hull (time multiplier 2, markers on).
    void startProgram14();
    // Programs 14, 15, 13 in turn over the main hull's marker programs.
    void startPrograms14To13();
    size_t markerProgramCount() const;

    bool collected = false;
    Ogre::Vector3 attachPosition = Ogre::Vector3::ZERO;
    std::string markerFileName;
    std::unique_ptr<ModelObject> markerModel;
    float ringProgress = 0.0f;
    float respawnPhase = -1.0f;
    uint32_t respawnStart = 0;
    int altarDisplayIndex = -1;
    bool altarDisplayShown = false;

private:
    void placementSetUp(bool construction);
    void ringStep();
    void respawnStep();
};

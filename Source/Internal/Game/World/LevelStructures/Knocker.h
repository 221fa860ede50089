#pragma once
// A static element the player operates by shooting it: a puzzle button, or an option button
// whose knock changes a setting or a colour. Its ability type chooses what a knock does through
// the knocker manager (0 and 1 advance its puzzle, 2 to 9 are the manager's buttons, -1 and 10
// do nothing). It shows its state with the marker programs of its hulls: a short queue of on/off
// states, each held for half a second of game time.

#include "Game/World/Elements/Element.h"

#include <cstdint>
#include <vector>

struct KnockerPuzzle;

class Knocker : public Element
{
public:
    static constexpr int lowestAbility = -1;
    static constexpr int highestAbility = 10;
    // Game milliseconds that each queued state stays shown.
    static constexpr uint32_t stateMilliseconds = 500;

    Knocker(Player* owner, const std::string& path, const Ogre::Vector3* position,
            const Ogre::Quaternion* orientation);
    ~Knocker() override;

    void reset(Player* owner, const Ogre::Vector3* position, const Ogre::Quaternion* orientation) override;
    void saveTemplate(const std::string& path) override;
    void saveData(XmlElement* root) override;
    // The element's frame work, then the light queue.
    void updateVisuals() override;
    int onContact(btCollisionShape* ownPart, ContactElement* other, btCollisionShape* otherPart,
                  const Ogre::Vector3& point) override;
    // A shot of a human player's element knocks, when no light is pending and the links rest;
    // a knocker takes no damage.
    float applyHit(Element* source, float amount, btCollisionShape* part, const Ogre::ColourValue* hitColour,
                   int mode) override;
    bool isSwallowable() override { return false; }
    int getCollisionGroup() const override { return getMass() != 0.0f ? 11 : 12; }

    void knock();
    // Appends a state to show; a type-1 knocker never queues off, and the queue holds two at most.
    void queueLight(bool on);
    // Forgets the state last shown (puzzles do this when they fail or switch).
    void clearLit() { lit = false; }
    void restart();
    void setAllMarkers(bool on);

    int getAbilityType() const { return abilityType; }
    int getLightPhase() const { return lightPhase; }
    const std::vector<bool>& getLightQueue() const { return lightQueue; }
    bool isLit() const { return lit; }
    KnockerPuzzle* getPuzzle() const { return puzzle; }
    void setPuzzle(KnockerPuzzle* record) { puzzle = record; }
    // The element whose puzzle the knocker advances (the element its puzzle moves).
    Element* getPuzzleElement() const;

private:
    void loadKnockerData(XmlElement* root);

    int abilityType = 0;
    int lightPhase = 0;
    std::vector<bool> lightQueue;
    bool lit = false;
    uint32_t lightStart = 0;
    KnockerPuzzle* puzzle = nullptr; // the knocker manager's record, not owned
};

#pragma once
// The static element at the heart of a level's altar: it carries the sacred position, the offsets
// at which the shrine manager places up to two gates beside it, an optional progress wheel that
// plays the story's progress (and, at its end, the final show), and a row of small glyph
// prompters, one per thisauros location, on which the shrine manager shows the thisauros
// collected so far. Its own prompter shows the goal manager's souls counter in glyph numerals.

#include "Game/World/Elements/StaticElement.h"

#include <vector>

class Milestone;

class Shrine : public StaticElement
{
public:
    // Thisauros prompters: font, material scheme and character height.
    static const char* const thisaurosFont;
    static const char* const thisaurosScheme;
    static constexpr float thisaurosCharacterHeight = 0.05f;

    // No owner. A file without a "SHRINE" root holding "ShrineData" is no shrine: logged and not
    // built (the manager then places none).
    Shrine(const std::string& path, const Ogre::Vector3* position, const Ogre::Quaternion* orientation);
    ~Shrine() override;

    // Builds the progress wheel on the main hull when the file asked for one and none stands yet:
    // the manager calls this at every scene set-up, and a shrine keeps the wheel it has.
    void buildProgressWheel();

    void reset(Player* owner, const Ogre::Vector3* position, const Ogre::Quaternion* orientation) override;
    void saveTemplate(const std::string& path) override;
    void saveData(XmlElement* root) override;
    // The element's visuals, the thisauros prompters, then the wheel (with a pending start).
    void updateVisuals() override;
    int onContact(btCollisionShape* ownPart, ContactElement* other, btCollisionShape* otherPart,
                  const Ogre::Vector3& point) override;
    void applyAlpha(float a) override;
    void translate(const Ogre::Vector3& d) override;
    void setMaterialColour(float factor, float red, float green, float blue, const std::vector<std::string>* names,
                           bool skipDiffuse, bool skipEmissive) override;
    void setMaterialParameters(const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
                               const std::vector<std::string>* names, bool resnapshot) override;
    void setQueryFlags(uint32_t flags) override;

    const Ogre::Vector3& getSacredPositionOffset() const { return sacredPositionOffset; }
    bool hasFirstGate() const { return firstGate; }
    const Ogre::Vector3& getFirstGateOffset() const { return firstGateOffset; }
    bool hasSecondGate() const { return secondGate; }
    const Ogre::Vector3& getSecondGateOffset() const { return secondGateOffset; }
    // One per thisauros location; each keeps its "ThisaurosOffset" as its base offset.
    const std::vector<Prompter*>& getThisaurosPrompters() const { return thisaurosPrompters; }
    bool hasProgressWheel() const { return progressWheelWanted; }
    const Ogre::Vector3& getProgressWheelOffset() const { return progressWheelOffset; }
    Milestone* getProgressWheel() const { return progressWheel; }
    // Set by the shrine manager when it starts the shrines before the wheel exists.
    bool wheelStartPending = false;

private:
    // False when the file holds no "ShrineData".
    bool loadShrineData(XmlElement* root);
    void readThisaurosLocations(XmlElement* root);
    // What the visual overrides pass on after the element's own work: every thisauros prompter,
    // then the wheel when it stands.
    template <typename OnPrompter, typename OnWheel>
    void passOn(OnPrompter onPrompter, OnWheel onWheel);

    Ogre::Vector3 sacredPositionOffset = Ogre::Vector3::ZERO;
    bool firstGate = false;
    Ogre::Vector3 firstGateOffset = Ogre::Vector3::ZERO; // read multiplied by the initial scale
    bool secondGate = false;
    Ogre::Vector3 secondGateOffset = Ogre::Vector3::ZERO; // scaled the same way
    std::vector<Prompter*> thisaurosPrompters; // owned
    bool progressWheelWanted = false;
    Milestone* progressWheel = nullptr; // owned; null until built
    Ogre::Vector3 progressWheelOffset = Ogre::Vector3::ZERO;
};

#pragma once
// A unit flown by the AI: every enemy ship and creature, the bosses, the souls (type 9) and the
// companions. It adds the unit type and value, the behaviour records of the unit file's "AIUNIT"
// element (the record in force answers the behaviour queries), its own agent handed to the
// owner's unit groups, the rewards a human player earns by destroying it (second source file),
// the bosses' eyes, squid and heartbeats with their voices, and damage scaled down by the story
// rounds completed. Logic thread only.

#include "Game/Units/Core/Unit.h"
#include "Game/Units/Core/UnitAIData.h"

#include <memory>
#include <vector>

class ModelObject;
class UnitAgent;

class UnitAI : public Unit
{
public:
    UnitAI(Player* owner, const std::string& path, const Ogre::Vector3* position,
           const Ogre::Quaternion* orientation, int unitType);
    ~UnitAI() override;

    // Element, compound and unit operations the AI unit replaces.
    void reset(Player* owner, const Ogre::Vector3* position, const Ogre::Quaternion* orientation) override;
    void saveData(XmlElement* root) override;
    void update() override;
    void updateVisuals() override;
    bool isSwallowable() override { return !isBoss(); }
    // Units of one type never hurt each other, and nothing of the AI hurts a boss.
    bool canHit(Element* target) override;
    float applyHit(Element* source, float amount, btCollisionShape* part, const Ogre::ColourValue* hitColour,
                   int mode) override;
    // The kill rewards: souls, points with a flash, item drops; and the weak-point bonus.
    void reportKillFirst() override;
    void reportKillSecond() override;
    void onVitalHullLost(Component* hull) override;
    void reportKillThird() override;
    void setTextColour(const Ogre::ColourValue&) override {}
    int onContact(btCollisionShape* ownPart, ContactElement* other, btCollisionShape* otherPart,
                  const Ogre::Vector3& point) override;
    int getCollisionGroup() const override { return unitType == 9 ? 13 : 3; }
    UnitAI* asUnitAI() override { return this; }
    void setScale(const Ogre::Vector3& v) override;
    void setMaterialParameters(const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
                               const std::vector<std::string>* names, bool resnapshot) override;
    void setMaterialColour(float factor, float red, float green, float blue, const std::vector<std::string>* names,
                           bool skipDiffuse, bool skipEmissive) override;
    void translate(const Ogre::Vector3& d) override;
    void setAlpha(float a) override;
    // The boss models fade with the body, and go with it.
    void applyAlpha(float a) override;
    void destroy(bool withEffects) override;
    bool hasActiveWeapon() override { return unitType != 1 && unitType != 8 && unitType != 9; }
    void respawn(const Ogre::Vector3& position, const Ogre::Quaternion& orientation,
                 const Ogre::Vector3& direction) override;
    void setShowcaseMode(bool) override {}
    bool isInputEnabled() const override { return inputEnabled; }
    void setInputEnabled(bool value) override;
    void setSelected(bool) override {}
    int getUnitType() const override { return unitType; }
    // The behaviour queries answer the record in force; without records the unit's base answers.
    int getFormationType() const override;
    int getGroupBehaviourType() const override;
    int getBehaviourType() const override;
    int getGroupAttackBehaviourType() const override;
    int getAttackBehaviourType() const override;
    float getGroupAttackSpeed() const override;
    float getAttackSpeed() const override;
    float getFormationSeparationMultiplier() const override;
    float getGroupBehaviourDistance() const override;
    float getBehaviourDistance() const override;
    float getUnitValue() const override { return unitValue; }

    // The AI unit's own operations.
    virtual void updateEyes();
    virtual void updateVoice();
    virtual void updateHeartbeat();
    virtual bool isHurtVoiceMuted() const;
    // Types 5, 6, 7, 15, 16, 18 and 19 are bosses.
    virtual bool isBoss() const;
    virtual void setVisualsAlpha(float a);
    // The record at min(count - 1, hull layer); null without records.
    virtual const UnitAIData* getCurrentBehaviour() const;

    // The hull's heartbeat, the same scheme as the squid's.
    void updatePulse();
    // A placed unit turning solid: the unit's own step, then its visuals as at a reset; a soul
    // keeps the colour it carries across both.
    void finishMaterialising() override;
    void resetVisuals();
    UnitAgent* getAgent() const { return agent.get(); }
    const std::vector<std::unique_ptr<UnitAIData>>& getBehaviours() const { return behaviours; }
    bool hasEyeVisuals() const { return eyeVisuals; }
    bool hasSquidVisuals() const { return squidVisuals; }
    bool isHullPulseOn() const { return hullPulseOn; }
    float getEyeAlpha() const { return eyeAlpha; }
    float getSquidPulse() const { return squidPulse; }
    float getHullPulse() const { return hullPulse; }
    ModelObject* getEyeModel() const { return eyeModel.get(); }
    ModelObject* getCortexModel() const { return cortexModel.get(); }
    ModelObject* getSquidModel() const { return squidModel.get(); }

    // One step of the heartbeat scheme: pulse p, life ratio clamped to [0.1, 1], dt seconds;
    // answers true when the beat reached its top (the beat sound plays then).
    static bool stepPulse(float& pulse, float lifeRatio, float seconds);
    // The damage an AI unit takes of amount at the progression factor of the story rounds.
    static float scaleDamage(float amount, float progression);
    // The record index in force for count records at the hull layer; -1 without records.
    static int recordIndex(int count, int layer);

private:
    void loadAIData(XmlElement* root);
    void setUp();
    void createVisuals();
    void createSquid();
    void startMarkerPrograms();
    // Type 25 takes the hull layer of the boss calls (1 in story and arcade play).
    void applyTrialLayer();
    void playHurtVoice();
    // Places the eye, cortex and squid models at the unit's position.
    void placeVisuals();
    // The main hull's life ratio clamped to [0.1, 1].
    float clampedLifeRatio() const;
    // The main hull's model at its scale times factor, at once or deferred.
    void scaleHullModel(float factor);

    std::unique_ptr<UnitAgent> agent;
    int unitType;
    float unitValue = -1.0f;
    bool inputEnabled = false;
    bool eyeVisuals = false;
    float eyeAlpha = 0.0f;
    std::unique_ptr<ModelObject> eyeModel;
    std::unique_ptr<ModelObject> cortexModel;
    bool squidVisuals = false;
    float squidPulse = 0.0f;
    std::unique_ptr<ModelObject> squidModel;
    bool hullPulseOn = false;
    float hullPulse = 0.0f;
    uint32_t voiceTime = 0;
    std::vector<std::unique_ptr<UnitAIData>> behaviours;
};

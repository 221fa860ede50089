#pragma once
// The AI movement container of a unit file's "MOVEMENTAI" section: it builds and owns the
// behaviour of the section's "AIModuleMovementType" (0 to 6; another value builds none, with a
// log line), steps it every logic step while the owner is computer controlled and not braking,
// and passes the compound's target calls on to it.

#include "Game/Units/Modules/ModuleMovement.h"

#include <memory>

class AIModuleMovement;

class ModuleMovementAI : public ModuleMovement
{
public:
    ModuleMovementAI(Compound* owner, XmlElement* root);
    ~ModuleMovementAI() override;

    void reset() override;
    void update() override;
    void save(XmlElement* root) override;
    // The floating-origin shift.
    void translate(const Ogre::Vector3& d) override;
    MovementBehaviour* getBehaviour() const override;
    // The element whose hull the behaviour follows; null when it follows none.
    Element* getTarget() override;
    // Follows the element's main hull (a non-zero a asks for full speed, a non-zero b waits for
    // its death); null clears the followed hull.
    void setTarget(Element* target, float a, float b) override;
    // Whether the behaviour's order is done (false without a behaviour).
    bool getBehaviourFlag() override;
    Element* getBehaviourObject() override { return getTarget(); }

    // The behaviour's target forwarders; nothing, false or null without a behaviour.
    virtual Component* getTargetComponent() const;
    virtual void setTargetComponent(Component* component, bool fullSpeed, bool untilDead);
    virtual bool isTargetDone() const;
    virtual void restartBehaviour();
    // Sets the behaviour's fixed target: point and velocity, a non-zero a asking for full speed,
    // a non-zero b waiting for the death of a followed element (none here).
    virtual void moveTo(const Ogre::Vector3& point, const Ogre::Vector3& velocity, int a, int b);

    AIModuleMovement* getAIBehaviour() const { return behaviour.get(); }

private:
    std::unique_ptr<AIModuleMovement> behaviour;
};

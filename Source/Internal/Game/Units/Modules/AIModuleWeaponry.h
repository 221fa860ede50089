#pragma once
// The behaviour that decides, once per logic step, whether a computer unit's weapons fire: with
// a target in reach it presses every weapon group that is ready or already engaged, otherwise it
// releases the engaged ones. Bosses always fire; units that shoot only near their movement
// target, members of groups that attack one at a time and human targets that face away hold.
// The target comes from outside (the unit's group or agent) and is kept until replaced.

class Element;
class ModuleWeaponryWeaponsAI;
class XmlElement;

class AIModuleWeaponry
{
public:
    explicit AIModuleWeaponry(ModuleWeaponryWeaponsAI* weaponry);
    virtual ~AIModuleWeaponry() = default;
    AIModuleWeaponry(const AIModuleWeaponry&) = delete;
    AIModuleWeaponry& operator=(const AIModuleWeaponry&) = delete;

    // The holder's logic step: one decision.
    virtual void step();
    // The firing decision.
    virtual void update();
    virtual void save(XmlElement* element) const;
    virtual Element* getTarget() const { return target; }
    virtual void setTarget(Element* value) { target = value; }
    virtual ModuleWeaponryWeaponsAI* getModule() const { return weaponry; }
    virtual Element* getUnit() const { return unit; }
    virtual float getSecondsSinceStamp() const;
    virtual bool isGroupReady(int group) const;
    virtual bool isAnyReady() const;
    virtual bool isGroupEngaged(int group) const;
    virtual int getFirstEngagedGroup() const;
    virtual void pressGroup(int group);
    virtual void releaseGroup(int group);

    // The decision of the step: true fires, false holds.
    virtual bool decide();
    ModuleWeaponryWeaponsAI* getWeaponry() const { return weaponry; }
    int getKind() const { return kind; }
    // Logic steps taken.
    int getStepCount() const { return steps; }

private:
    void fire();
    void hold();

    int kind = 1;
    ModuleWeaponryWeaponsAI* weaponry; // not owned
    Element* unit;                     // not owned
    Element* target = nullptr;         // not owned
    unsigned stamp = 0;
    int steps = 0;
};

#pragma once
// The behaviour that decides when a computer unit's weapon groups fire. For now idle: it keeps
// its target and logs its first step.

class Element;
class ModuleWeaponryWeaponsAI;

class AIModuleWeaponry
{
public:
    explicit AIModuleWeaponry(ModuleWeaponryWeaponsAI* weaponry);
    virtual ~AIModuleWeaponry() = default;
    AIModuleWeaponry(const AIModuleWeaponry&) = delete;
    AIModuleWeaponry& operator=(const AIModuleWeaponry&) = delete;

    virtual void step();
    virtual Element* getTarget() const { return target; }
    virtual void setTarget(Element* value) { target = value; }

    ModuleWeaponryWeaponsAI* getWeaponry() const { return weaponry; }
    int getStepCount() const { return steps; }

private:
    ModuleWeaponryWeaponsAI* weaponry;
    Element* target = nullptr;
    int steps = 0;
};

#pragma once
// One behaviour record of an AI unit, read from a child of the unit file's "AIUNIT" element: the
// formation, group and own behaviour kinds with their speeds and distances. The unit's groups,
// movement and weaponry read the record in force through the unit's behaviour queries.

class XmlElement;

class UnitAIData
{
public:
    UnitAIData() = default;
    virtual ~UnitAIData() = default;

    // Reads the record's attributes; an absent one keeps its "none" value (-1 for the kinds, 0
    // for speeds and distances, 1 for the separation multiplier), so a short record still
    // answers the same as a unit without records.
    virtual void load(const XmlElement* element);
    // Appends a "BehaviourUnitAIData" child to parent with every attribute.
    virtual void save(XmlElement* parent) const;

    virtual int getFormationType() const { return formationType; }
    virtual int getGroupBehaviourType() const { return groupBehaviourType; }
    virtual int getBehaviourType() const { return behaviourType; }
    virtual int getGroupAttackBehaviourType() const { return groupAttackBehaviourType; }
    virtual int getAttackBehaviourType() const { return attackBehaviourType; }
    virtual float getGroupAttackSpeed() const { return groupAttackSpeed; }
    virtual float getAttackSpeed() const { return attackSpeed; }
    virtual float getFormationSeparationMultiplier() const { return formationSeparationMultiplier; }
    virtual float getGroupBehaviourDistance() const { return groupBehaviourDistance; }
    virtual float getBehaviourDistance() const { return behaviourDistance; }

    int formationType = -1;
    int groupBehaviourType = -1;
    int behaviourType = -1;
    int groupAttackBehaviourType = -1;
    int attackBehaviourType = -1;
    float groupAttackSpeed = 0.0f;
    float attackSpeed = 0.0f;
    float formationSeparationMultiplier = 1.0f;
    float groupBehaviourDistance = 0.0f;
    float behaviourDistance = 0.0f;
};

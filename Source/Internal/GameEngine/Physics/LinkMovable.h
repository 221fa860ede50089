#pragma once
// A movable link: a rigid link (without adding mass) whose second hull the link's programmed
// movements turn, slide and stretch relative to the first, every logic step: the hull is detached,
// moved and attached again in its new pose.

#include "GameEngine/Physics/LinkMotion.h"
#include "GameEngine/Physics/LinkRigid.h"

class LinkMovable : public LinkRigid
{
public:
    // Reads the movements ("LinkMovableData") after the common data; the type is always movable.
    LinkMovable(ComponentOwner* owner, Structure* structure, XmlElement* element);

    // Offsets and every movement back to the start.
    void reset() override { motion.reset(); }
    void load(XmlElement* element) override { motion.load(element); }
    void save(XmlElement* element) override;
    // One logic step of the movements; invisible structures do not move.
    void update() override;
    bool hasHulls() const override { return bothIndices(); }
    bool hasIterationsLeft(int movement) const override { return motion.hasIterationsLeft(movement); }
    bool anyIterationsLeft() const override { return motion.anyIterationsLeft(); }
    bool hasPositiveIterations(int movement) const override { return motion.hasPositiveIterations(movement); }
    bool anyPositiveIterations() const override { return motion.anyPositiveIterations(); }
    void setIterations(int movement, int n) override { motion.setIterations(movement, n); }
    void setAllIterations(int n) override { motion.setAllIterations(n); }
    void setLinkType(int) override { linkType = movableType; }

    LinkMovement* addMovement(XmlElement* element) { return motion.addMovement(element); }
    LinkMovement* addMovementWith(int type, int function, int controlState, float distancePositive,
                                  float distanceNegative, float speed, float initialOffset, const Ogre::Vector3& axis)
    {
        return motion.addMovementWith(type, function, controlState, distancePositive, distanceNegative, speed,
                                      initialOffset, axis);
    }
    const LinkMotion& getMotion() const { return motion; }

private:
    LinkMotion motion;
};

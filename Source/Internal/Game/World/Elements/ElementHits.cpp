// Hits between elements and the attachment graph that joins elements into groups.

#include "Game/World/Elements/Element.h"

#include "Game/Units/Players/Player.h"
#include "GameEngine/Physics/Component.h"

#include <algorithm>

namespace
{
// Second ids compared between the owner players of two elements; a missing owner matches none.
bool sameSecondId(const Player* a, const Player* b)
{
    // A missing owner on either side gives false, so in applyHit an element without owner can
    // still damage a projectile.
    return a && b && a->getTeam() == b->getTeam();
}
}

int Element::normaliseMode(int mode) const
{
    // Other modes collapse to -1: 0 stays 0, 1 stays 1, 7 becomes -1.
    return mode == 0 || mode == 1 ? mode : -1;
}

float Element::hitTarget(Element* target, btCollisionShape* part, float amount)
{
    return target ? target->applyHit(this, amount, part, &colour, 0) : 0.0f;
}

// Searches the whole group below this element, the most recently listed child first and its own
// hulls last. The hull returned may therefore belong to a child, and callers must check its owner.
Component* Element::findHull(btCollisionShape* part)
{
    for (auto record = children.rbegin(); record != children.rend(); ++record)
        if (Component* hull = record->child->findHull(part))
            return hull;
    return findOwnHull(part);
}

float Element::applyHit(Element* source, float amount, btCollisionShape* part, const Ogre::ColourValue* hitColour,
                        int mode)
{
    // A hit on an element already at zero life stops here, so the death steps below don't run
    // again for it.
    if (!built || getLife() == 0.0f)
        return 0.0f;
    if (asProjectile() && sameSecondId(owner, source ? source->owner : nullptr))
        return 0.0f;
    Component* struck = getMainHull();
    if (part)
    {
        // The source's canHit is asked only when a shape was struck; a hit without part goes
        // straight to the main hull.
        if (!source || !source->canHit(this))
            return 0.0f;
        struck = findHull(part);
    }
    if (!struck)
        return 0.0f;
    float result = 0.0f;
    Element* struckOwner = static_cast<Element*>(struck->getOwner());
    // A shape of an attached child is passed to that child, which runs its own checks, damage and
    // kill report. This element's life stays as it was.
    if (struckOwner != this)
        result = struckOwner ? struckOwner->applyHit(source, amount, part, hitColour, mode) : 0.0f;
    else
    {
        if (isInvulnerable() || isDying())
            return 0.0f;
        if (!absorbHit(source, amount, part, hitColour, mode))
        {
            const Ogre::ColourValue hit = hitColour ? *hitColour : Ogre::ColourValue::White;
            if (asUnitHuman())
            {
                // A human unit ignores the amount: it takes the full hit colour, is destroyed
                // after one second, and its whole maximum life counts as the damage done.
                blendColour(hit, 1.0f, false);
                destroyAfter(1.0f);
                result = getMaximumLife();
            }
            else if (Component* damaged = chooseDamagedHull(struck))
            {
                result = damaged->applyDamage(source, amount, hit, normaliseMode(mode));
                setColour(damaged->getColour(), false);
            }
        }
        // Runs even when absorbHit took the hit. The isDying test keeps a kill delay that is
        // already running from being started again.
        if (getLife() == 0.0f && !isDead() && !isDying())
            killAfter(destructionDelay);
    }
    // Only a kill by a human player's element is reported; a source without owner reports none.
    const Player* sourceOwner = source ? source->owner : nullptr;
    // Life was not zero on entry, so zero here means it ran out during this call.
    if (result > 0.0f && sourceOwner && sourceOwner->getAdversary() == 0 && getLife() == 0.0f)
        reportKill();
    return result;
}

void Element::reportKill()
{
    if (!reportsKill)
        return;
    reportKillFirst();
    reportKillSecond();
    reportKillThird();
}

// Attachment.

void Element::attach(Element* child, bool merge, bool addMass, bool conserveMomentum, Component* parentHull,
                     Component* childHull)
{
    if (!child || child == this)
        return;
    // An affector is always the parent side of the link, so the roles swap and both hulls fall
    // back to the main hulls. detachChild mirrors this.
    if (child->asAffector())
    {
        child->attach(this, merge, addMass, conserveMomentum, nullptr, nullptr);
        return;
    }
    if (!parentHull)
        parentHull = getMainHull();
    if (!childHull)
        childHull = child->getMainHull();
    if (!parentHull || !childHull)
        return;
    // A child hung at the hull by which this element hangs from an owner hangs from that owner.
    for (Element* holder : owners)
        for (const ChildRecord& record : holder->children)
            if (record.child == this && record.childHull == parentHull)
            {
                // If this hangs from B by hull h, a child attached at h is hung on B instead, at
                // the hull of B that holds h. The call repeats the test there, so it can move up
                // several levels.
                holder->attach(child, merge, addMass, conserveMomentum, record.parentHull, childHull);
                return;
            }
    // Climb to the child's root: the element that holds the child at that hull.
    for (bool climbed = true; climbed;)
    {
        climbed = false;
        for (Element* holder : child->owners)
        {
            for (const ChildRecord& record : holder->children)
                if (record.child == child && record.childHull == childHull)
                {
                    child = holder;
                    childHull = record.parentHull;
                    climbed = true;
                    break;
                }
            // Must leave this loop too: child has changed, while the loop still walks the owners
            // of the previous one.
            if (climbed)
                break;
        }
    }
    // The climb ended here, so the child already hangs from this element at that hull; going on
    // would make the element its own child.
    if (child == this)
        return;
    // Linear velocity is kept as it was, while angular velocity shrinks with the mass gained: 3 at
    // mass 2 becomes 3 * 2 / 6 = 1 at mass 6. The values must be read before the hulls are joined.
    const float massBefore = getMass();
    Ogre::Vector3 linear = Ogre::Vector3::ZERO;
    Ogre::Vector3 angular = Ogre::Vector3::ZERO;
    if (massBefore > 0.0f)
    {
        linear = getLinearVelocity();
        angular = getAngularVelocity() * massBefore;
    }
    parentHull->attachChildInPlace(childHull, merge, addMass, conserveMomentum);
    children.push_back({child, parentHull, childHull});
    child->onAttached();
    // A child may have several records here, one for each pair of hulls, but this element is
    // listed only once among its owners.
    if (std::find(child->owners.begin(), child->owners.end(), this) == child->owners.end())
        child->owners.push_back(this);
    const float massAfter = getMass();
    if (massAfter > 0.0f)
    {
        setLinearVelocity(linear);
        setAngularVelocity(angular / massAfter);
    }
}

void Element::removeChildRecordAt(size_t index)
{
    // Constant time, but the order of children changes, and with it the search order of findHull.
    // The index must be valid.
    children[index] = children.back();
    children.pop_back();
}

void Element::detachChild(Element* child)
{
    if (!child)
        return;
    if (child->asAffector())
    {
        child->detachChild(this);
        return;
    }
    // Called while the hulls are still joined, and even if the child has no record here.
    child->onDetached();
    for (size_t index = 0; index < children.size();)
    {
        const ChildRecord record = children[index];
        if (record.child != child)
        {
            ++index;
            continue;
        }
        record.parentHull->detachChild(record.childHull);
        // The last record moves into the freed place and is examined next.
        removeChildRecordAt(index);
    }
    auto found = std::find(child->owners.begin(), child->owners.end(), this);
    if (found != child->owners.end())
    {
        *found = child->owners.back();
        child->owners.pop_back();
    }
}

void Element::detachFromOwners()
{
    // Ends because each detachChild takes its element out of owners; the front is read afresh as
    // the list is reordered.
    while (!owners.empty())
        owners.front()->detachChild(this);
}

void Element::detachAll(bool destroyChildren)
{
    if (owners.empty())
    {
        while (!children.empty())
        {
            // Fetched before detachChild, which removes the record it is read from.
            Element* child = children.front().child;
            detachChild(child);
            if (destroyChildren)
                child->destroyAfter(child->getDestructionDelay());
            // Breaks up the child's own group as well; these deeper elements are detached but not
            // destroyed.
            child->detachAll(false);
        }
        return;
    }
    while (!owners.empty())
    {
        const size_t before = owners.size();
        // An element that hangs from others dissolves the group from the top. With A holding B and
        // B holding C, a call on B makes A release B, and B then releases C. destroyChildren has
        // effect only on an element without owners.
        owners.front()->detachAll(false);
        if (owners.size() == before)
            break; // cannot happen while the graph is sound; guards against a loop
    }
}

ContactElement* Element::getRootOwner()
{
    return getRootElement();
}

Element* Element::getRootElement()
{
    // An element that hangs on nothing is its own root, so the answer is never null.
    Element* root = this;
    // Bounded by the number of elements in a sound graph; a cycle would stop at the start.
    while (!root->owners.empty() && root->owners.front() != this)
        root = root->owners.front();
    return root;
}

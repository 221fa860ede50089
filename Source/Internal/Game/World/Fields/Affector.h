#pragma once
// A short-lived sphere or ring placed at a point: it grows from a start to a final scale, pushes
// the hulls of other elements that its body touches away from its centre (a force that weakens
// with distance and dies out as it finishes growing), shows itself through its template's models
// and fades in and out over its life. It may follow another element. Permanent affectors (life
// time 0) stay until something destroys them.

#include "Game/World/Fields/AffectorTypes.h"
#include "Game/World/Elements/Element.h"

class Affector;

// Where and for whom an affector starts, and the five numbers that drive it: what the manager
// hands to a new affector's constructor and to a pooled one's restart (which ignores the path).
struct AffectorSetup
{
    Player* owner = nullptr;
    std::string path;
    Ogre::Vector3 position = Ogre::Vector3::ZERO;
    Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
    Element* requester = nullptr;
    // 0 every hull, 1 not the requester's, 2 not those whose owner is the requester's owner.
    int exclusionMode = 0;
    Ogre::ColourValue colour = Ogre::ColourValue::White;
    AffectorNumbers numbers;
};

// Whoever keeps a pointer to a pooled affector beyond one request (planets, black holes): told
// to drop it when the affector manager takes the affector back, so that no recycled affector is
// driven by two holders.
class AffectorHolder
{
public:
    virtual ~AffectorHolder() = default;
    virtual void dropAffector(Affector* affector) = 0;
};

class Affector : public Element
{
public:
    // Built from the setup's template. It starts even when the template cannot be read, so its
    // time and scale are always set; the manager refuses such an affector.
    explicit Affector(const AffectorSetup& setup);
    ~Affector() override;

    void saveTemplate(const std::string& path) override;
    void saveData(XmlElement* root) override;
    void update() override;
    void updateVisuals() override;
    bool isSolid() override { return false; }
    void attach(Element* element, bool merge, bool addMass, bool conserveMomentum, Component* parentHull,
                Component* childHull) override;
    void detachFromOwners() override;
    void detachChild(Element* child) override;
    void detachAll(bool destroyChildren) override;
    bool isFinished() const override;
    int onContact(btCollisionShape* ownPart, ContactElement* other, btCollisionShape* otherPart,
                  const Ogre::Vector3& point) override;
    int getCollisionGroup() const override { return 5; }
    Affector* asAffector() override { return this; }
    void destroy(bool withEffects) override;

    virtual void restart(const AffectorSetup& setup);
    virtual void updateFollow();
    virtual bool isPermanent() const { return lifeTime == 0.0f; }
    virtual void follow(Element* element, bool followOrientation);
    virtual void stopFollowing();
    virtual bool showsAlpha() const { return true; }
    // Pushes the hull at the contact point; f = 0.01 for contacts.
    virtual void push(Component* hull, const Ogre::Vector3& point, float factor);

    // Scale 0 to start scale, alpha 0, elapsed 0, body back in the simulation.
    void start();
    float getFadeFactor() const;
    // The holder told to drop this affector when it is recycled or restarted (null: none).
    void setHolder(AffectorHolder* newHolder) { holder = newHolder; }
    AffectorHolder* getHolder() const { return holder; }
    // Tells the holder to drop this affector and forgets it.
    void releaseHolder();

    Element* getRequester() const { return requester; }
    Element* getFollowed() const { return followed; }
    int getExclusionMode() const { return exclusionMode; }
    float getStartScale() const { return startScale; }
    float getFinalScale() const { return finalScale; }
    float getGrowthTime() const { return growthTime; }
    float getLifeTime() const { return lifeTime; }
    float getStrength() const { return strength; }
    float getCurrentScale() const { return currentScale; }
    float getElapsed() const { return elapsed; }

protected:
    // The requester, exclusion mode and numbers of a setup.
    void takeSetup(const AffectorSetup& setup);
    // The push at the contact point: away from the centre, weakening with distance and growth.
    Ogre::Vector3 pushForceAt(const Ogre::Vector3& point, float factor) const;
    // Whether the hull's element is spared by the exclusion mode.
    bool isExcluded(Element* element) const;

    Element* requester = nullptr;
    Element* followed = nullptr;
    Ogre::Vector3 followOffset = Ogre::Vector3::ZERO;
    bool followOrientation = false;
    int exclusionMode = 0;
    float startScale = 1.0f;
    float finalScale = 1.0f;
    float growthTime = 0.0f;
    float lifeTime = 0.0f;
    float strength = 0.0f;
    float currentScale = 0.0f;
    float elapsed = 0.0f;
    AffectorHolder* holder = nullptr;
};

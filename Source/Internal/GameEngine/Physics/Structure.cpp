/*
 * Builds an element's hulls and the links between them from XML and passes the element's
 * operations on to them. Moves, turns and scaling are worked out around the main hull, and the
 * optional link set is cut, moved or reconnected along with them. Vital hulls are grouped in
 * layers; updateVitalLayer switches currentVitalLayer whenever the highest live layer changes.
 * Hits travel down the links through propagateHullHit and the owner, and hulls killed there or in
 * clearVitalLayer are reported to onHullDestroyed, which either breaks their links or finishes the
 * element.
 */
#include "GameEngine/Physics/Structure.h"

#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Physics/ComponentOwner.h"
#include "GameEngine/Physics/LinkSet.h"
#include "GameEngine/Physics/VitalHull.h"
#include "GameEngine/Scene/MarkerProgram.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReport.h"

#include <BulletCollision/CollisionShapes/btCompoundShape.h>

#include <algorithm>

namespace
{
// Bullet's shape type of a compound shape.
constexpr int compoundShapeType = 31;

// Divides by component; a zero divisor gives 0 instead of infinity, so (4, 6, 1) by (2, 0, 1) is
// (2, 0, 1).
Ogre::Vector3 divided(const Ogre::Vector3& a, const Ogre::Vector3& b)
{
    return Ogre::Vector3(b.x != 0.0f ? a.x / b.x : 0.0f, b.y != 0.0f ? a.y / b.y : 0.0f,
                         b.z != 0.0f ? a.z / b.z : 0.0f);
}
}

Structure::Structure(ComponentOwner* owner, XmlElement* root) : PartContainer(owner)
{
    readHulls(owner, root);
}

void Structure::readHulls(ComponentOwner* owner, XmlElement* root)
{
    XmlElement* list = root ? root->firstChildElement("HULL") : nullptr;
    if (!list)
        return;
    for (XmlElement* item : countedChildren(list, "Structure \"HULL\""))
    {
        // Starts at -1 so that an item without a readable type falls into the left-out branch
        // instead of passing for a plain hull. A hull left out takes no place in hulls, and those
        // after it move up one index.
        int type = -1;
        item->queryIntAttribute("HullType", &type);
        if (type == Hull::plainType)
            addHull(new Hull(item, owner));
        else if (type == Hull::vitalType)
            addHull(new VitalHull(item, owner));
        else
        {
            ++skippedHulls;
            logFileLine(item, "hull type " + std::to_string(type) + " is neither 0 nor 1; that hull is left out");
        }
    }
    // Comes after the hulls because the link set is built on this structure and addresses hulls by
    // index.
    if (list->firstChildElement("LINKS"))
        linkSet = new LinkSet(owner, this, list);
}

Structure::~Structure()
{
    // The link set goes first, while the hulls it works with still exist. vitalHulls repeats
    // pointers from hulls, so only hulls is deleted through.
    delete linkSet;
    linkSet = nullptr;
    for (Hull* hull : hulls)
        delete hull;
    hulls.clear();
    vitalHulls.clear();
}

// Takes ownership: the destructor deletes the hull. A vital hull is also listed in vitalHulls, and
// a single one on a layer other than 0 switches on the layer logic by clearing
// onlyLayerZeroVitals.
void Structure::addHull(Hull* hull)
{
    if (!hull)
        return;
    hulls.push_back(hull);
    if (VitalHull* vital = hull->asVitalHull())
    {
        vitalHulls.push_back(vital);
        if (vital->getVitalLayer() != 0)
            onlyLayerZeroVitals = false;
    }
}

void Structure::save(XmlElement* parent)
{
    if (!parent)
        return;
    XmlElement* list = new XmlElement("HULL");
    list->setUnsignedAttribute("Number", static_cast<unsigned>(hulls.size()));
    for (Hull* hull : hulls)
    {
        XmlElement* item = new XmlElement("Hull");
        hull->saveHullType(item);
        list->linkEndChild(item);
    }
    // The links are written into the same "HULL" element that readHulls hands to the link set.
    if (linkSet)
        linkSet->save(list);
    parent->linkEndChild(list);
}

// Passes over hulls that have a parent; setPosition, setOrientation and setScale place only the
// free ones themselves.
template <typename Operation> void Structure::forFreeHulls(Operation operation)
{
    for (Hull* hull : hulls)
        if (!hull->getParent())
            operation(hull);
}

void Structure::setPosition(const Ogre::Vector3& p)
{
    Hull* main = getMainHull();
    if (!main)
        return;
    // Computed once before the loop, because the main hull is moved in it. With the main hull at x
    // = 1 and a target of x = 4, every free hull shifts by 3, so the layout is kept.
    const Ogre::Vector3 d = p - main->getWorldPosition();
    forFreeHulls([&d](Hull* hull) { hull->setWorldPosition(hull->getWorldPosition() + d); });
    if (linkSet)
        linkSet->translate(d);
}

void Structure::setOrientation(const Ogre::Quaternion& q)
{
    Hull* main = getMainHull();
    if (!main)
        return;
    const Ogre::Vector3 centre = main->getWorldPosition();
    // The rotation that takes the main hull from its present orientation to q: from 30 to 90
    // degrees about one axis it is 60. Both it and the centre are taken before the loop changes
    // the main hull.
    const Ogre::Quaternion turn = q * main->getWorldOrientation().Inverse();
    forFreeHulls([&](Hull* hull) {
        // The other hulls swing around the main hull's position, which itself stays put.
        if (hull != main)
            hull->setWorldPosition(centre + turn * (hull->getWorldPosition() - centre));
        hull->setWorldOrientation(turn * hull->getWorldOrientation());
    });
}

void Structure::reset()
{
    // Links are cut before any hull moves and joined again only once the layout is restored, so
    // they never connect hulls in the old arrangement.
    disconnectLinks(false);
    for (Hull* hull : hulls)
        hull->reset();
    Hull* main = getMainHull();
    if (linkSet && main)
    {
        // The file's layout around the main hull, turned and stretched as the main hull has been
        // since it was built.
        const Ogre::Vector3 centre = main->getWorldPosition();
        const Ogre::Vector3 stretch = divided(main->getWorldScale(), main->getBaseScale());
        const Ogre::Quaternion turn = main->getWorldOrientation() * main->getInitialOrientation().Inverse();
        const Ogre::Vector3 origin = main->getInitialPosition();
        // Hull 0 is the reference and keeps its place. If the main hull has doubled in scale
        // without turning, a hull built at an offset of 3 ends at an offset of 6.
        for (size_t i = 1; i < hulls.size(); ++i)
        {
            hulls[i]->setWorldPosition(centre + turn * (stretch * (hulls[i]->getInitialPosition() - origin)));
            hulls[i]->setWorldOrientation(turn * hulls[i]->getInitialOrientation());
        }
        connectLinks();
        linkSet->reset();
    }
    // Comes last because choosing the layer depends on which hulls are alive after their reset.
    refreshVitalLayers();
}

void Structure::update()
{
    if (linkSet)
        linkSet->update();
}

void Structure::updateVisuals()
{
    // Cores, markers and moving parts advance only on steps that render; without a clock nothing
    // is animated.
    const GameClock* clock = Singleton<GameClock>::instance;
    if (!clock || !clock->renderStep)
        return;
    for (Hull* hull : hulls)
    {
        if (VitalHull* vital = hull->asVitalHull())
            vital->updateCore();
        if (hull->getHasMarkers())
            for (MarkerProgram* program : hull->getMarkers())
                program->step();
        if (hull->getMobilityType() != -1)
            hull->animateMobileObjects();
    }
    if (linkSet)
        linkSet->updateVisuals();
}

void Structure::destroy(bool withEffects)
{
    // The links are released first, before the hulls they join are destroyed.
    if (linkSet)
        linkSet->disconnectAll(withEffects);
    for (Hull* hull : hulls)
        hull->destroy(withEffects);
}

// With a live source, the hit is only shown on linked hulls that cannot be hit themselves. With a
// dead or null source, every live linked hull is passed to the owner and this hull is killed.
// Depth counts the links walked: with 3 hulls, depth 3 is still handled and depth 4 returns.
void Structure::propagateHullHit(ContactElement* attacker, Component* source, Component* hull, float depth, int mode)
{
    if (!hull || !hull->asHull())
        return;
    // A loop of links would pass the event round for ever: no walk goes deeper than the hulls.
    if (depth > static_cast<float>(hulls.size()))
        return;
    const bool sourceAlive = source && source->isAlive();
    if (linkSet)
        for (int index : linkSet->getChildIndices(hullIndex(hull)))
        {
            Hull* child = getHull(index);
            if (!child || !child->isAlive())
                continue;
            // A child that can be hit takes its own hits, so it is spared while the source lives;
            // once the source is dead it is included.
            if (sourceAlive && child->canBeHit())
                continue;
            if (sourceAlive)
                child->highlight(mode, source);
            if (source)
                child->setColour(source->getColour());
            if (owner)
                owner->propagateHit(attacker, source, child, depth + 1.0f, mode);
        }
    // The children come before this hull, because onHullDestroyed may break the links that lead to
    // them.
    if (!sourceAlive)
    {
        hull->kill(false);
        onHullDestroyed(attacker, hull, true);
        // The killed hull may have been the last of its layer, so the layer is chosen again.
        updateVitalLayer();
    }
}

// The factor is relative to the present scale: calling this twice with 2 gives four times the
// size. A factor of 1 returns early and spares the links a needless cut and reconnect.
void Structure::setScale(const Ogre::Vector3& factor)
{
    if (factor == Ogre::Vector3::UNIT_SCALE)
        return;
    Hull* main = getMainHull();
    if (!main)
        return;
    disconnectLinks(false);
    const Ogre::Vector3 centre = main->getWorldPosition();
    // The main hull is scaled apart from the loop, so it is scaled even if it has a parent, and
    // its position does not change.
    main->setScale(main->getWorldScale() * factor, true);
    forFreeHulls([&](Hull* hull) {
        if (hull == main)
            return;
        hull->setScale(hull->getWorldScale() * factor, true);
        // Distances from the main hull grow with the hulls: an offset of (2, 0, 0) with factor (3,
        // 1, 1) becomes (6, 0, 0).
        hull->setWorldPosition(centre + factor * (hull->getWorldPosition() - centre));
    });
    connectLinks();
    if (linkSet)
        linkSet->setScale(factor);
}

void Structure::setQueryFlags(std::uint32_t flags)
{
    for (Hull* hull : hulls)
        hull->setQueryFlags(flags);
}

void Structure::setAlpha(float a)
{
    for (Hull* hull : hulls)
        hull->setAlpha(a);
}

void Structure::setAlphaKeepDepth(float a)
{
    for (Hull* hull : hulls)
        hull->setAlphaKeepDepth(a);
}

void Structure::setColour(const Ogre::ColourValue& colour)
{
    for (Hull* hull : hulls)
        hull->setColour(colour);
}

// Picks hulls by currentVitalLayer, so that must already hold the new layer when this is called.
void Structure::activateVitalLayer()
{
    for (VitalHull* vital : vitalHulls)
        if (vital->getVitalLayer() == currentVitalLayer && vital->isAlive())
            vital->activateCore();
}

// Kills what is still alive on the layer being left, such as hulls that cannot be hit and
// therefore did not hold the layer open. The null attacker keeps these losses from being credited
// to a player.
void Structure::clearVitalLayer()
{
    for (VitalHull* vital : vitalHulls)
        if (vital->getVitalLayer() == currentVitalLayer && vital->isAlive())
        {
            vital->kill(false);
            onHullDestroyed(nullptr, vital, true);
            vital->deactivateCore();
        }
}

void Structure::setMaterialParameters(const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
                                      const std::vector<std::string>* names, bool makeDefault)
{
    for (Hull* hull : hulls)
        hull->setColours(diffuse, emissive, names, makeDefault);
    if (linkSet)
        linkSet->setMaterialParameters(diffuse);
}

void Structure::setMaterialColour(float factor, float red, float green, float blue,
                                  const std::vector<std::string>* names, bool skipDiffuse, bool skipEmissive)
{
    for (Hull* hull : hulls)
        hull->blendColours(factor, red, green, blue, names, skipDiffuse, skipEmissive);
    if (linkSet)
        linkSet->setMaterialColour(factor, red, green, blue);
}

void Structure::translate(const Ogre::Vector3& d)
{
    for (Hull* hull : hulls)
        hull->translate(d);
    if (linkSet)
        linkSet->translate(d);
}

// Works the layers out afresh: layer 0 cores are on, all others off until updateVitalLayer turns
// on the highest live one. With live, hittable hulls on layers 0, 1 and 2, the cores of 0 and 2
// end up active and 1 waits.
void Structure::refreshVitalLayers()
{
    // Zero before updateVitalLayer runs, since leaving a nonzero layer would kill its remaining
    // hulls.
    currentVitalLayer = 0;
    if (vitalHulls.empty())
        return;
    onlyLayerZeroVitals = true;
    for (VitalHull* vital : vitalHulls)
    {
        if (vital->getVitalLayer() == 0)
            vital->activateCore();
        else
        {
            vital->deactivateCore();
            onlyLayerZeroVitals = false;
        }
    }
    if (!onlyLayerZeroVitals)
        updateVitalLayer();
}

void Structure::connectLinks()
{
    if (linkSet)
        linkSet->connectAll();
}

void Structure::disconnectLinks(bool withEffects)
{
    if (linkSet)
        linkSet->disconnectAll(withEffects);
}

bool Structure::isHullIndexConnected(int index) const
{
    // Without a link set there is nothing to be cut off from, so every hull counts as connected.
    return !linkSet || linkSet->isConnectedToMain(index);
}

bool Structure::isHullConnected(const Component* hull) const
{
    // A hull that is not in this structure gets index 0 from hullIndex, so the answer is then the
    // one for hull 0.
    return !linkSet || linkSet->isConnectedToMain(hullIndex(hull));
}

void Structure::clearForces()
{
    for (Hull* hull : hulls)
        hull->clearForces();
}

void Structure::stop()
{
    for (Hull* hull : hulls)
        hull->stop();
}

void Structure::setLinearVelocity(int index, const Ogre::Vector3& v)
{
    if (Hull* hull = getHull(index))
        hull->setLinearVelocity(v);
}

void Structure::setAngularVelocity(int index, const Ogre::Vector3& v)
{
    if (Hull* hull = getHull(index))
        hull->setAngularVelocity(v);
}

float Structure::getTotalMass() const
{
    // The link set's rope mass counts towards the total along with the hulls.
    float total = linkSet ? linkSet->getRopeMass() : 0.0f;
    for (const Hull* hull : hulls)
        total += hull->getMass();
    return total;
}

bool Structure::isSimulationDisabled() const
{
    const Hull* main = getMainHull();
    // The main hull answers for the whole structure; without one, simulation counts as disabled.
    return !main || main->isSimulationDisabled();
}

void Structure::enableSimulation(bool alwaysActive)
{
    // The qualified name turns off virtual dispatch, so PhysicalObject's own version runs even
    // where a hull overrides it. The links are connected after all bodies have been enabled.
    for (Hull* hull : hulls)
        hull->PhysicalObject::enableSimulation(alwaysActive);
    if (linkSet)
        linkSet->connectIfNeeded();
}

void Structure::refreshCollisionGroups()
{
    for (Hull* hull : hulls)
        hull->refreshCollisionGroup();
}

void Structure::disableSimulation()
{
    // Bypasses overrides in the same way as enableSimulation; connected links are released
    // afterwards.
    for (Hull* hull : hulls)
        hull->PhysicalObject::disableSimulation();
    if (linkSet)
        linkSet->disconnectConnected();
}

void Structure::clearCollisionFlags()
{
    for (Hull* hull : hulls)
        hull->clearCollisionFlags();
}

void Structure::setNoContactResponse()
{
    for (Hull* hull : hulls)
        hull->setNoContactResponse();
}

void Structure::setKinematic()
{
    for (Hull* hull : hulls)
        hull->setKinematic();
}

void Structure::setStatic()
{
    for (Hull* hull : hulls)
        hull->setStatic();
}

void Structure::setCharacter()
{
    for (Hull* hull : hulls)
        hull->setCharacter();
}

// The structure's life is that of its main hull alone, here and in the three methods that follow;
// heal, by contrast, reaches every hull.
float Structure::getLife() const
{
    const Hull* main = getMainHull();
    return main ? main->getLife() : 0.0f;
}

void Structure::setLife(float value)
{
    if (Hull* main = getMainHull())
        main->setLife(value);
}

float Structure::getMaximumLife() const
{
    const Hull* main = getMainHull();
    return main ? main->getMaximumLife() : 0.0f;
}

void Structure::setMaximumLife(float value)
{
    if (Hull* main = getMainHull())
        main->setMaximumLife(value);
}

// Searches from the last hull back, so if two share a shape the later one is returned. Compound
// shapes are searched one level down, which also finds a hull from one of its child shapes; a
// shape nested deeper is not found.
Hull* Structure::findHullByShape(const btCollisionShape* shape) const
{
    if (!shape)
        return nullptr;
    for (auto hull = hulls.rbegin(); hull != hulls.rend(); ++hull)
    {
        const btCollisionShape* own = (*hull)->getShape();
        if (!own)
            continue;
        if (own == shape)
            return *hull;
        if (own->getShapeType() != compoundShapeType)
            continue;
        const btCompoundShape* compound = static_cast<const btCompoundShape*>(own);
        for (int i = 0; i < compound->getNumChildShapes(); ++i)
            if (compound->getChildShape(i) == shape)
                return *hull;
    }
    return nullptr;
}

void Structure::heal(float amount)
{
    for (Hull* hull : hulls)
        hull->heal(amount);
}

void Structure::kill(bool force)
{
    // Cut with effects before the hulls die, whatever force says.
    if (linkSet)
        linkSet->disconnectAll(true);
    for (Hull* hull : hulls)
        hull->kill(force);
}

// A result of 0 can mean that no vital hull is left or that only layer 0 ones are; callers treat
// both as no upper layer left. A live hull that cannot be hit does not count.
int Structure::highestLiveLayer() const
{
    int highest = 0;
    for (const VitalHull* vital : vitalHulls)
        if (vital->isAlive() && vital->canBeHit())
            highest = std::max(highest, vital->getVitalLayer());
    return highest;
}

// Does nothing while the layer stays the same, so it may be called after any loss. With hulls on
// layers 1 and 2, losing the last hittable one on 2 clears layer 2, sets 1 and activates its
// cores.
void Structure::updateVitalLayer()
{
    if (vitalHulls.empty() || onlyLayerZeroVitals)
        return;
    const int layer = highestLiveLayer();
    if (layer == currentVitalLayer)
        return;
    if (currentVitalLayer != 0)
    {
        if (owner)
            owner->clearVitalLayer();
        else
            clearVitalLayer();
    }
    // Must stand between the two steps: clearing selects hulls by the old value, activating by the
    // new one.
    currentVitalLayer = layer;
    if (layer > 0)
    {
        if (owner)
            owner->activateVitalLayer();
        else
            activateVitalLayer();
    }
}

// With layer 1, live vital hulls on layers 2 and 3 go, while those on 1 and 0 stay. They are
// destroyed without effects and made invisible, and onHullDestroyed is not called, so this loop
// does not finish the element.
void Structure::dropVitalLayersAbove(int layer)
{
    for (VitalHull* vital : vitalHulls)
        if (vital->getVitalLayer() > layer && vital->isAlive())
        {
            vital->destroy(false);
            breakHullLinks(vital, false);
            vital->setAlpha(0.0f);
        }
    updateVitalLayer();
}

// Breaks the hull's destructible links, then those of its parent if the parent is not vital and
// carries no live vital child any more. The hull must already be dead, or it could still count as
// such a child.
void Structure::breakHullLinks(Component* hull, bool withEffects)
{
    if (!linkSet)
        return;
    const int index = hullIndex(hull);
    // Looked up before anything is broken, while the link to the parent is still in place. A
    // parent equal to the hull itself counts as none.
    const int parent = linkSet->getParentIndex(index);
    linkSet->breakDestructibleOf(index, withEffects);
    Hull* parentHull = getHull(parent);
    if (parent != index && parentHull && !parentHull->asVitalHull() && !linkSet->hasLiveVitalChild(parent))
        linkSet->breakDestructibleOf(parent, withEffects);
}

// Expects the hull to be dead already, since highestLiveLayer would otherwise still count it.
// Losing a plain hull other than the main one has no effect here.
void Structure::onHullDestroyed(ContactElement* attacker, Component* hull, bool withEffects)
{
    Hull* asHull = hull ? static_cast<Hull*>(hull->asHull()) : nullptr;
    VitalHull* vital = asHull ? asHull->asVitalHull() : nullptr;
    if (vital && std::find(vitalHulls.begin(), vitalHulls.end(), vital) != vitalHulls.end())
    {
        if (attacker && owner && attacker->isHumanPlayerElement())
            owner->onVitalHullLost(hull);
        // If all vital hulls are on layer 0, losing one only breaks its links. With layers 0 and
        // 1, losing the last live hull on 1 makes the highest layer 0 and falls through to the end
        // of the element.
        if (onlyLayerZeroVitals || highestLiveLayer() > 0)
        {
            breakHullLinks(hull, withEffects);
            return;
        }
    }
    else if (hull != getMainHull())
        return;
    // The main hull, or the last vital hull above layer 0, is gone: the element is finished.
    if (owner)
        owner->destroyAfter(owner->getDestructionDelay());
    if (linkSet)
        linkSet->breakDestructible(withEffects);
}

float Structure::getAlpha() const
{
    const Hull* main = getMainHull();
    return main ? main->getAlpha() : 0.0f;
}

bool Structure::isInvisible() const
{
    // A hull without an entity does not count as visible, and a structure without hulls is
    // invisible.
    return std::none_of(hulls.begin(), hulls.end(),
                        [](const Hull* hull) { return hull->hasEntity() && hull->getAlpha() > 0.0f; });
}

void Structure::destroyTrails()
{
    for (Hull* hull : hulls)
        hull->destroyTrails();
}

void Structure::setTrailColour(const Ogre::ColourValue& colour, bool store)
{
    // Of the hulls only the main one takes the trail colour; the links take it through their set.
    if (Hull* main = getMainHull())
        main->setTrailColour(colour);
    if (linkSet)
        linkSet->setColour(colour, store);
}

void Structure::flashHulls()
{
    for (Hull* hull : hulls)
        hull->highlightPop(hull);
}

// Without a link set, this and the iteration queries after it answer false, and the setters that
// follow do nothing.
bool Structure::hasIterationsLeft(int link, int movement) const
{
    return linkSet && linkSet->hasIterationsLeft(link, movement);
}

bool Structure::linkHasIterationsLeft(int link) const
{
    return linkSet && linkSet->linkHasIterationsLeft(link);
}

bool Structure::anyIterationsLeft() const
{
    return linkSet && linkSet->anyIterationsLeft();
}

bool Structure::hasPositiveIterations(int link, int movement) const
{
    return linkSet && linkSet->hasPositiveIterations(link, movement);
}

bool Structure::linkHasPositiveIterations(int link) const
{
    return linkSet && linkSet->linkHasPositiveIterations(link);
}

bool Structure::anyPositiveIterations() const
{
    return linkSet && linkSet->anyPositiveIterations();
}

void Structure::setIterations(int link, int movement, int n)
{
    if (linkSet)
        linkSet->setIterations(link, movement, n);
}

void Structure::setLinkIterations(int link, int n)
{
    if (linkSet)
        linkSet->setLinkIterations(link, n);
}

void Structure::setAllIterations(int n)
{
    if (linkSet)
        linkSet->setAllIterations(n);
}

// An unknown or null hull also gives 0, which is the first hull's index, so callers cannot tell
// the two apart from the result.
int Structure::hullIndex(const Component* hull) const
{
    for (size_t i = 0; i < hulls.size(); ++i)
        if (hulls[i] == hull)
            return static_cast<int>(i);
    return 0;
}

// Gives null for an index out of range, which the velocity setters, propagateHullHit and
// breakHullLinks rely on instead of checking indices themselves.
Hull* Structure::getHull(int index) const
{
    return index >= 0 && index < static_cast<int>(hulls.size()) ? hulls[static_cast<size_t>(index)] : nullptr;
}

/*
 * Runs one asteroid from placement to destruction. Construction and reset both place it with a
 * random orientation; finishMaterialising then sets its fade and decides whether it drifts.
 * Contacts can remove it, either because it was placed inside something or because it met an open
 * gate. The two kill reports ask for units and then add score and a flash. The area catalogue,
 * score, population, affector and debris managers are optional, and each step copes with a missing
 * one.
 */
#include "Game/World/Fields/Asteroid.h"
#include "Game/World/Elements/KindDataBlock.h"

#include "Game/Presentation/AltarBackdrop.h"
#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/ScoreManager.h"
#include "Game/Units/Core/PopulationController.h"
#include "Game/World/Fields/AffectorManager.h"
#include "Game/World/Fields/AsteroidFieldRules.h"
#include "Game/World/Landmarks/Gate.h"
#include "Game/World/Fields/DebrisManager.h"
#include "GameEngine/Foundation/RandomGenerator.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlFile.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReadScope.h"

namespace
{
// Falls back to the world origin while there is no backdrop.
Ogre::Vector3 followedPoint()
{
    const AltarBackdrop* backdrop = Singleton<AltarBackdrop>::instance;
    return backdrop ? backdrop->getFollowedPoint() : Ogre::Vector3::ZERO;
}
}

// The distances are squared once here, since the fade compares squared distances and so needs no
// root.
Asteroid::Asteroid(const std::string& path, const Ogre::Vector3& position, float fadeDistance, float clearDistance)
    : Element(nullptr, path, &position, &Ogre::Quaternion::IDENTITY),
      fadeDistanceSquared(fadeDistance * fadeDistance),
      clearDistanceSquared(clearDistance * clearDistance)
{
    const XmlReadScope reading(path); // what is built from the file names it in the log
    XmlDocument document;
    if (XmlFile::loadRoot(&document, path, "ASTEROID"))
        placeWithRandomOrientation();
}

Asteroid::~Asteroid() = default;

void Asteroid::placeWithRandomOrientation()
{
    Ogre::Vector3 position;
    getPosition(position);
    materialise(position, RandomGenerator::shared().randomOrientation());
}

void Asteroid::reset(Player* newOwner, const Ogre::Vector3* position, const Ogre::Quaternion* orientation)
{
    // Has to run first, because the placement reads the position back from the element. The
    // orientation passed in is then replaced by a random one.
    Element::reset(newOwner, position, orientation);
    placeWithRandomOrientation();
}

void Asteroid::saveTemplate(const std::string& path)
{
    writeTemplate(path, "ASTEROID");
}

void Asteroid::saveData(XmlElement* root)
{
    Element::saveData(root);
    appendEmptyDataBlock(root, "AsteroidData");
}

void Asteroid::updateFade()
{
    // Without contact response the alpha is left as it is.
    if (!hasContactResponse())
        return;
    Ogre::Vector3 position;
    getPosition(position);
    // With clear distance 100 and fade distance 200, an asteroid at 150 gets 1 - (22500 - 10000) /
    // 30000, about 0.58.
    const float d2 = followedPoint().squaredDistance(position);
    setAlpha(AsteroidField::distanceAlpha(d2, clearDistanceSquared, fadeDistanceSquared));
}

void Asteroid::finishMaterialising()
{
    Element::finishMaterialising();
    updateFade();

    // These values hold while no level is current: about one asteroid in ten drifts, each in its
    // own random direction.
    float probability = 0.1f;
    Ogre::Vector3 direction = Ogre::Vector3::ZERO;
    if (const AreaCatalogue* areas = Singleton<AreaCatalogue>::instance)
        if (areas->hasCurrentLevel())
        {
            probability = areas->getMovementProbability();
            direction = areas->getMovementDirection();
        }
    RandomGenerator& random = RandomGenerator::shared();
    if (!AsteroidField::drifts(random.advance(), probability))
        return;
    const float meanScale = getMeanScale();
    // Guards the divisions below; such an asteroid stays at rest.
    if (meanScale <= 0.0f)
        return;
    // Larger asteroids move and turn more slowly. Mean scale 10 gives speed 100, of which a random
    // half to whole is used, and a spin of 2, which is used in full about a random axis.
    const float speed = 1000.0f / meanScale;
    const float spin = 20.0f / meanScale;
    // A zero direction stands for "none set"; otherwise the drifting asteroids of the level share
    // one heading.
    if (direction == Ogre::Vector3::ZERO)
        direction = random.randomDirection();
    if (direction.length() > 0.0f)
        direction.normalise();
    setLinearVelocity(direction * (speed * 0.5f + RandomGenerator::unitFloat(random.advance()) * speed * 0.5f));
    Ogre::Vector3 turn = random.randomVector(1.0f);
    if (turn.length() > 0.0f)
        turn.normalise();
    setAngularVelocity(turn * spin);
}

int Asteroid::onContact(btCollisionShape*, ContactElement* other, btCollisionShape* otherPart, const Ogre::Vector3&)
{
    Element* element = dynamic_cast<Element*>(other);
    if (!element)
        return 1;
    // Tested before the contact response check below, because a neighbour that is itself still
    // materialising may have no contact response yet and would be passed over there.
    if (isMaterialising() && element->isSolid() && (element->hasContactResponse() || element->isMaterialising()))
    {
        // Placed inside something: it disappears before it is ever seen.
        vanishNow();
        return 0;
    }
    if (!element->hasContactResponse())
        return 0;
    // An open gate's main hull breaks the asteroid into a push sphere of its own size.
    if (Gate* gate = element->asGate())
        if (!(gate->hasSeal && gate->sealed) && gate->findOwnHull(otherPart) == gate->getMainHull())
        {
            // The push sphere is optional: without a manager the asteroid is still destroyed.
            if (AffectorManager* affectors = Singleton<AffectorManager>::instance)
            {
                Ogre::Vector3 position;
                getPosition(position);
                Ogre::ColourValue colour;
                getColour(colour);
                AffectorRequest request;
                request.type = 0;
                request.position = &position;
                request.orientation = &Ogre::Quaternion::IDENTITY;
                // Type 0 takes its final scale from the power, so equal values keep the sphere at
                // the asteroid's size. Mean scale 40 also gives it a life of 2 s.
                request.startScale = getMeanScale();
                request.power = getMeanScale();
                request.colour = &colour;
                request.createWhenNoneFree = true;
                affectors->createAffector(request);
            }
            // Comes last, after position, colour and scale have been read for the request.
            destroy(true);
        }
    return 1;
}

void Asteroid::reportKillFirst()
{
    Ogre::Vector3 position;
    getPosition(position);
    // Mean scale 60 asks for 4 units with a size value of 15.
    if (PopulationController* population = Singleton<PopulationController>::instance)
        population->requestSpawn(AsteroidField::killSpawnCount(getMeanScale()), 9, getMeanScale() * 0.25f, position, 0);
}

void Asteroid::reportKillSecond()
{
    // Scored before the flash is tried, as the method returns early when no debris piece is to be
    // had.
    if (ScoreManager* score = Singleton<ScoreManager>::instance)
        score->registerHit(10, true);
    Ogre::Vector3 position;
    getPosition(position);
    const AltarBackdrop* backdrop = Singleton<AltarBackdrop>::instance;
    // The flash is timed from the backdrop's second point, not from the followed point that the
    // fade uses.
    const Ogre::Vector3 viewer = backdrop ? backdrop->getSecondPoint() : Ogre::Vector3::ZERO;
    const float seconds = AsteroidField::killFlashSeconds(viewer.squaredDistance(position));
    DebrisManager* debris = Singleton<DebrisManager>::instance;
    // Only a piece the pool can lend is used; none is built here, so the flash may be left out.
    DebrisPiece* flash = debris ? debris->getPool().acquire(5) : nullptr;
    if (!flash)
        return;
    flash->restart(position, 100.0f, 1.0f, seconds);
    const AreaCatalogue* areas = Singleton<AreaCatalogue>::instance;
    // White stands in when there is no area catalogue.
    const Ogre::ColourValue colour = areas ? areas->getLimbusColour() : Ogre::ColourValue::White;
    for (ModelObject* model : flash->getModels())
        model->setPassColours(colour, colour, colour, nullptr, false);
}

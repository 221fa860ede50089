/*
 * Gives each affector kind its look through models hung from the main hull. A kind's constructor
 * adds its models and then resets them, and a restart resets the same models again instead of
 * building new ones. On render steps the shared updateVisuals runs the base visuals, hands the
 * scaled step time and the fade factor to the kind's animateModels, and then tints the models.
 * Scales and alphas lie in arrays that run parallel to the models and carry the animation from one
 * frame to the next. The radial ray also replaces the push on contact.
 */
#include "Game/World/Fields/AffectorKinds.h"

#include "Game/World/Fields/AffectorTypes.h"
#include "Game/World/Elements/KindDataBlock.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/RandomGenerator.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Physics/Component.h"
#include "GameEngine/Physics/Structure.h"
#include "GameEngine/Scene/MarkerProgram.h"
#include "GameEngine/Scene/ModelObject.h"

#include <OgreMath.h>

#include <algorithm>

namespace
{
float clampTo(float x, float low, float high)
{
    return std::min(std::max(x, low), high);
}

RandomGenerator& draws()
{
    return RandomGenerator::shared();
}
}

// The shared part of every kind.

AffectorWithModels::AffectorWithModels(const AffectorSetup& setup)
    : Affector(setup)
{
}

AffectorWithModels::~AffectorWithModels()
{
    // The models belong to this class and go before the base class destructors run.
    for (ModelObject* model : models)
        delete model;
}

// The three arrays grow together, so one index fits them all. A second call appends: the radial
// ray has its rays at 0 to 19 and its particles at 20 to 25.
void AffectorWithModels::addModels(const std::string& meshName, int count)
{
    ModelObject* hull = getMainHull();
    for (int i = 0; i < count; ++i)
    {
        models.push_back(
            new ModelObject(meshName, Ogre::Vector3::UNIT_SCALE, hull, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY));
        modelScales.push_back(1.0f);
        modelAlphas.push_back(0.0f);
    }
}

void AffectorWithModels::saveData(XmlElement* root)
{
    Affector::saveData(root);
    appendEmptyDataBlock(root, "AffectorData");
}

void AffectorWithModels::setQueryFlags(uint32_t flags)
{
    Affector::setQueryFlags(flags);
    for (ModelObject* model : models)
        model->setQueryFlags(flags);
}

void AffectorWithModels::setMaterialParameters(const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
                                               const std::vector<std::string>* names, bool resnapshot)
{
    Affector::setMaterialParameters(diffuse, emissive, names, resnapshot);
    for (ModelObject* model : models)
    {
        if (ambientFromDiffuse)
            model->setPassColours(diffuse, emissive, diffuse, names, resnapshot);
        else
            model->setColours(diffuse, emissive, names, resnapshot);
    }
}

void AffectorWithModels::setMaterialColour(float factor, float red, float green, float blue,
                                           const std::vector<std::string>* names, bool skipDiffuse, bool skipEmissive)
{
    Affector::setMaterialColour(factor, red, green, blue, names, skipDiffuse, skipEmissive);
    for (ModelObject* model : models)
        model->blendColours(factor, red, green, blue, names, skipDiffuse, skipEmissive);
}

// The models show their own alpha: the element's body stays faint (at most 0.1, and 0.0001 for
// the radial ray), so scaling the models by it would all but hide them. Only a hidden element
// (alpha 0) hides its models with it.
void AffectorWithModels::applyAlpha(float a)
{
    Affector::applyAlpha(a);
    for (size_t i = 0; i < models.size(); ++i)
        models[i]->setAlpha(a > 0.0f ? modelAlphas[i] : 0.0f);
}

void AffectorWithModels::setModelAlpha(size_t index, float a)
{
    // The wanted alpha is stored even while the element is hidden, so that applyAlpha can bring
    // the model back with it once the element's alpha rises above 0.
    modelAlphas[index] = a;
    models[index]->setAlpha(alpha > 0.0f ? a : 0.0f);
}

void AffectorWithModels::setModelScale(size_t index, float s)
{
    // Kept because the spark and the radial ray read the scale back in the next frame to grow or
    // shrink it further.
    modelScales[index] = s;
    models[index]->setLocalScale(Ogre::Vector3(s));
}

void AffectorWithModels::restart(const AffectorSetup& setup)
{
    // The base restart sets the element's alpha to 0 first, so the models are rearranged while
    // hidden.
    Affector::restart(setup);
    resetModels();
}

void AffectorWithModels::updateVisuals()
{
    Affector::updateVisuals();
    const GameClock* clock = Singleton<GameClock>::instance;
    if (colour.a <= 0.0f || !clock || !clock->renderStep)
        return;
    // The step is in game time: a time scale of 0.5 and a frame of 0.02 s give 0.01, and at time
    // scale 0 the models stand still.
    animateModels(clock->timeScale * clock->renderStepSeconds, getFadeFactor());
    for (ModelObject* model : models)
        model->blendColours(1.0f, colour.r, colour.g, colour.b, nullptr, false, false);
}

// Sparks: radial sparks that grow to 20 and start again small.

AffectorSpark::AffectorSpark(const AffectorSetup& setup)
    : AffectorWithModels(setup)
{
    ambientFromDiffuse = true;
    addModels("radialspark.mesh", 10);
    // Has to be called from the kind's own constructor: during the base constructors the virtual
    // resetModels would not yet reach this class.
    finishConstruction();
}

void AffectorSpark::resetModels()
{
    for (size_t i = 0; i < models.size(); ++i)
    {
        models[i]->setNodeOrientation(draws().randomOrientation());
        const float s = draws().uniform(0.02f, 20.0f);
        setModelScale(i, s);
        // Alpha falls in a straight line as the spark grows: scale 0.02 gives 1, 10.01 gives 0.5
        // and 20 gives 0. The divisor 19.98 is the width of the scale range.
        setModelAlpha(i, 1.0f - (s - 0.02f) / 19.98f);
    }
}

void AffectorSpark::animateModels(float step, float)
{
    if (!isMainHullAlive())
        return;
    for (size_t i = 0; i < models.size(); ++i)
    {
        float s = modelScales[i];
        // The clamp stops a spark at exactly 20, where it has faded out, so the next frame takes
        // the other branch and starts it afresh. From the smallest scale that takes about one unit
        // of step time.
        if (s < 20.0f)
            s = clampTo(s + 20.0f * step, 0.02f, 20.0f);
        else
        {
            models[i]->setNodeOrientation(draws().randomOrientation());
            // Drawn from the whole range, so a spark may start again large and faint as well as
            // small and bright.
            s = draws().uniform(0.02f, 20.0f);
        }
        setModelScale(i, s);
        setModelAlpha(i, 1.0f - (s - 0.02f) / 19.98f);
    }
}

// Item rings: four rings at random angles that turn both ways.

AffectorItemRing::AffectorItemRing(const AffectorSetup& setup)
    : AffectorWithModels(setup)
{
    addModels("itemring.mesh", 4);
    finishConstruction();
}

void AffectorItemRing::resetModels()
{
    for (size_t i = 0; i < models.size(); ++i)
    {
        models[i]->setNodeOrientation(draws().randomOrientation());
        // The four rings get scales 0.25, 0.5, 0.75 and 1, which the animation leaves alone.
        setModelScale(i, static_cast<float>(i + 1) * 0.25f);
        setModelAlpha(i, 0.0f);
    }
}

void AffectorItemRing::animateModels(float step, float f)
{
    // A ring still gets its step at f of 1 or more while its alpha is above 0, so the closing
    // alpha is written before it is left alone.
    forLiveModels(f, [&](size_t i) {
        // Rings 0 and 2 turn one way and rings 1 and 3 the other, at the same rate.
        models[i]->yaw((i % 2 == 0 ? 0.5f : -0.5f) * step);
        setModelAlpha(i, AffectorTypes::triangleAlpha(f));
    });
}

// Dust rings: six rings rolling at rising rates.

AffectorDustRing::AffectorDustRing(const AffectorSetup& setup)
    : AffectorWithModels(setup)
{
    addModels("dustring.mesh", 6);
    finishConstruction();
}

void AffectorDustRing::resetModels()
{
    for (size_t i = 0; i < models.size(); ++i)
    {
        setModelScale(i, 1.0f);
        setModelAlpha(i, 0.0f);
    }
}

void AffectorDustRing::animateModels(float step, float f)
{
    forLiveModels(f, [&](size_t i) {
        // The rate is the index plus one, so the first ring rolls at 1 and the last at 6 per unit
        // of step.
        models[i]->roll(static_cast<float>(i + 1) * step);
        setModelAlpha(i, AffectorTypes::triangleAlpha(f));
    });
}

// Shotgun rings: six rings that set off one after another along the hull's forward axis.

AffectorShotgunRing::AffectorShotgunRing(const AffectorSetup& setup)
    : AffectorWithModels(setup)
{
    addModels("shotgunring.mesh", 6);
    finishConstruction();
}

void AffectorShotgunRing::resetModels()
{
    for (size_t i = 0; i < models.size(); ++i)
    {
        // The animation moves the rings along Z, so a reused affector has to bring them back to
        // the centre.
        models[i]->setNodePosition(Ogre::Vector3::ZERO);
        setModelScale(i, static_cast<float>(i + 1) / 6.0f);
        setModelAlpha(i, 0.0f);
    }
}

void AffectorShotgunRing::animateModels(float step, float f)
{
    forLiveModels(f, [&](size_t i) {
        models[i]->roll(2.0f * static_cast<float>(i + 1) * step);
        // Each ring has its own progress u, worked out from the shared f and its index, and both
        // its size and its place follow from it.
        const float u = AffectorTypes::shotgunProgress(f, static_cast<int>(i));
        const float rest = 1.0f - u;
        // The size rises fast and then eases out: u 0 gives 0.1, u 0.5 gives about 0.94 and u 1
        // gives 1.
        setModelScale(i, 0.1f + 0.9f * (1.0f - rest * rest * rest * rest));
        // Unlike the size, the distance grows evenly with u, from 0 to 2 for u from 0 to 1.
        models[i]->setNodePosition(Ogre::Vector3(0.0f, 0.0f, 2.0f * u));
        // Taken from f and not from u, so all six rings share one alpha whatever their own
        // progress.
        setModelAlpha(i, AffectorTypes::shotgunAlpha(f));
    });
}

// Spherical sparks: six sparks rolling, or the hull's own markers in burst mode.

AffectorSphericalSpark::AffectorSphericalSpark(const AffectorSetup& setup, const std::string& meshName)
    : AffectorWithModels(setup)
{
    // A hull that brings its own markers gets no models; the model arrays then stay empty and the
    // loops over them do nothing.
    const Component* hull = getMainHull();
    if (!hull || hull->getMarkers().empty())
        addModels(meshName.empty() ? "sphericalspark.mesh" : meshName, 6);
    finishConstruction();
}

void AffectorSphericalSpark::resetModels()
{
    for (size_t i = 0; i < models.size(); ++i)
    {
        setModelScale(i, 1.0f);
        setModelAlpha(i, 0.0f);
    }
    const Component* hull = getMainHull();
    if (!hull)
        return;
    // Done whatever the burst flag says: the first reset runs inside the constructor, before
    // setBurst can be called on the new object.
    for (MarkerProgram* program : hull->getMarkers())
        for (ModelObject* marker : program->getMarkers())
        {
            marker->setAlpha(1.0f);
            marker->roll(draws().uniform(0.0f, Ogre::Math::TWO_PI));
            marker->yaw(draws().uniform(0.0f, Ogre::Math::TWO_PI));
        }
}

void AffectorSphericalSpark::animateModels(float step, float f)
{
    forLiveModels(f, [&](size_t i) {
        // Burst mode only changes the axis the models turn about; rates and alpha are the same in
        // both modes.
        if (burst)
            models[i]->yaw(static_cast<float>(i + 1) * step);
        else
            models[i]->roll(static_cast<float>(i + 1) * step);
        setModelAlpha(i, AffectorTypes::triangleAlpha(f));
    });
    const Component* hull = getMainHull();
    // Outside burst mode the markers are not animated here and are left as the reset set them.
    if (!burst || !hull)
        return;
    // Every marker was switched on at reset, so each is lit and takes 1 - f.
    for (MarkerProgram* program : hull->getMarkers())
        for (ModelObject* marker : program->getMarkers())
        {
            // f is capped at 1 so that the alpha cannot go negative: 0.25 gives 0.75, and 1.3
            // gives 0.
            marker->setAlpha(1.0f - std::min(f, 1.0f));
            marker->roll(step);
            marker->yaw(step);
        }
}

// Radial rays: rays and particles that shrink and spring out again; the body pulls.

AffectorRadialRay::AffectorRadialRay(const AffectorSetup& setup)
    : AffectorWithModels(setup)
{
    // Rays have to be added before particles, because the reset and the animation tell them apart
    // by index against rayCount.
    addModels("radialray.mesh", rayCount);
    addModels("radialparticle.mesh", particleCount);
    finishConstruction();
    // The start left the alpha at 0, which hides the models too. A tiny value above 0 keeps the
    // body all but invisible and lets the models show their own alpha.
    setAlpha(0.0001f);
    // The body entered the world while the affector was being built, in the affectors' group 5
    // (a virtual call made during construction answers for the base class): it takes group 6 now.
    if (Structure* hulls = builtStructure())
        hulls->refreshCollisionGroups();
}

void AffectorRadialRay::restart(const AffectorSetup& setup)
{
    AffectorWithModels::restart(setup);
    // The base restart has set the alpha back to 0, so the faint value has to be set again after
    // it; showsAlpha is false here, so the frame update does not raise it.
    setAlpha(0.0001f);
}

void AffectorRadialRay::resetModels()
{
    for (size_t i = 0; i < models.size(); ++i)
    {
        models[i]->setNodeOrientation(draws().randomOrientation());
        if (i < static_cast<size_t>(rayCount))
        {
            const float s = draws().uniform(0.02f, 1.0f);
            setModelScale(i, s);
            // A ray is brightest when short: scale 0.02 gives alpha 1 and scale 1 gives 0.
            setModelAlpha(i, 1.0f - (s - 0.02f) / 0.98f);
        }
        else
        {
            const float s = draws().uniform(0.01f, 0.075f);
            setModelScale(i, s);
            // Over the drawn range this runs from about 0.87 at scale 0.01 down to 0 at 0.075, so
            // a particle never starts fully opaque.
            setModelAlpha(i, 1.0f - (s - 0.0002f) / 0.0748f);
        }
    }
}

void AffectorRadialRay::animateModels(float step, float)
{
    if (!isMainHullAlive())
        return;
    for (size_t i = 0; i < models.size(); ++i)
    {
        float s = modelScales[i];
        const bool ray = i < static_cast<size_t>(rayCount);
        // Both sorts share the threshold 0.02. A ray is clamped to exactly that value and so
        // springs out again in the next frame; a particle may pass below it, down to 0.01, and is
        // then redrawn as well.
        if (s > 0.02f)
            s = ray ? clampTo(s - 2.0f * step, 0.02f, 1.0f) : clampTo(s - 0.35f * step, 0.01f, 0.075f);
        else
        {
            // A new direction comes with each new size, so a model does not spring out again where
            // it shrank.
            models[i]->setNodeOrientation(draws().randomOrientation());
            s = ray ? draws().uniform(0.02f, 1.0f) : draws().uniform(0.01f, 0.075f);
        }
        setModelScale(i, s);
        setModelAlpha(i, ray ? 1.0f - (s - 0.02f) / 0.98f
                             : 1.0f - (clampTo(s, 0.0002f, 0.075f) - 0.0002f) / 0.0748f);
    }
}

void AffectorRadialRay::push(Component* hull, const Ogre::Vector3& point, float factor)
{
    // The minus sign turns the outward force into a pull towards the centre. It comes before the
    // owner test, so a hull whose owner is no element is pulled too.
    hull->applyForceAtPoint(-pushForceAt(point, factor), point - hull->getWorldPosition());
    Element* element = dynamic_cast<Element*>(hull->getOwner());
    if (!element)
        return;
    if (element->asUnit())
        element->dampMotion(0.25f);
    // Without a followed element there is no drain, since its colour is needed for the tint below.
    if (!followed || !element->isSwallowable())
        return;
    const AffectorTypes::Drain drain = AffectorTypes::radialRayDrain(element->getLife(), element->getMaximumLife(), factor);
    // When nothing was drained, the life stays as it is and there is neither tint nor flash.
    if (!drain.drained)
        return;
    element->setLife(drain.life);
    Ogre::ColourValue followedColour;
    followed->getColour(followedColour);
    // The element is tinted with the followed element's colour by the drained fraction, so a
    // stronger drain shows more.
    element->blendColour(followedColour, drain.fraction, false);
    element->flashLife();
}

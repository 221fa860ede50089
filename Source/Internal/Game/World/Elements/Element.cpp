/*
 * Builds an element's settings, hull structure and optional prompter from XML, then runs its
 * placement, alpha and scale changes, expiry, destruction and saving. update does the logic work
 * in the order expiry, scale, hulls; updateVisuals refreshes the hulls and, on render steps,
 * finishes materialising, fades and updates the prompter. The alpha and scale setters record a
 * target and apply it at once only in the matching kind of step, leaving the rest to fadeStep and
 * scaleStep. The end of an element is read from three things together: the life of its main hull,
 * the destroyed flag and expiryTime. Derived classes join in by overriding virtual steps such as
 * applyAlpha, destroy and saveData.
 */
#include "Game/World/Elements/Element.h"

#include "Game/Units/Players/Player.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/PhysicsManager.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReadScope.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlFile.h"
#include "GameEngine/Physics/Component.h"
#include "GameEngine/Physics/DestructionEffects.h"
#include "GameEngine/Physics/EffectsMask.h"
#include "GameEngine/Physics/Hull.h"
#include "GameEngine/Physics/Structure.h"
#include "GameEngine/Scene/Prompter.h"
#include "GameEngine/Scene/TextPair.h"
#include "GameEngine/Scene/MovableText.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReport.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{
// Tolerance for both alpha and scale, since a value read back from a hull may differ from the
// stored one by rounding.
constexpr float threshold = 0.00001f;

// False without a clock, so the alpha setters then only record their target.
bool renderStep()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    return clock && clock->renderStep;
}

bool logicStep()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    return clock && clock->logicStep;
}

// Without a physics manager the time stays 0, so countPhysicsStep never sees a step and a
// materialising element keeps waiting.
uint32_t physicsTime()
{
    const PhysicsManager* physics = Singleton<PhysicsManager>::instance;
    return physics ? physics->time : 0;
}

// Compares axis by axis, not by distance: each difference must be below the threshold.
bool near(const Ogre::Vector3& a, const Ogre::Vector3& b)
{
    return std::fabs(a.x - b.x) < threshold && std::fabs(a.y - b.y) < threshold && std::fabs(a.z - b.z) < threshold;
}

const char* const fiveBlanks = "     ";
const char* const sixBlanks = "      ";
}

// Answers false only when there is no block to read. An attribute that is missing leaves the
// setting at the value it already had.
bool PrompterSettings::read(XmlElement* root, int hullCount, const Ogre::Vector3& mainScale)
{
    XmlElement* block = root ? root->firstChildElement("PROMPTER") : nullptr;
    if (!block)
        return false;
    // With three hulls, 2 is kept while 3 and -1 both fall back to 0. With no hulls every index
    // becomes 0.
    block->queryIntAttribute("HullIndex", &hullIndex);
    // Compared unsigned, so a negative index is out of range too.
    if (static_cast<unsigned>(hullIndex) >= static_cast<unsigned>(std::max(hullCount, 0)))
        hullIndex = 0;
    block->queryVector3Attribute("LocalPosition", &localPosition);
    // Scaled axis by axis to match the main hull: (0, 2, 0) with a scale of (1, 3, 1) becomes (0,
    // 6, 0).
    localPosition *= mainScale;
    block->queryStringAttribute("FontName", &fontName);
    block->queryStringAttribute("MaterialSchemeName", &schemeName);
    block->queryFloatAttribute("CharacterHeight", &characterHeight);
    int flag = 0;
    // A result of 0 means the attribute was found and read. Any non-zero number then switches the
    // setting on.
    if (block->queryIntAttribute("IsUsedAsBillboard", &flag) == 0)
        billboard = flag != 0;
    flag = 0;
    if (block->queryIntAttribute("IsCursorUsed", &flag) == 0)
        cursor = flag != 0;
    flag = 0;
    if (block->queryIntAttribute("IsShadowUsed", &flag) == 0)
        shadow = flag != 0;
    return true;
}

// A null position or orientation leaves the hulls where the file placed them. The caller must
// check isBuilt afterwards, as the constructor returns normally even when the file gave nothing.
Element::Element(Player* owner, const std::string& path, const Ogre::Vector3* position,
                 const Ogre::Quaternion* orientation)
    : owner(owner)
{
    XmlDocument document;
    XmlElement* root = XmlFile::loadRoot(&document, path, nullptr);
    if (!root)
    {
        // Managers refuse an element that is not built; the element itself stays harmless. The
        // line names the file being read that asked for this one (a goals file naming a type).
        logReadLine("Element file \"" + path + "\" cannot be read or has no root; the element is not built");
        // An empty structure keeps later calls from meeting a null one, while built stays false
        // and marks the element as unusable.
        structure = std::make_unique<Structure>(this, nullptr);
        loadNames.reserve(20);
        resetState();
        return;
    }
    // What the models, bodies, links and ropes built from the file log names the file.
    const XmlReadScope reading(path);
    readCommonBlocks(root);
    if (!built)
        logLine("Element file \"" + path + "\" names no hull; the element is not built", 1);
    if (position)
        setPosition(*position);
    if (orientation)
        setOrientation(*orientation);
    loadNames.reserve(20);
    resetState();
}

// Reads nothing and creates no structure; resetState is not run either.
Element::Element()
{
    loadNames.reserve(20);
}

Element::Element(XmlElement* root)
{
    if (!root)
    {
        // Nothing to build: an empty structure, so that the structure is never missing.
        structure = std::make_unique<Structure>(this, nullptr);
        loadNames.reserve(20);
        return;
    }
    // A document read from a file names it in what the parts built from it log.
    const XmlDocument* document = root->getDocument();
    // Optional so that the scope can be opened on a condition and still last to the end of the
    // constructor. Opened inside the if block, it would close before the hulls are read.
    std::optional<XmlReadScope> reading;
    if (document && !document->value().empty())
        reading.emplace(document->value());
    readCommonBlocks(root);
    loadNames.reserve(20);
    resetState();
}

bool Element::discardIfNotBuilt(Element* element, const std::string& path)
{
    // True means there is nothing left for the caller to keep: a null element gives true at once,
    // a built one gives false and stays with the caller. An element that is not built is deleted
    // below, so its pointer must not be used after a true answer.
    if (!element || element->isBuilt())
        return !element;
    // Called by the managers after the element's own file is closed: the line names the file that
    // asked for the element (a goals file), when one is being read.
    logReadLine("Element \"" + path + "\" is not built; it is left out of the pool");
    delete element;
    return true;
}

Element::~Element()
{
    detachAll(false);
}

void Element::readCommonBlocks(XmlElement* root)
{
    readGeneral(root);
    // The structure is in place before its hulls are read, so that a hull hangs on the hull
    // its parent index names.
    structure = std::make_unique<Structure>(this, nullptr);
    structure->readHulls(this, root);
    built = structure->getHullCount() > 0;
    // Comes last because it needs the hull count to check its index, the main hull's scale for its
    // offset and a hull to hang on.
    createPrompter(root);
}

// Groups the five destruction fields so that readGeneral and saveData handle them through the same
// type.
DestructionEffects Element::destructionEffects()
{
    return {destructionDelay, killEffectMultiplier, destroyEffectMultiplier, killEffectsMask, destroyEffectsMask};
}

void Element::readGeneral(XmlElement* root)
{
    XmlElement* general = root->firstChildElement("GENERAL");
    if (!general)
        return;
    // The physics takes each as the share of the velocity lost per second, 0 to 1, and silently
    // holds a larger one at 1, which stops the body at every step: a ship with it could never
    // turn. A value outside is kept within, with a line naming the file.
    general->queryFloatAttribute("LinearVelocityLossPerSecond", &linearDamping, 0.0f, 1.0f);
    general->queryFloatAttribute("AngularVelocityLossPerSecond", &angularDamping, 0.0f, 1.0f);
    // Only stored and bounded here. refresh applies it later, and only if no other scale has been
    // chosen by then.
    general->queryVector3Attribute("InitialScale", &initialScale, ModelObject::smallestScale, ModelObject::largestScale);
    // An absent destroy mask repeats the kill mask.
    destructionEffects().read(general, true);
}

void Element::createPrompter(XmlElement* root)
{
    Component* main = getMainHull();
    PrompterSettings settings;
    if (!settings.read(root, getHullCount(), main ? main->getLocalScale() : Ogre::Vector3::UNIT_SCALE))
        return;
    // Kept because saveData writes the index back.
    prompterHullIndex = settings.hullIndex;
    // A prompter without a shadow is asked for by a fully transparent shadow colour.
    const Ogre::ColourValue shadowColour =
        settings.shadow ? Ogre::ColourValue(0.0f, 0.0f, 0.0f, 1.0f) : Ogre::ColourValue(0.0f, 0.0f, 0.0f, 0.0f);
    prompter = std::make_unique<Prompter>(settings.fontName, settings.schemeName, getHull(prompterHullIndex),
                                          settings.localPosition, settings.characterHeight, Ogre::ColourValue::White,
                                          shadowColour, settings.billboard, settings.cursor);
    prompter->setDrawOnTop(false);
    prompter->applyRenderLayer(3, 100);
}

void Element::resetState()
{
    physicsStamp = physicsTime();
    expiryTime = 0;
    materialising = false;
    destroyed = false;
    colour = Ogre::ColourValue(0.0f, 0.0f, 0.0f, 1.0f);
    // The alpha really shown is taken over before the new target is set. If the field kept an old
    // value, fadeStep would see a mismatch with the hull, take it for an outside change and drop
    // the target of 1.
    alpha = alphaTo = getBodyAlpha();
    setAlpha(1.0f);
    applyDamping();
}

void Element::refresh()
{
    // setScale raises scaleChosen, so a second refresh does not bring the initial scale back over
    // a later one.
    Structure* hulls = builtStructure();
    if (hulls)
        hulls->refreshVitalLayers();
    // An affector starts at its start scale and an item grows in from a tenth of its size: a
    // scale chosen by the kind's construction stays, or the element would show its template's
    // scale until its next logic step.
    if (!scaleChosen)
        setScale(initialScale);
}

// Puts a used element back into its starting state for a new owner. A null position or orientation
// keeps the present one.
void Element::reset(Player* newOwner, const Ogre::Vector3* position, const Ogre::Quaternion* orientation)
{
    detachAll(false);
    if (position)
        setPosition(*position);
    if (orientation)
        setOrientation(*orientation);
    if (Structure* hulls = builtStructure())
        hulls->reset();
    if (prompter)
        prompter->clear();
    owner = newOwner;
    // The owner's colour, or opaque black when there is no owner.
    const Ogre::ColourValue trail = owner ? Ogre::ColourValue(owner->colour[0], owner->colour[1], owner->colour[2],
                                                              owner->colour[3])
                                          : Ogre::ColourValue(0.0f, 0.0f, 0.0f, 1.0f);
    setTrailColour(trail, true);
    resetState();
    // Takes the scale the hulls now have as the new target. Without this, a scale change still
    // running from before the reset would go on pulling the element towards its old goal.
    setScale(getScale());
}

void Element::saveTemplate(const std::string& path)
{
    writeTemplate(path, "COMPOUND");
}

void Element::writeTemplate(const std::string& path, const char* rootTag)
{
    XmlDocument document;
    XmlElement* root = XmlFile::createDocument(&document, rootTag, true);
    // Virtual, so a derived class adds its own sections to the same root.
    saveData(root);
    // A template that cannot be written is skipped; the safe save logs why.
    XmlFile::save(document, path);
}

void Element::saveData(XmlElement* root)
{
    if (!root)
        return;
    XmlElement* general = XmlFile::addElement(root, "GENERAL");
    general->setFloatAttribute("LinearVelocityLossPerSecond", linearDamping);
    general->setFloatAttribute("AngularVelocityLossPerSecond", angularDamping);
    general->setVector3Attribute("InitialScale", initialScale);
    general->setAttribute("$", fiveBlanks);
    destructionEffects().write(general, fiveBlanks);
    if (prompter)
    {
        XmlFile::addSeparator(root);
        XmlElement* block = XmlFile::addElement(root, "PROMPTER");
        block->setUnsignedAttribute("HullIndex", static_cast<unsigned>(prompterHullIndex));
        block->setAttribute("$", sixBlanks);
        const TextPair* front = prompter->getFront();
        // The front text's own offset is preferred; the base offset stands in when there is no
        // front text.
        block->setVector3Attribute("LocalPosition",
                                   front && front->main ? front->main->getOffset() : prompter->getBaseOffset());
        block->setAttribute("$", sixBlanks);
        block->setAttribute(std::string("FontName"), front && front->main ? front->main->getFontName() : "");
        block->setAttribute(std::string("MaterialSchemeName"), prompter->getSchemeName());
        block->setFloatAttribute("CharacterHeight", prompter->getCharacterHeight());
        block->setIntAttribute("IsUsedAsBillboard", prompter->isSingle() ? 1 : 0);
        block->setIntAttribute("IsCursorUsed", prompter->hasCursor() ? 1 : 0);
        // There is no stored shadow setting to write; it is derived from whether the front pair
        // has a second text.
        block->setIntAttribute("IsShadowUsed", front && front->second ? 1 : 0);
    }
    XmlFile::addSeparator(root);
    if (structure)
        structure->save(root);
    XmlFile::addSeparator(root);
}

void Element::update()
{
    // Counted here and in updateVisuals, so that physics steps are noticed whichever of the two
    // runs next.
    if (materialising)
        countPhysicsStep();
    if (expiryTime != 0 && GameClock::currentGameMs() >= expiryTime)
    {
        // Cleared before acting, so the expiry fires once and isDead, which requires 0 here, can
        // become true.
        expiryTime = 0;
        // With the main hull alive no kill burst has been played, so destroyAfter(0) plays both
        // kinds together. After kill only the destroy burst is still due.
        if (isMainHullAlive())
            destroyAfter(0.0f);
        else if (!destroyed)
        {
            // A destroyed element that expires again plays no second burst.
            spawnDestroyEffects();
            destroy(true);
        }
    }
    // Scaling goes on for a dead element too, so a shrinking effect can finish; only the hull
    // update stops.
    scaleStep();
    if (Structure* hulls = builtStructure(); hulls && !isDead())
        hulls->update();
}

void Element::updateVisuals()
{
    if (Structure* hulls = builtStructure())
        hulls->updateVisuals();
    if (!renderStep())
        return;
    if (materialising)
    {
        countPhysicsStep();
        // Two changes of physics time must pass since materialise before contacts return and the
        // fade starts. As fadeStep follows below, the fade gets its first step in the same frame.
        if (physicsSteps >= 2)
            finishMaterialising();
    }
    fadeStep();
    if (prompter)
        prompter->update();
}

void Element::countPhysicsStep()
{
    const uint32_t stamp = physicsTime();
    // Counts changes of the physics time, not calls, so several calls within one physics step add
    // only one.
    if (stamp != physicsStamp)
    {
        ++physicsSteps;
        physicsStamp = stamp;
    }
}

// Transparency.

void Element::setAlpha(float a)
{
    setAlphaTarget(a);
}

void Element::setAlphaTarget(float a)
{
    applyAlphaTarget(a, false);
}

void Element::setAlphaTargetDepthWrite(float a)
{
    applyAlphaTarget(a, true);
}

void Element::applyAlphaTarget(float a, bool depthWrite)
{
    // A zero duration with equal ends cancels any fade in progress. Outside a render step only
    // this target is kept, and fadeStep applies it on the next render step.
    alphaFadeSeconds = 0.0f;
    alphaFrom = alphaTo = a;
    alphaFadeDepthWrite = depthWrite;
    if (!renderStep())
        return;
    if (depthWrite)
        applyAlphaDepthWrite(a);
    else
        applyAlpha(a);
}

void Element::fadeAlpha(float from, float to, float seconds)
{
    // Handled as a plain target, which also keeps a zero duration out of the division in fadeStep.
    if (seconds == 0.0f || from == to)
    {
        setAlphaTarget(to);
        return;
    }
    // Only recorded; the first visible change comes with the next fadeStep. If the body already
    // shows the end value, that step ends the fade without passing through from.
    alphaFrom = from;
    alphaTo = to;
    alphaFadeSeconds = seconds;
    alphaFadeStart = GameClock::currentGameMs();
    alphaFadeDepthWrite = false;
}

void Element::fadeStep()
{
    // The main hull's alpha stands for the whole element and is the reference for the decisions
    // below.
    const float shown = getBodyAlpha();
    const auto applyNow = [this](float a) {
        if (alphaFadeDepthWrite)
            applyAlphaDepthWrite(a);
        else
            applyAlpha(a);
    };
    if (std::fabs(alpha - shown) >= threshold)
    {
        // Something else changed the body's alpha: adopt it and drop the fade.
        applyNow(shown);
        alphaFrom = alphaTo = shown;
        alphaFadeSeconds = 0.0f;
        return;
    }
    if (std::fabs(alphaTo - shown) < threshold)
    {
        // The hull has reached the target, perhaps just within the tolerance. One last exact value
        // is applied so that the other hulls and the prompter agree, and the fade is closed.
        if (alphaFadeSeconds != 0.0f)
        {
            alphaFadeSeconds = 0.0f;
            applyNow(alphaTo);
        }
        return;
    }
    // No fade is running but the target is not shown yet, as after a setter called outside a
    // render step.
    if (alphaFadeSeconds == 0.0f)
    {
        applyNow(alphaTo);
        return;
    }
    const float t = static_cast<float>(GameClock::currentGameMs() - alphaFadeStart) * 0.001f;
    // From 1 to 0 over 2 seconds, 0.5 seconds in: 1 - 0.5 / 2 gives 0.75.
    if (alphaFadeSeconds > t)
        applyNow(alphaFrom + (alphaTo - alphaFrom) * t / alphaFadeSeconds);
    else
    {
        applyNow(alphaTo);
        alphaFadeSeconds = 0.0f;
    }
}

void Element::applyAlpha(float a)
{
    // Must be recorded together with the hull change, since fadeStep treats a difference between
    // the two as an outside change. An override has to call this version, as Compound does.
    alpha = a;
    if (Structure* hulls = builtStructure())
        hulls->setAlpha(a);
    if (prompter)
        prompter->setAlpha(a);
}

void Element::applyAlphaDepthWrite(float a)
{
    alpha = a;
    if (Structure* hulls = builtStructure())
        hulls->setAlphaKeepDepth(a);
    if (prompter)
        prompter->setAlpha(a);
}

float Element::getBodyAlpha() const
{
    const Component* main = getMainHull();
    // An element without a main hull counts as fully transparent.
    return main ? main->getAlpha() : 0.0f;
}

bool Element::isFaded() const
{
    const Structure* hulls = builtStructure();
    // Having no built structure counts as faded, so missing hulls do not hold isFinished back.
    return !hulls || hulls->isInvisible();
}

// Scale.

Ogre::Vector3 Element::getScale() const
{
    const Component* main = getMainHull();
    return main ? main->getLocalScale() : Ogre::Vector3::UNIT_SCALE;
}

void Element::setScale(const Ogre::Vector3& v)
{
    // The pending mark makes the next scaleStep apply the value even if this is no logic step or
    // the hull already looks close to it.
    scalePending = true;
    scaleChosen = true;
    scale = scaleFrom = scaleTo = v;
    scaleSeconds = 0.0f;
    if (logicStep())
        applyScale(v);
}

void Element::scaleFromTo(const Ogre::Vector3& from, const Ogre::Vector3& to, float seconds)
{
    if (seconds == 0.0f || from == to)
    {
        setScale(to);
        return;
    }
    // Unlike fadeAlpha, the start value is applied as well, now or at the next logic step, so the
    // hulls jump to from before they move.
    scalePending = true;
    scaleChosen = true;
    scale = scaleFrom = from;
    scaleTo = to;
    scaleSeconds = seconds;
    scaleStart = GameClock::currentGameMs();
    if (logicStep())
        applyScale(from);
}

void Element::applyScale(const Ogre::Vector3& v)
{
    scalePending = false;
    scale = v;
    if (Structure* hulls = builtStructure())
        hulls->setScaleRelative(v);
    if (prompter)
        prompter->setScaledOffset(v);
}

void Element::scaleStep()
{
    if (scalePending)
        applyScale(scale);
    if (near(getScale(), scaleTo))
        return;
    // The hulls differ from the target with no change running, so the target is imposed again.
    // Alpha does the opposite in fadeStep and adopts the outside value.
    if (scaleSeconds == 0.0f)
    {
        applyScale(scaleTo);
        return;
    }
    const GameClock* clock = Singleton<GameClock>::instance;
    const float stepSeconds = clock ? clock->logicStepSeconds : 0.0f;
    const float elapsed = static_cast<float>(GameClock::currentGameMs() - scaleStart) * 0.001f;
    // One logic step is taken off so that a change begins at its start value, and the result is
    // held at 0 or above. With steps of 0.02 seconds and a change from 1 to 3 over 2 seconds, 1.02
    // seconds elapsed give t = 1 and a scale of 2.
    const float t = std::max(0.0f, elapsed - stepSeconds);
    if (scaleSeconds > t)
        applyScale(scaleFrom + (scaleTo - scaleFrom) * (t / scaleSeconds));
    else
    {
        applyScale(scaleTo);
        scaleSeconds = 0.0f;
    }
}

// Placement with materialising.

void Element::materialise(const Ogre::Vector3& position, const Ogre::Quaternion& orientation)
{
    // The element is stopped, made transparent and freed from contact response before it is moved,
    // so it neither shows nor pushes anything at the new place until finishMaterialising.
    stop();
    if (isSimulationDisabled())
        enableSimulation(isUnitOrProjectile());
    setNoContactResponse();
    setAlpha(0.0f);
    setPosition(position);
    setOrientation(orientation);
    // Starting from the current stamp makes the next change of physics time count as the first
    // step.
    physicsSteps = 0;
    physicsStamp = physicsTime();
    materialising = true;
}

void Element::finishMaterialising()
{
    // Undoes the setNoContactResponse of materialise; the element then fades in over one second.
    clearCollisionFlags();
    materialising = false;
    fadeAlpha(0.0f, 1.0f, 1.0f);
}

void Element::vanishNow()
{
    // The flag is cleared only after this call, because destroy must still find it set to switch
    // the simulation off.
    vanish(0.0f);
    materialising = false;
}

// Expiry, kill and destruction.

void Element::setExpiry(float seconds)
{
    // A negative time cancels the expiry, as 0 in expiryTime means none. 1.5 seconds expire 1500
    // ms from now, and 0 seconds at the next update.
    expiryTime = seconds >= 0.0f ? GameClock::currentGameMs() + static_cast<uint32_t>(seconds * 1000.0f) : 0;
}

void Element::kill()
{
    // Played first, while the hulls are still alive. The destroyed flag is not touched: kill alone
    // does not destroy the element.
    spawnKillEffects();
    if (Structure* hulls = builtStructure())
        hulls->kill(false);
}

void Element::killAfter(float seconds)
{
    // Between these calls and the expiry the element is dying; update then plays the destroy burst
    // and destroys it.
    kill();
    setExpiry(seconds);
}

void Element::destroyAfter(float seconds)
{
    if (seconds == 0.0f)
    {
        // The bursts take position, scale and main hull from the element, so they come before the
        // hulls are destroyed.
        spawnAllEffects();
        destroy(true);
    }
    else
        killAfter(seconds);
}

void Element::destroy(bool withEffects)
{
    if (!destroyed)
    {
        // Set before the teardown, so a destroy call reached from within it does not start the
        // teardown again.
        destroyed = true;
        detachAll(false);
        if (Structure* hulls = builtStructure())
            hulls->destroy(withEffects);
    }
    // Outside the check above, so that an element already marked destroyed can still have its
    // placement ended.
    if (materialising)
    {
        if (!isSimulationDisabled())
            disableSimulation();
        materialising = false;
    }
}

void Element::vanish(float seconds)
{
    destroy(false);
    // Starts from the alpha now shown, so the element does not jump before it fades.
    fadeAlpha(getBodyAlpha(), 0.0f, seconds);
}

bool Element::isMainHullAlive() const
{
    return getLife() != 0.0f;
}

// After kill without an expiry an element is neither dying nor dead: this needs a pending expiry,
// and isDead needs the destroyed flag.
bool Element::isDying()
{
    return getLife() == 0.0f && expiryTime != 0;
}

bool Element::isDead() const
{
    return destroyed && getLife() == 0.0f && expiryTime == 0;
}

bool Element::isFinished() const
{
    return isDead() && isFaded();
}

// Effects.

void Element::spawnKillEffects()
{
    spawnEffects(killEffectsMask, killEffectMultiplier);
}

void Element::spawnDestroyEffects()
{
    spawnEffects(destroyEffectsMask, destroyEffectMultiplier);
}

void Element::spawnAllEffects()
{
    // One combined burst: a bit set in both masks counts once, and the larger multiplier applies
    // to all. Multipliers of 1 and 2.5 give 2.5.
    const float multiplier = std::max(killEffectMultiplier, destroyEffectMultiplier);
    spawnEffects(killEffectsMask | destroyEffectsMask, multiplier);
}

void Element::spawnEffects(uint32_t mask, float multiplier)
{
    if (mask == 0)
        return;
    // With both bits set, vanishing wins and the pop is skipped. The bursts below are spawned in
    // either case.
    if (mask & EffectsMask::vanishBit)
        setAlphaTarget(0.0f);
    else if (mask & EffectsMask::popBit)
        popScale();
    Ogre::Vector3 position;
    Ogre::Quaternion orientation;
    getPosition(position);
    getOrientation(orientation);
    spawnMaskBursts(mask, multiplier, {this, position, orientation, getMeanScale(), colour, getMainHull()});
}

// Colour.

Ogre::ColourValue Element::getColour(Ogre::ColourValue& out) const
{
    out = colour;
    return out;
}

void Element::setColour(const Ogre::ColourValue& value, bool apply)
{
    // Stored even when the hulls are not coloured, since bursts and highlight effects use it.
    colour = value;
    if (Structure* hulls = builtStructure(); hulls && apply)
        hulls->setColour(value);
}

void Element::blendColour(const Ogre::ColourValue& target, float t, bool apply)
{
    // Starts from the stored colour, so repeated calls close in on the target: two blends with t =
    // 0.5 from black to full red give 0.5, then 0.75.
    setColour(colour + (target - colour) * t, apply);
}

void Element::setTextColour(const Ogre::ColourValue& value)
{
    if (prompter)
        prompter->setColour(value, true);
}

void Element::flashLife()
{
    if (HighlightAnimator* animator = Singleton<HighlightAnimator>::instance)
    {
        // Effects still running on this element are finished first, so the new one does not
        // overlap them.
        animator->finishElementEffects(this);
        animator->addElementGlowFlash(lifeRatio(), this, colour);
    }
}

void Element::tintLife()
{
    if (HighlightAnimator* animator = Singleton<HighlightAnimator>::instance)
    {
        animator->finishElementEffects(this);
        // The reverse of flashLife, which passes the ratio itself: with 30 of 40 life left the
        // flash gets 0.75 and the tint 0.25.
        animator->addElementColourSet(1.0f - lifeRatio(), this, colour);
    }
}

float Element::lifeRatio() const
{
    // Without a maximum, life is not measured against one: the element counts as whole.
    const float maximum = getMaximumLife();
    return maximum != 0.0f ? getLife() / maximum : 1.0f;
}

void Element::popScale()
{
    if (HighlightAnimator* animator = Singleton<HighlightAnimator>::instance)
    {
        animator->finishElementEffects(this);
        animator->appendElementEffect(HighlightEffect::VanishPop, this, colour);
    }
}

void Element::applyHighlightColour(const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
                                   const std::vector<std::string>* names)
{
    // Goes through the virtual setter, so on a compound the highlight reaches the modules as well
    // as the hulls.
    setMaterialParameters(diffuse, emissive, names, false);
}

void Element::blendHighlight(float t, float red, float green, float blue, const std::vector<std::string>* names,
                             bool skipDiffuse, bool skipEmissive)
{
    setMaterialColour(t, red, green, blue, names, skipDiffuse, skipEmissive);
}

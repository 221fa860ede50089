/*
 * Shows the player's armour as rings, spheres and a shockwave on the ship and as a row of icons,
 * along with a spirit figure, sparks, pads and a no-armour warning. update() picks one step method
 * by state: 1 refilled, 2 added, 3 full, 4 lost, otherwise idle. States 1 to 4 take their progress
 * from the ship's invulnerability time and return to 0 at progress 1. requestState() parks a
 * request while a state is running; update() starts it at the end of its next pass, after the step
 * method has seen it in pendingState.
 */
#include "Game/Presentation/HudSpiritModel.h"

#include "Game/Presentation/HudMessages.h"
#include "Game/Presentation/HudPlacement.h"
#include "Game/Presentation/HudPrompters.h"
#include "Game/Rules/SessionManager.h"
#include "Game/Units/Core/UnitHuman.h"
#include "GameEngine/Foundation/RandomGenerator.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/Prompter.h"

#include <OgreMath.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
constexpr float frontPanelScale = 100.0f;
const Ogre::Vector3 xAxis = Ogre::Vector3::UNIT_X;

float remapClamped(float x, float inMin, float inMax, float outMin, float outMax)
{
    return outMin + (std::clamp(x, inMin, inMax) - inMin) / (inMax - inMin) * (outMax - outMin);
}

// A quaternion holds half the angle, so the model turns by twice the argument: aboutY(0.2) is a
// turn of 0.4 rad.
Ogre::Quaternion aboutY(float angle)
{
    return Ogre::Quaternion(std::cos(angle), 0.0f, std::sin(angle), 0.0f);
}

void playSound(int id, float volume)
{
    if (SoundManager* sound = Singleton<SoundManager>::instance)
        sound->playEffect(id, Ogre::Vector3::ZERO, volume);
}

// Rings and spheres share this scale: at ship size 1, index 0 gives 1.12 and index 1 gives 1.24.
float ringWidth(float r, int i)
{
    return r + static_cast<float>(i + 1) * 0.12f;
}
}

HudSpiritModel::HudSpiritModel(const std::string& fontName, const std::string& materialSchemeName,
                               ModelObject* parent, const Ogre::Vector3& position, float size,
                               const Ogre::ColourValue& colour)
{
    const float s = size;
    const float r = shipSize();
    // A null `under` hangs the model on the common parent. The first ring and the shockwave both
    // do, so one can copy the other's node position.
    auto make = [parent](const std::string& mesh, const Ogre::Vector3& scale, ModelObject* under,
                         const Ogre::Vector3& at, const Ogre::Quaternion& turn) {
        return new ModelObject(mesh, scale, under ? under : parent, at, turn);
    };
    // Layer -1 leaves the render layer as it is.
    auto tinted = [&colour](ModelObject* model, int layer, bool altarLightOnly, bool hidden) {
        if (layer >= 0)
            model->setRenderLayer(layer, true);
        HudPlacement::tintHud(model, colour, altarLightOnly ? HudPlacement::altarLight() : nullptr);
        if (hidden)
            model->setAlpha(0.0f);
    };
    warningText = HudPrompters::make(fontName, materialSchemeName, parent, position, 1.1f * s, colour);
    sparkProgress = 1.0f;
    sparkStart = HudPlacement::gameNow();
    for (int i = 0; i <= 4; ++i)
    {
        // The ball must be the last entry: stepSparks() takes it with back() and blinks the ones
        // before it.
        const std::string mesh = i < 4 ? "aspisspark" + std::to_string(i) + ".mesh" : "sparkball0.mesh";
        ModelObject* spark = make(mesh, Ogre::Vector3::UNIT_SCALE * (3.0f * r), nullptr, Ogre::Vector3::ZERO,
                                  Ogre::Quaternion::IDENTITY);
        tinted(spark, 3, false, true);
        sparks.push_back(spark);
    }
    spiritPosition = position;
    for (int i = 0; i < 4; ++i)
    {
        ModelObject* icon = make("armouricon.mesh", Ogre::Vector3::UNIT_SCALE * s, nullptr, position,
                                 Ogre::Quaternion::IDENTITY);
        tinted(icon, 6, true, true);
        armourIcons.push_back(icon);
        // A zero vector marks a home not yet recorded; see rememberIcons().
        iconHome.push_back(Ogre::Vector3::ZERO);
    }
    // A turn of 10 rad about Z, twice the 5 written here. Each ring hangs on the one before, so
    // these tilts add up along the chain.
    const Ogre::Quaternion ringTurn(std::cos(5.0f), 0.0f, 0.0f, std::sin(5.0f));
    for (int i = 0; i < ringCount; ++i)
    {
        const float x = ringWidth(r, i);
        ModelObject* ring = i == 0 ? make("armourring.mesh", Ogre::Vector3(x, 1.0f, x), nullptr, position,
                                          Ogre::Quaternion::IDENTITY)
                                   : make("armourring.mesh", Ogre::Vector3(x, 1.0f, x), armourRings.back(),
                                          Ogre::Vector3::ZERO, ringTurn);
        tinted(ring, 3, false, true);
        armourRings.push_back(ring);
    }
    for (int i = 0; i < sphereCount; ++i)
    {
        const float x = ringWidth(r, i);
        ModelObject* sphere = make("armoursphere.mesh", Ogre::Vector3::UNIT_SCALE * x, armourRings.front(),
                                   Ogre::Vector3::ZERO, aboutY(0.2f * static_cast<float>(i)));
        tinted(sphere, 3, false, true);
        armourSpheres.push_back(sphere);
    }
    padsShownAt = HudPlacement::gameNow();
    pad1 = make("pad1.mesh", Ogre::Vector3::UNIT_SCALE * 0.35f, nullptr, Ogre::Vector3(0, 0, 10),
                Ogre::Quaternion::IDENTITY);
    pad2 = make("pad2.mesh", Ogre::Vector3::UNIT_SCALE * 0.35f, nullptr, Ogre::Vector3(0, 0, 10),
                Ogre::Quaternion::IDENTITY);
    frontPanel = make("fpfrontend.mesh", Ogre::Vector3::UNIT_SCALE * frontPanelScale, nullptr,
                      Ogre::Vector3(0, 0, 20), Ogre::Quaternion::IDENTITY);
    for (ModelObject* model : {pad1, pad2, frontPanel})
        tinted(model, 4, false, false);
    shockwave = make("shockwave.mesh", Ogre::Vector3::UNIT_SCALE, nullptr, Ogre::Vector3::ZERO,
                     Ogre::Quaternion::IDENTITY);
    tinted(shockwave, -1, false, false);
    // The quaternion (0, 0, 1, 0) is a half turn about Y.
    spiritBody = make("spiritbody.mesh", Ogre::Vector3::UNIT_SCALE, nullptr, Ogre::Vector3(0, 0, 10),
                      Ogre::Quaternion(0.0f, 0.0f, 1.0f, 0.0f));
    tinted(spiritBody, 4, true, false);
    spiritLeft = make("spiritleft.mesh", Ogre::Vector3::UNIT_SCALE, spiritBody, Ogre::Vector3::ZERO,
                      Ogre::Quaternion::IDENTITY);
    spiritRight = make("spiritright.mesh", Ogre::Vector3::UNIT_SCALE, spiritBody, Ogre::Vector3::ZERO,
                       Ogre::Quaternion::IDENTITY);
    tinted(spiritLeft, 4, false, false);
    tinted(spiritRight, 4, false, true);
    for (int k = 0; k < hairCount; ++k)
    {
        // Rows of five, centred on x = 0 and wider as they rise: row 0 runs from -0.3 to 0.3 at
        // height 4.5, row 1 from -0.42 to 0.42 at 4.7.
        const int row = k / 5;
        const int column = k % 5;
        const float y = 4.5f + 0.2f * static_cast<float>(row);
        const float w = 0.15f + 0.06f * static_cast<float>(row);
        const float x = static_cast<float>(column) * w - 2.0f * w;
        hairPhase.push_back(0.0f);
        hairWeight.push_back(0.5f - std::fabs(x));
        hairBase.emplace_back(x, y, 0.0f);
        ModelObject* hair = make("spirithair0.mesh", Ogre::Vector3::UNIT_SCALE * 2.5f, spiritBody,
                                 Ogre::Vector3(x, y, 0.0f), aboutY(0.1f * static_cast<float>(k)));
        tinted(hair, 4, false, true);
        hairs.push_back(hair);
    }
    spiritActive = false;
    spiritProgress = 1.0f;
    spiritStart = HudPlacement::gameNow();
    // -1 stands for no waiting request.
    pendingState = -1;
    setState(0);
}

HudSpiritModel::~HudSpiritModel()
{
    // The hairs and the left and right parts are children of the body, so they are freed before
    // it.
    for (auto it = hairs.rbegin(); it != hairs.rend(); ++it)
        delete *it;
    delete spiritRight;
    delete spiritLeft;
    delete spiritBody;
    delete shockwave;
    delete frontPanel;
    delete pad2;
    delete pad1;
    // Spheres hang on the first ring and every ring on the one before: last first.
    for (auto it = armourSpheres.rbegin(); it != armourSpheres.rend(); ++it)
        delete *it;
    for (auto it = armourRings.rbegin(); it != armourRings.rend(); ++it)
        delete *it;
    for (ModelObject* icon : armourIcons)
        delete icon;
    for (ModelObject* spark : sparks)
        delete spark;
    delete warningText;
}

Unit* HudSpiritModel::ship()
{
    // Looked up on each call rather than stored, so a changed player unit is picked up. The result
    // can be null, and callers have to test it.
    const SessionManager* session = Singleton<SessionManager>::instance;
    return session ? session->playerUnit : nullptr;
}

int HudSpiritModel::armourCount()
{
    Unit* unit = ship();
    const UnitHuman* human = unit ? unit->asUnitHuman() : nullptr;
    // Capped at 4, the number of icons; without a human unit the count is 0.
    return human ? static_cast<int>(std::min(4u, human->armourCount)) : 0;
}

float HudSpiritModel::shipSize()
{
    const Unit* unit = ship();
    return unit ? unit->getLargestScale() : 1.0f;
}

float HudSpiritModel::effectProgress()
{
    const Unit* unit = ship();
    // Progress 1 means finished, so a state ends at once when no invulnerability is running. The
    // duration test also keeps zero out of the division below. 1.5 s of 3 s gives 0.5.
    if (!unit || !unit->isInvulnerable() || unit->getInvulnerabilityDuration() <= 0.0f)
        return 1.0f;
    return std::clamp(unit->getInvulnerabilityElapsed() / unit->getInvulnerabilityDuration(), 0.0f, 1.0f);
}

void HudSpiritModel::placeOnShip(ModelObject* model) const
{
    const Unit* unit = ship();
    if (!unit || !model)
        return;
    Ogre::Vector3 position;
    unit->getPosition(position);
    // Node positions are relative to the parent, so the ship's world position is converted first.
    model->setNodePosition(HudPlacement::intoParentFrame(model, position));
}

// Restarts the state's clock and forgets the icon homes, so the next step records them from where
// the icons then stand. State 1 also arms the spirit, which update() launches after 0.75 s.
void HudSpiritModel::setState(int newState)
{
    state = newState;
    stateStart = HudPlacement::gameNow();
    stateFade = 0.0f;
    std::fill(iconHome.begin(), iconHome.end(), Ogre::Vector3::ZERO);
    if (newState == 1)
        spiritActive = true;
}

void HudSpiritModel::requestState(int newState)
{
    // There is one waiting slot: a later request before the next update() replaces the earlier
    // one.
    if (state == 0)
        setState(newState);
    else
        pendingState = newState;
}

void HudSpiritModel::spinRings(int count, float dt)
{
    // Odd rings turn the other way at twice the speed, on top of the turn they inherit from the
    // ring they hang on.
    for (int i = 0; i < count && i < ringCount; ++i)
        armourRings[static_cast<size_t>(i)]->yaw(i % 2 == 0 ? dt : -2.0f * dt);
}

void HudSpiritModel::update()
{
    const float dt = HudPlacement::scaledStep();
    const uint32_t now = HudPlacement::gameNow();
    // A waiting request jumps the fade past the 0.3 mark, so a state 1 that is cut off does not
    // play its sound.
    if (pendingState != -1)
        stateFade = 1.0f;
    else if (stateFade < 1.0f)
    {
        const float before = stateFade;
        stateFade = std::min(1.0f, stateFade + dt);
        // Comparing the values before and after finds the single pass that crosses 0.3, so the
        // sound plays once.
        if (state == 1 && before < 0.3f && stateFade >= 0.3f)
            playSound(73, 1.0f);
    }
    if (spiritProgress < 1.0f)
        stepSpirit(dt);
    else if (spiritActive && state == 1 && HudPlacement::secondsSince(now, stateStart) >= 0.75f)
    {
        // Cleared at launch, so the spirit appears once per refill; progress 0 hands it to
        // stepSpirit() from the next pass on.
        spiritActive = false;
        spiritProgress = 0.0f;
        spiritStart = now;
    }
    if (sparkProgress < 1.0f)
        stepSparks(dt);
    switch (state)
    {
    case 1:
        stepRefilled(dt);
        break;
    case 2:
        stepAdded(dt);
        break;
    case 3:
        stepFull(dt);
        break;
    case 4:
        stepLost(dt);
        break;
    default:
        stepIdle(dt);
        break;
    }
    // While the armour is out the text is set again each time it falls idle, so it repeats. The
    // branch below lets a running text finish once armour is back.
    if (armourCount() == 0 && warnsWithoutArmour)
    {
        if (HudPrompters::isIdle(warningText))
        {
            warningText->setText(0.0f, 0.0f, HudMessages::text(227), true, 0.4f);
            playSound(71, 0.7f);
        }
        warningText->update();
    }
    else if (!HudPrompters::isIdle(warningText))
        warningText->update();
    // Has to stay after the switch: the step methods read pendingState to bring their models to
    // the end before the new state begins.
    if (pendingState != -1)
    {
        setState(pendingState);
        pendingState = -1;
    }
    // Each flag is a one-time request, cleared when served. With both set, showing goes first and
    // hiding follows on the next pass.
    if (showPads)
    {
        pad1->setAlpha(0.3f);
        pad2->setAlpha(0.3f);
        pad1->setNodePosition(pad1Target);
        pad2->setNodePosition(pad2Target);
        showPads = false;
    }
    else if (hidePads)
    {
        pad1->setAlpha(0.0f);
        pad2->setAlpha(0.0f);
        hidePads = false;
    }
    // Visible pads move when alignToTarget() has supplied new places since the last pass.
    if (aimPads && pad1->getAlpha() > 0.0f)
    {
        pad1->setNodePosition(pad1Target);
        pad2->setNodePosition(pad2Target);
        aimPads = false;
        if (HudPlacement::secondsSince(now, padsShownAt) >= 6.0f)
        {
            // From 6 s on, an alpha of 0.3 is gone after 0.075 s of render time; the time scale
            // does not count here.
            const float alpha = std::max(0.0f, pad1->getAlpha() - 4.0f * HudPlacement::renderSeconds());
            pad1->setAlpha(alpha);
            pad2->setAlpha(alpha);
        }
    }
}

// The step methods of states 1 to 4 call this last. A step of 1000 takes each fading alpha
// straight to 0, while rings below the armour count keep theirs.
void HudSpiritModel::finishState()
{
    // A waiting request snaps the rings and the shockwave to their final look.
    if (pendingState != -1)
        stepIdle(1000.0f);
}

void HudSpiritModel::stepIdle(float dt)
{
    const int n = armourCount();
    // Placed first, because the shockwave copies the first ring's position below.
    placeOnShip(armourRings.front());
    // Rings from index n up stand for no armour and fade at 3 per second; those below n keep the
    // alpha the last effect left.
    for (int i = n; i < ringCount; ++i)
    {
        ModelObject* ring = armourRings[static_cast<size_t>(i)];
        if (ring->getAlpha() > 0.0f)
            ring->setAlpha(std::max(0.0f, ring->getAlpha() - 3.0f * dt));
    }
    spinRings(ringCount, dt);
    if (shockwave->getAlpha() > 0.0f)
    {
        shockwave->setAlpha(std::max(0.0f, shockwave->getAlpha() - 0.5f * dt));
        shockwave->setNodePosition(armourRings.front()->getNodePosition());
    }
}

// With `flash` the alpha rises to 0.2 at p = 0.5, without it to 0.04 at p = 0.1. Both curves are
// back at 0 when p is 1, so a finished state leaves the spheres hidden.
void HudSpiritModel::stepSpheres(float p, float dt, bool flash)
{
    p = std::clamp(p, 0.0f, 1.0f);
    for (int i = 0; i < sphereCount; ++i)
    {
        ModelObject* sphere = armourSpheres[static_cast<size_t>(i)];
        sphere->yaw((i % 2 == 0 ? 2.0f : -2.0f) * static_cast<float>(i) * dt);
        float alpha;
        if (flash)
            alpha = p <= 0.5f ? 0.4f * p : 0.2f - 0.4f * (std::min(p, 1.0f) - 0.5f);
        else
            alpha = p <= 0.1f ? remapClamped(p, 0.0f, 0.1f, 0.0f, 0.04f)
                              : 0.04f - remapClamped(p, 0.1f, 1.0f, 0.0f, 0.04f);
        sphere->setAlpha(alpha);
        // The end pose sets neighbouring spheres 0.7 rad apart, whatever turns the yaws have added
        // up.
        if (p == 1.0f)
            sphere->setNodeOrientation(aboutY(0.35f * static_cast<float>(i)));
    }
}

void HudSpiritModel::stepRefilled(float dt)
{
    float p = effectProgress();
    int n = armourCount();
    // The live count is corrected for the change the waiting state stands for, so this state
    // finishes with its own number. That can give 5 or -1, hence the clamp below.
    if (pendingState == 2)
        n -= 1;
    else if (pendingState == 4)
        n += 1;
    if (pendingState >= 2 && pendingState <= 4)
        p = 1.0f;
    n = std::clamp(n, 0, 4);
    placeOnShip(armourRings.front());
    for (int i = 0; i < n; ++i)
        armourRings[static_cast<size_t>(i)]->setAlpha(0.1f * p);
    spinRings(n, dt);
    if (n > 0)
    {
        const float w = 2.0f * armourIcons.front()->getMaxScale();
        // With four icons the end places are 2.25, 0.75, -0.75 and -2.25 times w, centred on
        // spiritPosition; without this quarter shift they would sit off centre.
        const float evenShift = n % 2 == 0 ? 0.25f * w : 0.0f;
        for (int i = 0; i < n; ++i)
        {
            ModelObject* icon = armourIcons[static_cast<size_t>(i)];
            // Each icon gets an equal slice of the progress, so they appear in turn: with n = 4,
            // icon 1 runs from p = 0.25 to 0.5.
            const float begin = static_cast<float>(i) / static_cast<float>(n);
            const float end = static_cast<float>(i + 1) / static_cast<float>(n);
            if (p < begin)
            {
                icon->setAlpha(0.0f);
                continue;
            }
            const float f = std::clamp((p - begin) / (end - begin), 0.0f, 1.0f);
            // Starts half a turn away at f = 0 and ends with no turn at f = 1, since aboutY()
            // doubles the angle.
            icon->setNodeOrientation(aboutY((Ogre::Math::PI - f * Ogre::Math::PI) / 2.0f));
            icon->setAlpha(f);
            // Icons after the first start one w short of their place and slide in with f, ending
            // 1.5 w from the icon before.
            const float d = i == 0 ? static_cast<float>(n) / 2.0f * w
                                   : (static_cast<float>(n - i) / 2.0f - static_cast<float>(i - 1)) * w;
            const float g = i == 0 ? 0.0f : 1.0f;
            icon->setNodePosition(spiritPosition + xAxis * d - xAxis * (g * f * w) + xAxis * evenShift);
        }
    }
    // Measured after the icons have moved; stepAdded() and stepLost() shift the row by half this
    // distance.
    iconSpacing = armourIcons[0]->getNodePosition().distance(armourIcons[1]->getNodePosition());
    stepSpheres(p, dt, false);
    if (p == 1.0f)
        setState(0);
    finishState();
}

void HudSpiritModel::rememberIcons(int below)
{
    for (int i = 0; i < below && i < 4; ++i)
    {
        ModelObject* icon = armourIcons[static_cast<size_t>(i)];
        // Recorded once per state, so the slide is computed from a fixed base. Reading the moving
        // position on each step would add the offset again and again.
        if (iconHome[static_cast<size_t>(i)] == Ogre::Vector3::ZERO)
            iconHome[static_cast<size_t>(i)] = icon->getNodePosition();
        icon->setAlpha(1.0f);
    }
}

void HudSpiritModel::stepShockwaveGrowth(float p)
{
    // At ship size 1 the wave closes in from scale 4 to 1 while its alpha falls from 0.3 to 0.
    const float scale = 4.0f - 3.0f * p * shipSize();
    shockwave->setScale(Ogre::Vector3::UNIT_SCALE * scale, false);
    shockwave->setAlpha((1.0f - p) * 0.3f);
    shockwave->setNodePosition(armourRings.front()->getNodePosition());
}

void HudSpiritModel::showArmourMessage(int text, float displaySeconds, float fadeSeconds, bool sound)
{
    // The step methods call this on each pass until they finish; returning here keeps a running
    // message from being cut off and ties the sound to a new text.
    if (!HudMessages::isIdle())
        return;
    if (HudMessages::presenterIdle())
        HudMessages::hide();
    HudMessages::show(0.2f, HudMessages::text(text), displaySeconds, fadeSeconds);
    if (sound)
        playSound(75, 1.0f);
}

void HudSpiritModel::stepAdded(float dt)
{
    float p = effectProgress();
    int n = armourCount();
    // A waiting loss has already lowered the count, so the armour being added sits one higher; p =
    // 1 finishes it now.
    if (pendingState == 4)
    {
        n += 1;
        p = 1.0f;
    }
    n = std::clamp(n, 0, 4);
    placeOnShip(armourRings.front());
    if (n > 0)
    {
        ModelObject* newest = armourRings[static_cast<size_t>(n - 1)];
        // Climbs to 0.5 by midway, jumps to 1 and falls to 0.1, the same resting alpha that
        // stepRefilled() ends on.
        newest->setAlpha(p <= 0.5f ? p : 1.0f - remapClamped(p, 0.5f, 1.0f, 0.0f, 0.9f));
        // The icons settle within the first eighth of the effect, and the new one is opaque by p =
        // 1/16.
        const float q = std::min(8.0f * p, 1.0f);
        ModelObject* icon = armourIcons[static_cast<size_t>(n - 1)];
        icon->setAlpha(std::min(2.0f * q, 1.0f));
        // The new icon joins one end while the others move half a spacing the other way, so the
        // row stays centred: at spacing 1.5, places 1.5, 0 and -1.5 become 2.25, 0.75 and -0.75,
        // with the new icon at -2.25.
        icon->setNodePosition(spiritPosition - xAxis * (static_cast<float>(n - 1) * 0.5f * iconSpacing));
        rememberIcons(n - 1);
        for (int i = 0; i < n - 1; ++i)
            armourIcons[static_cast<size_t>(i)]->setNodePosition(iconHome[static_cast<size_t>(i)] +
                                                                 xAxis * (q * 0.5f * iconSpacing));
    }
    spinRings(n, dt);
    stepSpheres(p, dt, true);
    stepShockwaveGrowth(p);
    if (p == 1.0f)
    {
        std::fill(iconHome.begin(), iconHome.end(), Ogre::Vector3::ZERO);
        setState(0);
    }
    else
        showArmourMessage(224, 1.1f, 0.5f, false);
    finishState();
}

void HudSpiritModel::stepFull(float dt)
{
    float p = effectProgress();
    // The icons and ring alphas are left alone in this state. A waiting loss puts p at 1, so the
    // spheres and the shockwave take their end values in one step.
    if (pendingState == 4)
        p = 1.0f;
    placeOnShip(armourRings.front());
    stepSpheres(p, dt, true);
    stepShockwaveGrowth(p);
    if (p == 1.0f)
        setState(0);
    else
        showArmourMessage(225, 1.1f, 0.5f, false);
    finishState();
}

void HudSpiritModel::stepLost(float dt)
{
    float p = effectProgress();
    int n = armourCount();
    if (pendingState == 2)
    {
        n -= 1;
        p = 1.0f;
    }
    // The count is already the lower one, so index n is the armour just lost: going from 3 to 2
    // blinks ring 2 and fades icon 2.
    n = std::clamp(n, 0, 4);
    placeOnShip(armourRings.front());
    for (int i = n + 1; i < ringCount; ++i)
    {
        ModelObject* ring = armourRings[static_cast<size_t>(i)];
        ring->setAlpha(std::max(0.0f, ring->getAlpha() - 3.0f * dt));
    }
    if (n < ringCount)
    {
        // The lost ring blinks: a sawtooth from 1 down to 0.
        ModelObject* lost = armourRings[static_cast<size_t>(n)];
        const float alpha = lost->getAlpha() - 3.0f * dt;
        lost->setAlpha(alpha <= 0.0f ? 1.0f : alpha);
    }
    spinRings(ringCount, dt);
    // The wave restarts at 0.1 whenever it runs out, which makes it flicker for as long as the
    // state lasts.
    const float wave = shockwave->getAlpha() - 6.0f * dt;
    if (wave <= 0.0f)
    {
        shockwave->setScale(Ogre::Vector3::UNIT_SCALE * (shipSize() + 0.06f * static_cast<float>(n)), false);
        shockwave->setAlpha(0.1f);
    }
    else
        shockwave->setAlpha(wave);
    shockwave->setNodePosition(armourRings.front()->getNodePosition());
    const float q = std::min(8.0f * p, 1.0f);
    // At n = 4 there is no icon with that index.
    if (n < 4)
        armourIcons[static_cast<size_t>(n)]->setAlpha(std::max(0.0f, 1.0f - 2.0f * q));
    // The reverse of stepAdded(): the remaining icons move back by half a spacing, which centres
    // the shorter row.
    rememberIcons(n);
    for (int i = 0; i < n; ++i)
        armourIcons[static_cast<size_t>(i)]->setNodePosition(iconHome[static_cast<size_t>(i)] -
                                                             xAxis * (q * 0.5f * iconSpacing));
    if (p == 1.0f)
    {
        // Left at 0.1 for stepIdle() to fade, which takes 0.2 s.
        shockwave->setAlpha(0.1f);
        std::fill(iconHome.begin(), iconHome.end(), Ogre::Vector3::ZERO);
        setState(0);
    }
    else
        showArmourMessage(226, 0.2f, 0.2f, true);
    finishState();
}

void HudSpiritModel::stepSpirit(float dt)
{
    spiritProgress = std::clamp(HudPlacement::secondsSince(HudPlacement::gameNow(), spiritStart) / 1.3f, 0.0f, 1.0f);
    const float f = spiritProgress;
    placeOnShip(spiritBody);
    // placeOnShip() sets the position anew on each step while there is a ship, so the lift of 0.2
    // along the body's own Y does not add up.
    spiritBody->setNodePosition(spiritBody->getNodePosition() +
                                spiritBody->getNodeOrientation() * Ogre::Vector3::UNIT_Y * 0.2f);
    const float alpha = f <= 0.5f ? 2.0f * f : 1.0f - 2.0f * (f - 0.5f);
    spiritBody->setAlpha(alpha);
    spiritLeft->setAlpha(alpha);
    spiritRight->setAlpha(alpha);
    // The two parts close from 0.628 rad, or 36 degrees, on either side to 0.
    spiritLeft->setNodeOrientation(
        Ogre::Quaternion(Ogre::Radian(-(1.0f - f) * 0.6283185f), Ogre::Vector3::UNIT_Z));
    spiritRight->setNodeOrientation(
        Ogre::Quaternion(Ogre::Radian((1.0f - f) * 0.6283185f), Ogre::Vector3::UNIT_Z));
    for (int k = 0; k < hairCount; ++k)
    {
        ModelObject* hair = hairs[static_cast<size_t>(k)];
        hair->setAlpha(alpha);
        hair->yaw(static_cast<float>(k + 1) * (k % 2 == 0 ? 1.0f : -1.0f) * 0.3f * dt);
    }
    // Ends at 0.01 rather than 0, which avoids a zero scale; the alpha is 0 by then.
    const float scale = 0.5f - 0.49f * f;
    spiritBody->setScale(Ogre::Vector3(scale, scale, scale), false);
}

void HudSpiritModel::stepSparks(float dt)
{
    const uint32_t now = HudPlacement::gameNow();
    // A negative value asks for a new burst: this pass sets the pose with a random turn about Z,
    // and the motion begins on the next.
    if (sparkProgress < 0.0f)
    {
        const float angle = RandomGenerator::shared().uniform(0.0f, Ogre::Math::TWO_PI);
        const Ogre::Quaternion turn(std::cos(angle / 2.0f), 0.0f, 0.0f, std::sin(angle / 2.0f));
        for (size_t i = 0; i < sparks.size(); ++i)
        {
            // Starting at 1, 0.75, 0.5 and 0.25 keeps the sparks from blinking together; the ball
            // gets 0 and shows from the next step on.
            sparks[i]->setAlpha(std::clamp(1.0f - 0.25f * static_cast<float>(i), 0.0f, 1.0f));
            sparks[i]->setNodeOrientation(turn);
            placeOnShip(sparks[i]);
        }
        sparkStart = now;
        sparkProgress = 0.0f;
        return;
    }
    // Doubled seconds capped at 0.9, so a burst lasts 0.45 s of game time. Progress stays below 1
    // until the last line sets it, which stops the calls from update().
    sparkProgress = std::clamp(HudPlacement::secondsSince(now, sparkStart) * 2.0f, 0.0f, 0.9f);
    const bool done = sparkProgress >= 0.9f;
    ModelObject* ball = sparks.back();
    ball->setAlpha(done ? 0.0f : 1.0f);
    placeOnShip(ball);
    ball->pitch(10.0f * dt);
    ball->yaw(10.0f * dt);
    ball->roll(10.0f * dt);
    // Shrinks from 3 to 0.39 at progress 0.9.
    const float scale = 3.0f - 2.9f * sparkProgress;
    ball->setScale(Ogre::Vector3(scale, scale, scale), false);
    for (size_t i = 0; i + 1 < sparks.size(); ++i)
    {
        const float alpha = sparks[i]->getAlpha() - 3.0f * dt;
        sparks[i]->setAlpha(alpha < 0.0f ? (done ? 0.0f : 1.0f) : alpha);
        placeOnShip(sparks[i]);
        sparks[i]->roll(0.3f * dt);
    }
    if (done)
        sparkProgress = 1.0f;
}

// Works out the places and leaves the move to update(). Each pad lies 20 units from the parent
// towards its target and is then shifted along x: with leftSide, pad1 by -3 and pad2 by 2.6;
// otherwise the two shifts swap.
void HudSpiritModel::alignToTarget(const Ogre::Vector3& target1, const Ogre::Vector3& target2, bool leftSide)
{
    const ModelObject* parent = pad1->getParent();
    if (!parent)
        return;
    Ogre::Quaternion turn = parent->getNodeOrientation();
    if (turn.Norm() == 0.0f)
        turn = Ogre::Quaternion::IDENTITY;
    auto target = [&](const Ogre::Vector3& point, float offset) {
        Ogre::Vector3 d = point - parent->getNodePosition();
        if (d.length() > 0.0f)
            d.normalise();
        return turn.Inverse() * (d * 20.0f) + xAxis * offset;
    };
    pad1Target = target(target1, leftSide ? -3.0f : 2.6f);
    pad2Target = target(target2, leftSide ? 2.6f : -3.0f);
    aimPads = true;
}

void HudSpiritModel::reset()
{
    warningText->clear();
    shockwave->setAlpha(0.0f);
    showPads = hidePads = aimPads = false;
    pad1Target = pad2Target = Ogre::Vector3::ZERO;
    padsShownAt = HudPlacement::gameNow();
    for (ModelObject* model : {pad1, pad2, frontPanel})
        model->setAlpha(0.0f);
    for (auto it = armourSpheres.rbegin(); it != armourSpheres.rend(); ++it)
        (*it)->setAlpha(0.0f);
    // The rings are scaled again from the current ship, whose size may differ from the one at
    // construction.
    const float r = shipSize();
    for (int i = ringCount - 1; i >= 0; --i)
    {
        const float x = ringWidth(r, i);
        armourRings[static_cast<size_t>(i)]->setAlpha(0.0f);
        armourRings[static_cast<size_t>(i)]->setScale(Ogre::Vector3(x, 1.0f, x), false);
    }
    for (ModelObject* icon : armourIcons)
        icon->setAlpha(0.0f);
    std::fill(iconHome.begin(), iconHome.end(), Ogre::Vector3::ZERO);
    iconSpacing = 0.0f;
    for (ModelObject* model : {spiritBody, spiritLeft, spiritRight})
        model->setAlpha(0.0f);
    for (size_t k = 0; k < hairs.size(); ++k)
    {
        hairs[k]->setAlpha(0.0f);
        hairs[k]->setNodePosition(hairBase[k]);
    }
    // Progress 1 marks the spirit and the sparks as finished; a lower value would set them off on
    // the next update().
    spiritActive = false;
    spiritProgress = 1.0f;
    spiritStart = HudPlacement::gameNow();
    sparkProgress = 1.0f;
    sparkStart = HudPlacement::gameNow();
    for (ModelObject* spark : sparks)
        spark->setAlpha(0.0f);
    // Cleared so that a request made before the reset does not start afterwards.
    pendingState = -1;
    setState(0);
}

// The selection screen's display: the models and texts around the chosen ship, recoloured and
// animated in again on every change of ship.

#include "Game/Presentation/TextColour.h"
#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/SessionManager.h"
#include "Game/States/FrontEnd/ScreenConstants.h"
#include "Game/States/FrontEnd/ScreenParts.h"
#include "Game/States/FrontEnd/SelectionStateSceneHandler.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/RandomGenerator.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/Subsystems/Cameras/CameraHandler.h"
#include "GameEngine/Managers/Subsystems/MaterialColourManager.h"
#include "GameEngine/Managers/Subsystems/ScreenEffects.h"
#include "GameEngine/Scene/CameraRig.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/MovableText.h"
#include "GameEngine/Scene/Prompter.h"
#include "GameEngine/Scene/Scene.h"
#include "GameEngine/Scene/TextPair.h"

#include <OgreMath.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr int bareCameraHandler = 5;
constexpr float typingSeconds = 0.04f;
constexpr float fadeSeconds = 0.5f;
const std::vector<std::string> altarLight = {"AltarLight"};
const Ogre::ColourValue noRim(0.0f, 0.0f, 0.0f, 0.0f);
const Ogre::ColourValue black(0.0f, 0.0f, 0.0f, 1.0f);
// Ogre takes w, x, y, z, so this is a turn of 90 degrees about X, which brings a model's +Z to
// world -Y.
const Ogre::Quaternion quarterAboutX(0.70710678f, 0.70710678f, 0.0f, 0.0f);

// Without a random generator the middle of the range comes back, so uniform(-1, 1) gives 0 and
// uniform(0, 1) gives 0.5.
float uniform(float a, float b)
{
    RandomGenerator* random = Singleton<RandomGenerator>::instance;
    return random ? random->uniform(a, b) : 0.5f * (a + b);
}

// The caller owns the returned model; those made in buildScene are deleted in destroyScene. A
// negative layer leaves the render layer untouched, as the three dummy0 anchors need.
ModelObject* makeModel(const std::string& mesh, float scale, const Ogre::Vector3& position,
                       const Ogre::Quaternion& orientation, int layer, float alpha)
{
    auto* model = new ModelObject(mesh, Ogre::Vector3(scale), nullptr, position, orientation);
    if (layer >= 0)
        model->setRenderLayer(layer, false);
    model->setAlpha(alpha);
    return model;
}

// animateDisplay often asks for the alpha a model already has; the exact comparison skips those
// calls.
void setAlpha(ModelObject* model, float alpha)
{
    if (model && model->getAlpha() != alpha)
        model->setAlpha(alpha);
}

void setTextAlpha(TextPair* pair, float alpha)
{
    if (pair)
        pair->setAlpha(alpha);
}

// A prompter's text pairs (front and back) take one alignment.
void alignPrompter(Prompter* prompter, int horizontal, int vertical)
{
    if (!prompter)
        return;
    for (TextPair* pair : {prompter->getFront(), prompter->getBack()})
        if (pair)
            pair->setTextAlignment(horizontal, vertical);
}

void colourPrompter(Prompter* prompter, const Ogre::ColourValue& colour)
{
    if (!prompter)
        return;
    for (TextPair* pair : {prompter->getFront(), prompter->getBack()})
        ScreenParts::setTextColour(pair, colour);
}

Ogre::UTFString gameText(int id)
{
    return ScreenSteps::gameText(id, " ");
}

float clamp01(float value)
{
    return std::clamp(value, 0.0f, 1.0f);
}
}

// Runs from the constructor before the ships are loaded. So the colours come from the player, the
// captions start as a blank, and rays, frame, gears and flakes start at alpha 0; refreshDisplay
// fills them in for the chosen ship and animateDisplay moves them.
void SelectionStateSceneHandler::buildScene()
{
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    const SessionManager* shared = Singleton<SessionManager>::instance;
    const Ogre::ColourValue player = shared ? shared->getPlayerColour() : Ogre::ColourValue::White;
    const Ogre::ColourValue p70 = ScreenParts::atBrightness(player, 0.7f);
    const Ogre::ColourValue readable = readableTextColour(player);
    if (graphics)
    {
        if (MaterialColourManager* materials = graphics->materialColourManager)
        {
            materials->createColourTexture(ScreenConstants::WhiteFlashMaterial, Ogre::ColourValue::White, 0.0f);
            materials->setColouredMaterials(altarLight);
            materials->setDiffuseColour(p70.r, p70.g, p70.b, 1.0f, false);
            materials->setEmissiveColour(0.5f * p70.r, 0.5f * p70.g, 0.5f * p70.b);
        }
        if (graphics->screenEffects)
            graphics->screenEffects->setPanelMaterial(ScreenEffects::FlashScreen, ScreenConstants::WhiteFlashMaterial);
        if (Scene* scene = graphics->getCurrentScene())
            if (CameraRig* rig = scene->addCameraRig("SelectionStateSceneHandler", 1))
            {
                // getCurrentHandler is asked again after setCameraHandler, so the position goes to
                // the handler just selected and not to the one that was reset.
                rig->getCurrentHandler()->reset();
                rig->setCameraHandler(bareCameraHandler);
                rig->getCurrentHandler()->position = Ogre::Vector3(0.0f, 0.0f, -7.0f);
            }
    }

    horizon = makeModel("horizon.mesh", 1.0f, Ogre::Vector3(0.0f, 0.0f, 10.0f), Ogre::Quaternion::IDENTITY, 0, 1.0f);
    // The bare camera looks along +Z from behind the scene, so world +X shows on the screen's
    // left: the left marker stands at positive x.
    leftMarker = makeModel("hudleft.mesh", 0.5f, Ogre::Vector3(2.5f, 2.72f, 0.0f), Ogre::Quaternion::IDENTITY, 3, 0.3f);
    // Both markers start with the look that a finished pulse leaves in animateDisplay: scale 0.7 -
    // 0.2 = 0.5 and alpha 1 - 0.7 = 0.3.
    rightMarker =
        makeModel("hudright.mesh", 0.5f, Ogre::Vector3(-2.5f, 2.72f, 0.0f), Ogre::Quaternion::IDENTITY, 3, 0.3f);
    for (size_t j = 0; j < bars.size(); ++j)
        bars[j] = makeModel("hudbar.mesh", 1.0f, Ogre::Vector3(0.0f, -(2.07f + 0.31f * static_cast<float>(j)), 0.0f),
                            Ogre::Quaternion::IDENTITY, 1, 1.0f);
    for (ModelObject*& ray : rays)
        ray = makeModel("hudspiralray.mesh", 1.0f, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY, 4, 0.0f);
    frame = makeModel("hudframe.mesh", 2.2f, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY, 3, 0.0f);
    for (size_t j = 0; j < gears.size(); ++j)
        gears[j] = makeModel("hudgear" + std::to_string(j) + ".mesh", 2.2f, Ogre::Vector3::ZERO,
                             Ogre::Quaternion::IDENTITY, 1, 0.0f);
    for (ModelObject*& flake : flakes)
        flake = makeModel("flake.mesh", 0.05f, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY, 3, 0.0f);
    for (size_t j = 0; j < suborbits.size(); ++j)
        suborbits[j] =
            makeModel("suborbit" + std::to_string(j) + ".mesh", 1.0f, Ogre::Vector3::ZERO, quarterAboutX, 1, 0.5f);
    gridCylinders[0] = makeModel("gridpitchcylinder.mesh", 1.0f, Ogre::Vector3(0.0f, 1.5f, -5.0f),
                                 Ogre::Quaternion::IDENTITY, 1, 0.1f);
    gridCylinders[1] = makeModel("gridpitchcylinder.mesh", 1.0f, Ogre::Vector3(0.0f, -1.5f, -5.0f),
                                 Ogre::Quaternion(0.0f, 0.0f, 1.0f, 0.0f), 1, 0.1f);
    // textAnchor stays at the origin. titleAnchor and labelAnchor are slid along x by
    // animateDisplay, which takes their texts along and keeps the y given here.
    textAnchor = makeModel("dummy0.mesh", 1.0f, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY, -1, 1.0f);
    titleAnchor = makeModel("dummy0.mesh", 1.0f, Ogre::Vector3(0.0f, 0.75f, 0.0f), Ogre::Quaternion::IDENTITY, -1, 1.0f);
    labelAnchor = makeModel("dummy0.mesh", 1.0f, Ogre::Vector3(0.0f, -3.5f, 0.0f), Ogre::Quaternion::IDENTITY, -1, 1.0f);

    const std::string font = ScreenSteps::gameFont();
    if (ScreenParts::sceneAvailable())
    {
        hintPrompter = new Prompter(font, "Glow", textAnchor, Ogre::Vector3(0.0f, 3.5f, 0.0f), 0.6f, readable, noRim,
                                    true, false);
        // The description ends left of the ship.
        descriptionPrompter = new Prompter(font, "Glow", textAnchor, Ogre::Vector3(-1.86f, 0.2f, 0.0f), 0.2f, readable,
                                           noRim, true, false);
        alignPrompter(descriptionPrompter, 1, 2);
        taglinePrompter =
            new Prompter(font, "Glow", textAnchor, Ogre::Vector3(0.0f, 2.2f, 0.0f), 0.2f, readable, noRim, true, false);
        alignPrompter(taglinePrompter, 2, 2);
        // The typing sound is off in just one case: the attract loop runs and does not keep its
        // music.
        taglinePrompter->typingSound = !(shared && shared->attractLoop && !shared->attractKeepsMusic);
        // The rays stand upright through the middle of the view, in later render queues than a
        // text's own: the title goes to the last layer so no ray crosses it.
        hintPrompter->applyRenderLayer(13, 100);
        hintPrompter->setText(typingSeconds, -1.0f, ScreenSteps::gameText(251, "Choose your ship"), true, fadeSeconds);
    }
    const Ogre::UTFString blank(" ");
    // The ship's name is shown twice, large here and small as the subtitle 2 units higher. Both
    // hang on titleAnchor and so slide in together.
    titleText = ScreenParts::makeText(blank, font, 3.0f, p70, noRim, titleAnchor, Ogre::Vector3::ZERO, 2, 2);
    if (titleText)
        TextPair::setRenderLayer(titleText->main, 1, 100);
    subtitleText = ScreenParts::makeText(blank, font, 0.4f, readable, noRim, titleAnchor, Ogre::Vector3(0.0f, 2.0f, 0.0f), 2, 2);
    labelTextA = ScreenParts::makeText(blank, font, 0.17f, readable, black, labelAnchor, Ogre::Vector3(0.0f, 0.15f, 0.0f), 0, 2);
    labelTextB =
        ScreenParts::makeText(blank, font, 0.17f, readable, black, labelAnchor, Ogre::Vector3(0.0f, -0.15f, 0.0f), 0, 2);
    // For j = 1 the bar lies at y = -2.38 and the label at -2.29; the gap of 0.09 is the same for
    // each j.
    for (size_t j = 0; j < barLabels.size(); ++j)
        // Each bar's label stands just above its bar, clear of the line.
        barLabels[j] = ScreenParts::makeText(blank, font, 0.17f, readable, black, textAnchor,
                                             Ogre::Vector3(0.0f, -(1.98f + 0.31f * static_cast<float>(j)), 0.0f), 1, 2);
    // The labels' black rims go all round the glyphs: the bars and the beam pass right behind them.
    for (TextPair* pair : {labelTextA, labelTextB, barLabels[0], barLabels[1], barLabels[2]})
        if (pair && pair->second)
            pair->second->setOutlined(true);
    if (SessionManager* writable = Singleton<SessionManager>::instance)
        writable->secondColour = writable->getPlayerColour();
}

void SelectionStateSceneHandler::placeFlake(ModelObject* flake)
{
    if (!flake)
        return;
    const float u1 = uniform(-1.0f, 1.0f), u2 = uniform(-1.0f, 1.0f), u3 = uniform(-1.0f, 1.0f);
    Ogre::Vector3 position(u3, u2, u1);
    if (position.length() > 0.0f)
        position.normalise();
    // Folded downwards because animateDisplay adds alpha below the middle and takes it away above;
    // a flake placed above at alpha 0 would not appear.
    position.y = -std::abs(position.y);
    if (RandomGenerator* random = Singleton<RandomGenerator>::instance)
        flake->setNodeOrientation(random->randomOrientation());
    flake->setScale(Ogre::Vector3(0.03f * uniform(0.0f, 1.0f) + 0.01f), false);
    flake->setNodePosition(position);
    setAlpha(flake, 0.0f);
}

// Prepares the display for the ship that selectedShip names: colours, captions and bar values are
// set and the progress counters go back to their start, from which animateDisplay plays the
// entrance. selectShip calls it last, when the ships are in place.
void SelectionStateSceneHandler::refreshDisplay()
{
    const Ogre::ColourValue c = shipColour();
    const Ogre::ColourValue c70 = ScreenParts::atBrightness(c, 0.7f);
    // The texts take the ship's colour lifted to read on the dark scene; the models keep c70.
    const Ogre::ColourValue text = readableTextColour(c);
    const Ogre::ColourValue none = Ogre::ColourValue::ZERO;
    const std::string unitFile = unitFiles.empty() ? std::string() : unitFiles[static_cast<size_t>(selectedShip)];
    ScreenParts::setColoursExcept(horizon, c, c, c, altarLight);
    // A pulse of exactly 0 has been started just before this call; -1 means idle. Scale 0.7 and
    // alpha 1 are what the pulse formula in animateDisplay gives at 0.
    if (leftMarkerPulse == 0.0f && leftMarker)
    {
        leftMarker->setScale(Ogre::Vector3(0.7f), false);
        setAlpha(leftMarker, 1.0f);
    }
    if (rightMarkerPulse == 0.0f && rightMarker)
    {
        rightMarker->setScale(Ogre::Vector3(0.7f), false);
        setAlpha(rightMarker, 1.0f);
    }
    for (ModelObject* bar : bars)
        ScreenParts::setColoursExcept(bar, c70, c70, none, altarLight);
    // Kept for animateDisplay, which scales the bars by them while the first gear turns. The order
    // is that of the bar labels below.
    barValues = {AreaCatalogue::getBossRating0(unitFile), AreaCatalogue::getBossRating1(unitFile),
                 AreaCatalogue::getBossRating2(unitFile)};

    rayStart = Ogre::Vector3(0.0f, -4.0f, 0.0f);
    rayEnd = Ogre::Vector3(0.0f, 4.0f, 0.0f);
    rayWidth = 2.0f;
    const Ogre::Vector3 direction = (rayEnd - rayStart).normalisedCopy();
    const float length = (rayEnd - rayStart).length() + 2.0f;
    for (int i = 0; i < rayCount; ++i)
    {
        const size_t index = static_cast<size_t>(i);
        const float share = static_cast<float>(i) / static_cast<float>(rayCount - 1);
        if (ModelObject* ray = rays[index])
        {
            ray->setPassColours(c, c, none, nullptr, false);
            ray->setNodePosition(Ogre::Vector3::ZERO);
            ray->setScale(Ogre::Vector3(0.5f * rayWidth, 0.5f * rayWidth, 4.0f * rayWidth), false);
            setAlpha(ray, 0.0f);
            ray->setNodeOrientation(quarterAboutX);
            // 5.969026 is 0.95 of a full turn, so the last ray stops 18 degrees short of the first
            // one's angle instead of covering it.
            ray->roll(share * 5.969026f);
        }
        rayBase[index] = rayStart + direction * (0.6f * length * share - 0.6f * length);
        // A start further from rayEnd means a longer wait, written as negative progress. With
        // length 10, ray 0 starts at y = -10, 14 away from the end: -0.6 * (14 - 10) / 6 = -0.4.
        // From share 2/3 up the distance is 10 or less, the clamp makes it 10, and the ray starts
        // at 0 without a wait.
        const float distance = std::clamp((rayBase[index] - rayEnd).length(), length, 1.6f * length);
        rayProgress[index] = -0.6f * (distance - length) / (0.6f * length);
    }
    ScreenParts::setColoursExcept(frame, c70, c70, none, altarLight);
    if (frame)
    {
        frame->setNodeOrientation(Ogre::Quaternion::IDENTITY);
        setAlpha(frame, 0.15f);
    }
    for (ModelObject* gear : gears)
    {
        ScreenParts::setColoursExcept(gear, c70, c70, none, altarLight);
        if (gear)
        {
            gear->setNodeOrientation(Ogre::Quaternion::IDENTITY);
            setAlpha(gear, 0.15f);
        }
    }
    // Zero restarts more than the gears: title, labels, bars, horizon and the chosen ships all
    // take their place from the first entry.
    gearProgress.fill(0.0f);
    for (ModelObject* flake : flakes)
    {
        ScreenParts::setColoursExcept(flake, c70, c70, none, altarLight);
        placeFlake(flake);
    }
    for (ModelObject* suborbit : suborbits)
        ScreenParts::setColoursExcept(suborbit, c70, c70, none, altarLight);
    for (ModelObject* cylinder : gridCylinders)
        ScreenParts::setColoursExcept(cylinder, c70, c70, none, altarLight);

    // The old ship's lines are blanked at once; animateDisplay types the new ones when the first
    // gear reaches 0.3 and 0.5. The hint is left out and so stays.
    for (Prompter* prompter : {taglinePrompter, descriptionPrompter})
        if (prompter)
        {
            colourPrompter(prompter, text);
            prompter->setText(typingSeconds, -1.0f, Ogre::UTFString(" "), true, fadeSeconds);
        }
    const Ogre::UTFString name = gameText(AreaCatalogue::getBossText0(unitFile));
    for (TextPair* pair : {titleText, subtitleText})
        if (pair)
        {
            ScreenParts::setTextColour(pair, text);
            pair->setCaption(name);
        }
    for (TextPair* pair : {labelTextA, labelTextB})
        if (pair)
        {
            ScreenParts::setTextColour(pair, text);
            pair->setCaption(Ogre::UTFString(" "));
        }
    for (size_t j = 0; j < barLabels.size(); ++j)
        if (barLabels[j])
        {
            ScreenParts::setTextColour(barLabels[j], text);
            barLabels[j]->setCaption(ScreenSteps::gameText(252 + static_cast<int>(j), j == 0   ? "Speed"
                                                                                       : j == 1 ? "Power"
                                                                                                : "Armour"));
        }
    const GameClock* clock = Singleton<GameClock>::instance;
    // A flash still running from a quick earlier change of ship is ended before the new one
    // starts.
    ScreenSteps::stopEffect(ScreenEffects::WhiteFlash);
    ScreenSteps::startEffect(ScreenEffects::WhiteFlash, 0.3f, !clock || clock->timeScale != 0.0f);
}

// Moves the display on by one rendered frame. Changes are measured in dt, the frame's seconds
// times the time scale, so a time scale of 0 holds the motion still. The entrance runs on the
// counters that refreshDisplay reset; spin, flakes, suborbits and cylinders go on without end.
void SelectionStateSceneHandler::animateDisplay()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    const float seconds = clock ? clock->renderStepSeconds : 0.0f;
    const float scale = clock ? clock->timeScale : 1.0f;
    const float dt = scale * seconds;
    // Read before the gears move on, so the ships and the horizon share one value and follow the
    // first gear a frame behind.
    const float p0 = gearProgress[0];
    // A full turn takes about 10.5 s. refreshDisplay leaves spin alone, so a newly chosen ship
    // carries on from the last one's angle.
    spin = spin * Ogre::Quaternion(Ogre::Radian(0.6f * dt), Ogre::Vector3::UNIT_Y);
    placeShips(p0);

    // Rays.
    if (rayProgress[0] < 1.0f)
        for (int i = 0; i < rayCount; ++i)
        {
            const size_t index = static_cast<size_t>(i);
            float& p = rayProgress[index];
            // Negative progress counts up as a wait. Ray 0 has the lowest start, so once it
            // reaches 1 the others have too, and testing it alone is enough to end the loop.
            p = std::min(1.0f, p + dt);
            ModelObject* ray = rays[index];
            if (!ray)
                continue;
            // Alpha follows p up to a peak of 0.5 and then falls evenly: p = 0.75 gives (1 - 0.5)
            // * 0.5 = 0.25, and p = 1 gives 0.
            setAlpha(ray, p < 0.0f ? 0.0f : p <= 0.5f ? p : (1.0f - (p - 0.5f) * 2.0f) * 0.5f);
            ray->setNodePosition(rayBase[index] + p * (rayEnd - rayStart));
            ray->roll(-16.0f * dt);
        }

    // Gears, and with the first the title, labels, bars and typed lines.
    const std::string unitFile = unitFiles.empty() ? std::string() : unitFiles[static_cast<size_t>(selectedShip)];
    const float sinceSelection = static_cast<float>((clock ? clock->gameMs : 0) - selectionTime) / 1000.0f;
    // Gear 1 waits until 0.1 s and gear 2 until 0.2 s after the selection; a gear that has reached
    // 1 is left in its final state.
    for (int g = 0; g < 3; ++g)
    {
        const size_t index = static_cast<size_t>(g);
        if (gearProgress[index] >= 1.0f || sinceSelection < 0.1f * static_cast<float>(g))
            continue;
        const float before = gearProgress[index];
        gearProgress[index] = clamp01(gearProgress[index] + dt);
        // A fast start with a soft end: progress 0.5 already gives 1 - 0.0625 = 0.9375.
        const float e = clamp01(1.0f - std::pow(1.0f - gearProgress[index], 4.0f));
        if (gears[index])
            gears[index]->setNodeOrientation(
                Ogre::Quaternion(Ogre::Radian(-e * 1.5f * Ogre::Math::PI), Ogre::Vector3::UNIT_Z));
        if (g != 0)
            continue;
        const float after = gearProgress[0];
        // The title comes in from the screen's left after a forward step (world +X shows on the
        // left), the labels from the other side.
        const float s = forward ? 10.0f : -10.0f;
        // Title and labels reach x = 0 from opposite sides. After a forward step, at progress 0.5,
        // the title stands at 0.0625 * 10 = 0.625 and the labels at -0.625. The y is read back to
        // keep the height.
        if (titleAnchor)
            titleAnchor->setNodePosition(Ogre::Vector3((1.0f - e) * s, titleAnchor->getNodePosition().y, 0.0f));
        setTextAlpha(titleText, 0.08f);
        setTextAlpha(subtitleText, after);
        if (labelAnchor)
            labelAnchor->setNodePosition(Ogre::Vector3((e - 1.0f) * s, labelAnchor->getNodePosition().y, 0.0f));
        setTextAlpha(labelTextA, after);
        setTextAlpha(labelTextB, after);
        // Comparing before and after starts the typing in the one frame that crosses the mark;
        // testing after alone would restart the text in each later frame. A long frame from 0.2 to
        // 0.6 crosses both marks and starts both texts.
        if (before < 0.5f && after >= 0.5f && descriptionPrompter)
            descriptionPrompter->setText(typingSeconds, -1.0f, gameText(AreaCatalogue::getBossText2(unitFile)), true,
                                         fadeSeconds);
        if (before < 0.3f && after >= 0.3f && taglinePrompter)
            taglinePrompter->setText(typingSeconds, -1.0f, gameText(AreaCatalogue::getBossText1(unitFile)), true,
                                     fadeSeconds);
        for (size_t j = 0; j < bars.size(); ++j)
        {
            setTextAlpha(barLabels[j], after);
            if (bars[j])
            {
                // A rating of 0.5 ends at 2 * 0.5 + 0.01 = 1.01. The 0.01 keeps the scale above 0
                // at the start and for a rating of 0.
                bars[j]->setScale(Ogre::Vector3(2.0f * e * barValues[j] + 0.01f, 0.2f, 0.2f), false);
                setAlpha(bars[j], 0.6f * e);
            }
        }
    }

    // The horizon opens with the first gear.
    if (horizon && horizon->getAlpha() <= 1.0f)
    {
        // Scale grows from 0.9 by 0.3 to 1.0 by 1.3 while alpha falls from 1 to 0, so the horizon
        // has vanished when the first gear is done and returns with the next choice.
        const float q = clamp01(p0);
        horizon->setScale(Ogre::Vector3(0.9f + 0.1f * q, 0.3f + 0.99999994f * q, 1.0f), false);
        setAlpha(horizon, 1.0f - p0);
    }

    // Marker pulses.
    for (auto pair : {std::make_pair(leftMarker, &leftMarkerPulse), std::make_pair(rightMarker, &rightMarkerPulse)})
    {
        float& pulse = *pair.second;
        if (pulse < 0.0f)
            continue;
        if (pulse < 1.0f)
            pulse = std::min(1.0f, pulse + 2.0f * dt);
        if (pair.first)
        {
            pair.first->setScale(Ogre::Vector3(0.7f - 0.2f * pulse), false);
            setAlpha(pair.first, 1.0f - 0.7f * pulse);
        }
        // Set to idle after the values for 1 are applied, so the marker comes to rest at scale 0.5
        // and alpha 0.3.
        if (pulse >= 1.0f)
            pulse = -1.0f;
    }

    // Flakes rise, fade in below the middle and out above it.
    for (ModelObject* flake : flakes)
    {
        if (!flake)
            continue;
        const Ogre::Vector3 position = flake->getNodePosition() + Ogre::Vector3(0.0f, dt, 0.0f);
        flake->setNodePosition(position);
        const float alpha = clamp01(flake->getAlpha() + (position.y < 0.0f ? 1.5f * dt : -0.5f * dt));
        setAlpha(flake, alpha);
        flake->roll(6.0f * dt);
        flake->yaw(6.0f * dt);
        // Both tests are needed: a flake just placed also has alpha 0, and with dt at 0 the alpha
        // test alone would place it anew in each frame.
        if (alpha == 0.0f && position.y >= 0.0f)
            placeFlake(flake);
    }

    for (size_t i = 0; i < suborbits.size(); ++i)
        if (ModelObject* suborbit = suborbits[i])
        {
            setAlpha(suborbit, 0.6f);
            // Speed depends on the distance from index 25, and odd ones turn the other way: index
            // 0 yaws at 25 * 1.2 * 0.084 = 2.52 radians a second, index 1 at 24 * -1 * 0.084 =
            // -2.016.
            const float distance = std::abs(25.0f - static_cast<float>(i));
            suborbit->yaw(distance * (i % 2 == 0 ? 1.2f : -1.0f) * 0.084f * dt);
        }
    for (ModelObject* cylinder : gridCylinders)
        if (cylinder)
            cylinder->pitch(0.9f * dt);
    for (Prompter* prompter : {hintPrompter, descriptionPrompter, taglinePrompter})
        if (prompter)
            prompter->update();
}

// Takes the display apart in roughly the reverse order of buildScene. Prompters and texts were
// made on the three anchor models, so they go first and the anchors after them.
void SelectionStateSceneHandler::destroyScene()
{
    for (TextPair*& text : barLabels)
        ScreenParts::deleteText(text);
    ScreenParts::deleteText(labelTextB);
    ScreenParts::deleteText(labelTextA);
    ScreenParts::deleteText(subtitleText);
    ScreenParts::deleteText(titleText);
    delete taglinePrompter;
    delete descriptionPrompter;
    delete hintPrompter;
    taglinePrompter = descriptionPrompter = hintPrompter = nullptr;
    for (ModelObject** anchor : {&labelAnchor, &titleAnchor, &textAnchor})
    {
        delete *anchor;
        *anchor = nullptr;
    }
    // The pointer comes in by reference, so the member itself is cleared; deleting a null pointer
    // does nothing, so no test is needed.
    const auto drop = [](ModelObject*& model) {
        delete model;
        model = nullptr;
    };
    for (ModelObject*& model : gridCylinders)
        drop(model);
    for (ModelObject*& model : suborbits)
        drop(model);
    for (ModelObject*& model : flakes)
        drop(model);
    for (ModelObject*& model : gears)
        drop(model);
    drop(frame);
    for (ModelObject*& model : rays)
        drop(model);
    for (ModelObject*& model : bars)
        drop(model);
    drop(rightMarker);
    drop(leftMarker);
    drop(horizon);
}

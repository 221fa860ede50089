/*
 * Plays a fixed credits sequence as a phase machine that update() advances on render steps. The
 * constructor builds the models and fills four parallel lists (headings, bodies, pauses, display
 * times) whose last entries together describe the current block. updateBlocks() drops one entry
 * from each list per block, and the shrinking heading list also tells updateTunnel() when to stop
 * recycling tiles. The members timer and phaseStart change meaning with the phase: first they time
 * a block's fades and pause, then the logo's progress, and phaseStart finally times the wait
 * before the home state is requested.
 */
#include "Game/States/FrontEnd/CreditsStateSceneHandler.h"

#include "Game/Presentation/SharedColour.h"
#include "Game/Presentation/TextColour.h"
#include "Game/States/FrontEnd/ScreenParts.h"
#include "Game/States/FrontEnd/ScreenSetUp.h"
#include "Game/States/FrontEnd/ShowcaseScene.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/RandomGenerator.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Game.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Managers/Subsystems/Cameras/CameraHandler.h"
#include "GameEngine/Managers/Subsystems/ScreenEffects.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/Prompter.h"
#include "GameEngine/Scene/ScreenText.h"
#include "GameEngine/Scene/TextPair.h"

#include <algorithm>
#include <string>

namespace
{
// The order matters: updateTunnel() tests phase <= Blocks to choose between shading the tiles by
// depth and fading them out for good, so a new phase has to go on the right side of Blocks.
enum Phase
{
    Entering = 0,
    Blocks = 1,
    ToLogo = 2,
    Logo = 3,
    Leaving = 4,
    Waiting = 5,
    Requesting = 6
};

constexpr int creditsMusic = 15;
// The three tiles start at z -5, 5 and 15; updateTunnel() derives its length from the same
// spacing, 2 * 10 + 5 = 25.
constexpr float tileSpacing = 10.0f;

struct PlanetPlace
{
    const char* mesh;
    // Starting z. At the 2 units per scaled second of step(), a planet at 30 crosses z = 0 after
    // about 15 s and one at 180 after about 90 s.
    float distance;
    float scale;
};

constexpr PlanetPlace planetPlaces[] = {
    {"ermis.mesh", 30.0f, 0.01f},   {"afrodhiti.mesh", 40.0f, 0.02f}, {"gaia.mesh", 50.0f, 0.03f},
    {"aris.mesh", 60.0f, 0.018f},   {"zeus.mesh", 74.0f, 0.07f},      {"kronos.mesh", 100.0f, 0.06f},
    {"ouranos.mesh", 150.0f, 0.052f}, {"poseidhonas.mesh", 180.0f, 0.05f},
};

// The credit blocks in the order they are shown; every text last character first.
constexpr std::array<CreditBlock, CreditsStateSceneHandler::blockCount> blocks = {{
    {"GNOS LATSYRC EHT\nHGUORHT THGILF A\nECAPS FO ELUDOM", {".erac htiw ,nwo ruo fo werc llams a yb edaM", ".evol htiw ,nwo ruo fo werc llams a yb edaM"}, 3.0f, 8.0f},
    {"NGISED", {"gnis yeht gnos eht dna spihs ,sdlroW", "gnis yeht gnos eht dna spihs ,sdlroW"}, 1.0f, 3.0f},
    {"EDOC", {"DUH dna sneercs ,snopaew ,stinu ,eulg scisyhp ,enignE", "DUH dna sneercs ,snopaew ,stinu ,eulg scisyhp ,enignE"}, 1.0f, 3.0f},
    {"SERUTCIP", {"hsem yrevE", "wolg yrevE"}, 1.0f, 3.0f},
    {"CISUM DNA DNUOS", {"emag eht fo kcart yreve dna tceffe yreve :srebmun tub gnihton morf nward senoT", "emag eht fo kcart yreve dna tceffe yreve :srebmun tub gnihton morf nward senoT"}, 1.0f, 3.0f},
    {"CISUM DNA DNUOS", {"emit dliub ta edam ,ssapmoc eht fo gnikcit eht dna sdnuos tcatnoc ,sedafssorC", "emit dliub ta edam ,ssapmoc eht fo gnikcit eht dna sdnuos tcatnoc ,sedafssorC"}, 1.0f, 3.0f},
    {"CISUM DNA DNUOS", {"detupmoc saw ti fo lla ,dedrocer saw gnihton ;sgnis ratla eht ,muh spihs eht ,kcilc sunem ehT", "detupmoc saw ti fo lla ,dedrocer saw gnihton ;sgnis ratla eht ,muh spihs eht ,kcilc sunem ehT"}, 1.0f, 3.0f},
    {"CISUM DNA DNUOS", {"srats eht neewteb ecnelis eht rof dna ,seno egral dna srekaeps llams rof dexiM", "srats eht neewteb ecnelis eht rof dna ,seno egral dna srekaeps llams rof dexiM"}, 1.0f, 3.0f},
    {"OT SKNAHT", {"sllaw hguorht welf spihs eht erehw su dlot dna sdliub ylrae eht detset ohw enoyrevE", "sllaw hguorht welf spihs eht erehw su dlot dna sdliub ylrae eht detset ohw enoyrevE"}, 1.0f, 3.0f},
    {"OT SKNAHT", {"srekam yrarbil ehT", "srekam yrarbil ehT"}, 1.0f, 3.0f},
    {"OT SKNAHT", {"nepo dna eerf sloot eht peek ohw esohT", "nepo dna eerf sloot eht peek ohw esohT"}, 1.0f, 3.0f},
    {"OT SKNAHT", {"welf ew elihw detiaw ohw sdneirF", "welf ew elihw detiaw ohw sdneirF"}, 1.0f, 3.0f},
    {"OT SKNAHT", {"su rof no sthgil eht tpek ohw seilimaF", "su rof no sthgil eht tpek ohw seilimaF"}, 1.0f, 3.0f},
    {"OT SKNAHT", {"uoy dnA", "uoy dnA"}, 1.0f, 3.0f},
    {"EKAW SLATSYRC EHT", {"pihs yreve werd gnos riehT", "pihs yreve werd gnos riehT"}, 1.0f, 3.0f},
    {"EKAW SLATSYRC EHT", {"netsil ot emac emoS", "netsil ot emac emoS"}, 1.0f, 3.0f},
    {"EKAW SLATSYRC EHT", {"emac uoY", "emac uoY"}, 1.0f, 3.0f},
    {" ", {"tolip ,uoy knahT", "tolip ,uoy knahT"}, 2.0f, 4.0f},
}};

}

const std::array<CreditBlock, CreditsStateSceneHandler::blockCount>& CreditsStateSceneHandler::storedBlocks()
{
    // The characters are still reversed here; the constructor turns round its own copies.
    return blocks;
}

CreditsStateSceneHandler::CreditsStateSceneHandler()
{
    // Has to exist before the lights are tinted further down; the destructor takes it away again.
    if (!Singleton<SharedColour>::instance)
        Singleton<SharedColour>::create();
    // No case in update() matches -1. The phase becomes Entering as the very last step, when all
    // models and lists exist.
    phase = -1;
    phaseStart = 0;
    frameStamp = 0;
    ShowcaseScene::prepareDarkScene("CreditsStateSceneHandler");
    for (int index = 0; index < 3; ++index)
    {
        ModelObject* tile = new ModelObject("tunneltile.mesh", Ogre::Vector3(1.0f), nullptr,
                                            Ogre::Vector3(0.0f, 0.0f, tileSpacing * static_cast<float>(index) - 5.0f),
                                            Ogre::Quaternion::IDENTITY);
        tile->setRenderLayer(1, true);
        tile->setAlpha(1.0f);
        tunnelTiles.push_back(tile);
    }
    // Stays at the origin as the common parent of the heading, 0.5 above it, and the typed body,
    // 0.2 below it.
    pivot = new ModelObject("", Ogre::Vector3(1.0f), nullptr, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
    logoBase = new ModelObject("vantora0.mesh", Ogre::Vector3(1.0f), nullptr, Ogre::Vector3::ZERO,
                               Ogre::Quaternion::IDENTITY);
    // This part and logoSecond are children of logoBase, so placeLogo() moves the whole logo by
    // moving the base.
    logoFirst = new ModelObject("vantora1.mesh", Ogre::Vector3(1.0f), logoBase, Ogre::Vector3::ZERO,
                                Ogre::Quaternion::IDENTITY);
    logoSecond = new ModelObject("vantora2.mesh", Ogre::Vector3(1.0f), logoBase, Ogre::Vector3::ZERO,
                                 Ogre::Quaternion::IDENTITY);
    // Hidden until updateLogo() fades the parts in; updateTunnel() also reads a base alpha above
    // zero as the sign that the logo is on show.
    for (ModelObject* part : {logoBase, logoFirst, logoSecond})
        part->setAlpha(0.0f);
    const Ogre::ColourValue player = ScreenSetUp::playerColour();
    if (SharedColour* shared = Singleton<SharedColour>::instance)
        shared->applyToLights(Ogre::ColourValue(0.1f * player.r, 0.1f * player.g, 0.1f * player.b, 1.0f));
    ShowcaseScene::setBackground(Ogre::ColourValue(0.0f, 0.0f, 0.0f, 1.0f));
    RandomGenerator* random = Singleton<RandomGenerator>::instance;
    for (const PlanetPlace& place : planetPlaces)
    {
        const Ogre::Vector3 jitter = random ? random->randomDirection() * 0.2f : Ogre::Vector3::ZERO;
        ModelObject* planet = new ModelObject(place.mesh, Ogre::Vector3(place.scale), nullptr,
                                              Ogre::Vector3(0.0f, 0.0f, place.distance) + jitter,
                                              Ogre::Quaternion::IDENTITY);
        planet->setAlpha(1.0f);
        planets.push_back(planet);
    }
    // Text size grows linearly with the window width: 640 gives 0.2, 1280 gives 0.3 and 1920 gives
    // 0.4. The heading takes 1.2 times this, the body 0.7 times.
    const float k = (static_cast<float>(ShowcaseScene::windowWidth()) - 640.0f) * 0.2f / 1280.0f + 0.2f;
    headingText = new TextPair(Ogre::UTFString(" "), "Latin", "Glow", 1.2f * k, readableTextColour(player),
                               Ogre::ColourValue(0.0f, 0.0f, 0.0f, 1.0f));
    headingText->attachTo(pivot);
    headingText->setOffset(Ogre::Vector3(0.0f, 0.5f, 0.0f));
    headingText->setTextAlignment(2, 1);
    headingText->setAlpha(0.0f);
    prompter = new Prompter("Latin", "Glow", pivot, Ogre::Vector3(0.0f, -0.2f, 0.0f), 0.7f * k,
                            readableTextColour(Ogre::ColourValue::White),
                            Ogre::ColourValue(0.0f, 0.0f, 0.0f, 1.0f), true, true);
    if (prompter->getFront())
        prompter->getFront()->setTextAlignment(2, 0);
    headingChanges = true;
    // The lists are used from their back: the first block shown is the last entry.
    for (auto block = blocks.rbegin(); block != blocks.rend(); ++block)
    {
        // The parity of the draw picks one of the two body variants for each block; without a
        // generator the first variant is used.
        const int variant = random ? random->getInt(0, 9) % 2 : 0;
        // The four lists must grow and shrink in step, since updateBlocks() reads back() of each
        // as belonging to one block.
        headings.emplace_back(block->heading);
        bodies.emplace_back(block->bodies[static_cast<size_t>(variant)]);
        pauses.push_back(block->pause);
        displayTimes.push_back(block->displayTime);
    }
    // Restores the reading order, for example "NGISED" becomes "DESIGN". It has to happen before
    // updateBlocks() hands the strings to the text objects.
    for (Ogre::UTFString& heading : headings)
        reverseWideText(heading);
    for (Ogre::UTFString& body : bodies)
        reverseWideText(body);
    timer = 0.0f;
    phase = Entering;
}

CreditsStateSceneHandler::~CreditsStateSceneHandler()
{
    headings.clear();
    bodies.clear();
    // The texts hang on the pivot, so they go before it; likewise the two logo children go before
    // logoBase.
    delete prompter;
    ScreenParts::deleteText(headingText);
    delete pivot;
    delete logoSecond;
    delete logoFirst;
    delete logoBase;
    for (ModelObject* tile : tunnelTiles)
        delete tile;
    for (ModelObject* planet : planets)
        delete planet;
    if (Singleton<SharedColour>::instance)
        Singleton<SharedColour>::destroy();
}

float CreditsStateSceneHandler::step() const
{
    // Negative because everything drifts toward lower z: a step of 0.02 scaled seconds moves the
    // tiles and planets by -0.04.
    return ShowcaseScene::scaledRenderSeconds() * -2.0f;
}

void CreditsStateSceneHandler::update()
{
    // Movement and phases both advance by render-step time, so other passes must not reach them.
    if (!ShowcaseScene::renderStep())
        return;
    updateTunnel();
    updatePlanets();
    switch (phase)
    {
    case Entering:
        enter();
        break;
    case Blocks:
        updateBlocks();
        break;
    case ToLogo:
        phase = Logo;
        break;
    case Logo:
        updateLogo();
        break;
    case Leaving:
        leave();
        break;
    case Waiting:
        waitStep();
        break;
    case Requesting:
        requestNext();
        break;
    default:
        break;
    }
}

void CreditsStateSceneHandler::updateTunnel()
{
    // With three tiles this is 25, both the distance a recycled tile jumps and the depth over
    // which tiles fade.
    const float length = static_cast<float>(tunnelTiles.size() - 1) * tileSpacing + 5.0f;
    const float move = step();
    for (ModelObject* tile : tunnelTiles)
    {
        Ogre::Vector3 position = tile->getNodePosition() + Ogre::Vector3(0.0f, 0.0f, move);
        float d = position.z + 5.0f;
        // A tile that reaches z = -10 jumps to 15. Once two or fewer headings are left the tiles
        // are no longer brought back, so the tunnel runs out as the credits end.
        if (headings.size() > 2 && d <= -5.0f)
        {
            position.z += length;
            d = position.z + 5.0f;
        }
        tile->setNodePosition(position);
        d = std::clamp(d, 0.0f, length);
        // During the blocks a tile is opaque at z = -5 or nearer and invisible at z = 20; one
        // recycled to z = 15 has d = 20 and reappears at alpha 0.2. Afterwards timer holds the
        // logo progress written by updateLogo(), and multiplying by its remainder on each step
        // makes the fade compound until it reaches zero.
        if (phase <= Blocks)
            tile->setAlpha(1.0f - d / length);
        else
            tile->setAlpha(tile->getAlpha() * (1.0f - std::clamp(timer, 0.0f, 1.0f)));
    }
    // Keeps the logo drifting after updateLogo() has stopped running. Progress is not clamped
    // here: during the 6 s fade to black it passes 1, and 10.5 s after the logo began it is 1.5.
    if (logoBase->getAlpha() > 0.0f)
        placeLogo(static_cast<float>(ShowcaseScene::gameMs() - phaseStart) * 0.001f / logoSeconds);
}

void CreditsStateSceneHandler::placeLogo(float progress)
{
    const CameraHandler* handler = ShowcaseScene::firstRigHandler();
    if (!handler)
        return;
    const float width = static_cast<float>(ShowcaseScene::windowWidth());
    // The wider the window, the closer the logo: 1280 gives about 1.33, 1920 gives 1, and at 3840
    // the near clip distance takes over so that the logo is not cut away.
    const float distance = std::clamp(2.0f - width / 1920.0f, ShowcaseScene::nearClipDistance(), 2.0f);
    const Ogre::Quaternion& q = handler->orientation;
    // The camera orientation applied to the +Z axis, written out; an identity orientation gives
    // (0, 0, 1).
    Ogre::Vector3 axis(2.0f * (q.x * q.z + q.w * q.y), 2.0f * (q.y * q.z - q.w * q.x),
                       1.0f - 2.0f * (q.x * q.x + q.y * q.y));
    if (axis.length() > 0.0f)
        axis.normalise();
    // Over the seven logo seconds the logo moves half a unit further along that axis.
    logoBase->setNodePosition(handler->position + axis * (0.5f * progress + distance));
}

void CreditsStateSceneHandler::updatePlanets()
{
    const float move = step();
    for (ModelObject* planet : planets)
    {
        const Ogre::Vector3 position = planet->getNodePosition();
        // A planet stops once it has passed z = -100, instead of drifting on for the rest of the
        // sequence.
        if (position.z > -100.0f)
            planet->setNodePosition(position + Ogre::Vector3(0.0f, 0.0f, move));
    }
}

// One block is one run of timer from 0 to 1: at 0 it waits out the pause, up to 0.5 the heading
// fades in, at 0.5 it holds while the body is typed and shown, up to 1 the heading fades out, and
// at 1 the block is dropped. The exact comparisons with 0.5 work because the clamps produce those
// very values.
void CreditsStateSceneHandler::updateBlocks()
{
    prompter->update();
    const uint32_t now = ShowcaseScene::gameMs();
    const float dt = ShowcaseScene::scaledRenderSeconds();
    if (timer == 0.0f)
    {
        if (pauses.empty() || static_cast<float>(now - phaseStart) * 0.001f >= pauses.back())
        {
            timer += dt;
            if (!headings.empty())
            {
                if (headings.size() == 1 && headings.back() == Ogre::UTFString(" "))
                    prompter->setTextOffset(Ogre::Vector3::ZERO);
                headingText->setCaption(headings.back());
                prompter->setText(0.05f, displayTimes.back(), bodies.back(), true, 0.5f);
                // Counts upward from the blocks left: 18 headings give block 1, one heading gives
                // block 18.
                logLine("Credits: block " + std::to_string(blockCount + 1 - headings.size()), 2);
            }
            if (headingChanges)
                headingText->setAlpha(0.0f);
        }
    }
    else if (timer < 0.5f)
    {
        timer = std::clamp(timer + dt, 0.0f, 0.5f);
        if (headingChanges)
            headingText->setAlpha(2.0f * timer);
    }
    else if (timer == 0.5f)
    {
        headingText->setAlpha(1.0f);
        const size_t left = headings.size();
        // Looks ahead to the next heading. The answer governs this block's fade-out and the next
        // block's fade-in, so a heading shared by consecutive blocks stays steady while the bodies
        // change beneath it.
        headingChanges = !(left > 1 && headings[left - 1] == headings[left - 2]);
        // Leaving 0.5 is what starts the fade-out, so the heading stays at least until the
        // prompter has finished the body.
        if (prompter->isIdle())
            timer += dt;
    }
    else if (timer < 1.0f)
    {
        timer = std::clamp(timer + dt, 0.5f, 1.0f);
        if (headingChanges)
            headingText->setAlpha(1.0f - 2.0f * (timer - 0.5f));
    }
    else
    {
        if (headingChanges)
            headingText->setAlpha(0.0f);
        if (!headings.empty())
        {
            timer = 0.0f;
            // Restarts the clock for the next block's pause or, after the last block, for the
            // logo.
            phaseStart = now;
            if (headings.size() == 1)
            {
                headings.clear();
                bodies.clear();
                phase = Logo;
                logLine("Credits: logo", 2);
            }
            else
            {
                headings.pop_back();
                bodies.pop_back();
                pauses.pop_back();
                displayTimes.pop_back();
            }
        }
    }
}

void CreditsStateSceneHandler::updateLogo()
{
    // Logo progress as a fraction of logoSeconds: the base fades in from 0 to 0.7 s, the first
    // part from 1.4 to 2.1 s, the second from 2.8 to 3.5 s, and the finished logo then stands
    // until 7 s.
    const float t = std::clamp(static_cast<float>(ShowcaseScene::gameMs() - phaseStart) * 0.001f / logoSeconds, 0.0f,
                               1.0f);
    // updateTunnel() reads this to fade out the remaining tiles.
    timer = t;
    logoBase->setAlpha(std::clamp(t, 0.0f, 0.1f) / 0.1f);
    if (t >= 1.0f)
    {
        phase = Leaving;
        return;
    }
    placeLogo(t);
    if (t >= 0.2f)
        logoFirst->setAlpha((std::clamp(t, 0.2f, 0.3f) - 0.2f) / 0.1f);
    if (t >= 0.4f)
    {
        // The second part stretches from 1 to 47 times its width while it slides to x = -28.55
        // relative to the base; halfway, f = 0.5 gives a scale of 24 and x = -14.275.
        const float f = (std::min(t, 0.5f) - 0.4f) / 0.1f;
        logoSecond->setAlpha(f);
        Ogre::Vector3 scale = logoSecond->getLocalScale();
        scale.x = 46.0f * f + 1.0f;
        logoSecond->setScale(scale, false);
        Ogre::Vector3 position = logoSecond->getNodePosition();
        position.x = -28.55f * f;
        logoSecond->setNodePosition(position);
    }
}

void CreditsStateSceneHandler::enter()
{
    // The music and the pause clock start on the pass where this returns true, so the first
    // block's 3 s pause counts from there.
    if (!enterWithFade(3.0f, Blocks))
        return;
    if (SoundManager* sound = Singleton<SoundManager>::instance)
        sound->crossfadeMusic(creditsMusic, false, 1.0f);
    phaseStart = ShowcaseScene::gameMs();
}

void CreditsStateSceneHandler::leave()
{
    // Music and picture fade over the same 6 s. The phase changes in this same pass, so both are
    // started once.
    if (SoundManager* sound = Singleton<SoundManager>::instance)
        sound->crossfadeMusic(-1, false, 6.0f);
    ScreenSteps::queueEffect(ScreenEffects::FadeToBlack, 6.0f);
    phase = Waiting;
}

void CreditsStateSceneHandler::waitStep()
{
    // The stamp starts the 3 s that requestNext() waits after the effects have ended.
    if (waitForEffects(Requesting))
        phaseStart = ShowcaseScene::gameMs();
}

void CreditsStateSceneHandler::requestNext()
{
    // Both conditions must hold. The request is then repeated on each render step with the same
    // value until the state changes.
    if (!frameHandedOver() || static_cast<float>(ShowcaseScene::gameMs() - phaseStart) * 0.001f <= 3.0f)
        return;
    if (Game* game = Singleton<Game>::instance)
        game->requestedStateId = game->homeStateId;
}

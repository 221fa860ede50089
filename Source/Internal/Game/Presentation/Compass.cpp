/*
 * Runs the HUD's ticker as a small state machine that moves at most one phase per render step. A
 * queued text adds one entry to the requests and one to the texts; the request starts the cycle,
 * the text goes to the prompter, and the request is dropped once typing has finished. The models
 * and the prompter exist only if the panel anchor and a scene manager were there at construction,
 * so the methods test for them and the queue runs without them. Models hang on the bottom plate,
 * while the text hangs on a carrier of its own beside it.
 */
#include "Game/Presentation/Compass.h"

#include "Game/Presentation/HudPlacement.h"
#include "Game/Presentation/HudPrompters.h"
#include "Game/Presentation/HudSupport.h"
#include "Game/Presentation/TextColour.h"
#include "Game/Rules/GoalManager.h"
#include "Game/Rules/MissionManager.h"
#include "GameEngine/DelayedFunctionQueue.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/Subsystems/Cameras/CameraHandler.h"
#include "GameEngine/Managers/Subsystems/MaterialColourManager.h"
#include "GameEngine/Scene/CameraRig.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/MovableText.h"
#include "GameEngine/Scene/Prompter.h"
#include "GameEngine/Scene/Scene.h"
#include "GameEngine/Scene/TextPair.h"
#include "GameEngine/SceneChange.h"

#include <OgreMaterialManager.h>

#include <algorithm>

namespace
{
constexpr float bottomScale = 3.0f;
constexpr int markerLayer = 5;
constexpr float secondsPerCharacter = 0.03f;
constexpr float displaySeconds = 4.5f;
constexpr float fadeSeconds = 0.5f;
constexpr size_t shownTextsKept = 20;
const Ogre::Vector3 placedPosition(0.0f, 2.0f, 7.0f);
const std::vector<std::string> tintedPrefixes = {"Compass", "AltarLight"};

using HudPlacement::renderStep;
using HudPlacement::timeScale;

// The view kind of the first rig's current camera handler; -1 without one.
int currentViewKind()
{
    const GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    const Scene* scene = graphics ? graphics->getCurrentScene() : nullptr;
    const CameraRig* rig = scene ? scene->getFirstCameraRig() : nullptr;
    const CameraHandler* handler = rig ? rig->getCurrentHandler() : nullptr;
    return handler ? handler->viewKind : -1;
}

// Without a parent nothing is made, so a part never ends up loose in the scene.
ModelObject* makePart(const std::string& mesh, ModelObject* parent, const Ogre::Vector3& scale)
{
    if (!parent)
        return nullptr;
    return new ModelObject(mesh, scale, parent, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
}
}

Compass::Compass(Element* compassOwner, const Ogre::ColourValue& compassColour)
    : colour(compassColour), owner(compassOwner)
{
    tintMaterials();
    ModelObject* panel = hudAnchor(3);
    if (panel && ModelObject::currentSceneManager())
    {
        // The other models hang on the bottom plate, so placing this one moves them all. The text
        // carrier hangs on the panel instead and has to be placed separately.
        bottom = makePart("tickerbottom.mesh", panel, Ogre::Vector3(bottomScale, bottomScale, bottomScale));
        bottom->setNodePosition(position);
        top = makePart("tickertop.mesh", bottom, Ogre::Vector3::UNIT_SCALE);
        leftArrow = makePart("tickerleftarrow.mesh", bottom, Ogre::Vector3::UNIT_SCALE);
        rightArrow = makePart("tickerrightarrow.mesh", bottom, Ogre::Vector3::UNIT_SCALE);
        vermis = makePart("tickervermis.mesh", bottom, Ogre::Vector3::UNIT_SCALE);
        vermis->setRenderLayer(markerLayer, true);
        // The text height grows linearly with the window width: 640 gives 0.2, 1280 gives 0.3 and
        // 1920 gives 0.4.
        const float height = 0.2f + static_cast<float>(hudWindowWidth() - 640) * 0.2f / 1280.0f;
        textCarrier = new ModelObject("", Ogre::Vector3::UNIT_SCALE, panel, position, Ogre::Quaternion::IDENTITY);
        prompter = new Prompter(hudFont(), "Glow", textCarrier, Ogre::Vector3::ZERO, height, finePrintColour(colour),
                                Ogre::ColourValue(0, 0, 0, 1), true, false);
        prompter->useRealTime = false;
        prompter->typingSound = true;
        HudPrompters::putOnTop(prompter);
        refreshMarkers();
        alpha = bottom->getAlpha();
    }
    requests.reserve(tickerCapacity);
    texts.reserve(tickerCapacity);
    // This comes last because it hides the parts that were just built and clears the prompter.
    reset();
}

Compass::~Compass()
{
    // Work still queued under this object, such as a put-off tint, is discarded before its parts
    // go.
    if (DelayedFunctionQueue* queue = Singleton<DelayedFunctionQueue>::instance)
        queue->discardFor(this);
    // Children are deleted before what they hang on: the prompter before its carrier, and the
    // markers, vermis, arrows and top before the bottom plate.
    delete prompter;
    for (ModelObject* marker : markers)
        delete marker;
    for (ModelObject* pending : pendings)
        delete pending;
    delete vermis;
    delete rightArrow;
    delete leftArrow;
    delete top;
    delete bottom;
    delete textCarrier;
}

// The callback is a plain function pointer, so a lambda passed here cannot capture and gets its
// value through the argument. It must cast that pointer back to the exact type the caller passed.
// The marker lists hold no null entries, so they are not tested.
void Compass::forEachPart(void (*function)(ModelObject*, const void*), const void* argument)
{
    for (ModelObject* part : {top, bottom, leftArrow, rightArrow, vermis})
        if (part)
            function(part, argument);
    for (ModelObject* marker : markers)
        function(marker, argument);
    for (ModelObject* pending : pendings)
        function(pending, argument);
}

// The remember flag reaches only the prompter; the models are passed true whatever it says. The
// member colour is not changed here, so a later tintMaterials() still uses the old one.
void Compass::setColours(const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
                         const std::vector<std::string>& prefixes, bool remember)
{
    for (ModelObject* part : {top, bottom, leftArrow, rightArrow, vermis})
        if (part)
            part->setColours(diffuse, emissive, &prefixes, true);
    for (ModelObject* marker : markers)
        marker->setColours(diffuse, emissive, &prefixes, true);
    for (ModelObject* pending : pendings)
        pending->setColours(diffuse, emissive, &prefixes, true);
    if (prompter)
        prompter->setColour(finePrintColour(diffuse), remember);
}

void Compass::setScale(const Ogre::Vector3& scale)
{
    forEachPart([](ModelObject* part, const void* value) { part->setScale(*static_cast<const Ogre::Vector3*>(value), false); },
                &scale);
    if (prompter)
        prompter->setScaledOffset(scale);
}

void Compass::setVisible(bool on)
{
    forEachPart([](ModelObject* part, const void* value) { part->setVisible(*static_cast<const bool*>(value)); }, &on);
    // The prompter's texts are not among the parts. They are reached through its front and back
    // pairs, and any pair or text in them may be null.
    if (prompter)
        for (TextPair* pair : {prompter->getFront(), prompter->getBack()})
            if (pair)
                for (MovableText* text : {pair->main, pair->second})
                    if (text)
                        text->setVisible(on);
}

void Compass::setAlpha(float value)
{
    forEachPart([](ModelObject* part, const void* a) { part->setAlpha(*static_cast<const float*>(a)); }, &value);
    if (prompter)
        prompter->setAlpha(value);
    // The value is kept even when no models exist, so getAlpha() still answers with what was last
    // set.
    alpha = value;
}

void Compass::tintMaterials()
{
    if (!Ogre::MaterialManager::getSingletonPtr())
        return;
    // The tint is copied because the change may run later, when the member may hold another colour
    // or the compass may be gone.
    const Ogre::ColourValue tint = colour;
    changeSceneNowOrLater(this, [tint] {
        for (const std::string& name : tintedPrefixes)
        {
            setMaterialDiffuse(name, tint.r, tint.g, tint.b, tint.a, true);
            setMaterialEmissive(name, tint.r * 0.5f, tint.g * 0.5f, tint.b * 0.5f);
        }
    });
}

int Compass::countMarkedGoals()
{
    const GoalManager* goals = Singleton<GoalManager>::instance;
    if (!goals)
        return 0;
    return goals->missionManager.countGoalsWithEvent(markerEvent) +
           goals->missionManager.countGoalsWithEvent(pendingEvent);
}

void Compass::refreshMarkers()
{
    tintMaterials();
    if (!bottom)
        return;
    // Both lists grow to the sum of the two codes: two goals of code 2000 and one of 3000 give
    // three markers and three pendings. Negative counts become 0 before the cast, which would
    // otherwise turn them into a huge size. Surplus markers are kept when the count falls.
    const size_t wanted = static_cast<size_t>(std::max(0, countMarkedGoals()));
    while (markers.size() < wanted)
    {
        ModelObject* marker = makePart("tickermarker.mesh", bottom, Ogre::Vector3::UNIT_SCALE);
        marker->setRenderLayer(markerLayer, true);
        // New markers start hidden whatever the compass's alpha is; the next setAlpha() brings
        // them in line with the other parts.
        marker->setAlpha(0.0f);
        markers.push_back(marker);
    }
    while (pendings.size() < wanted)
    {
        ModelObject* pending = makePart("tickerpending.mesh", bottom, Ogre::Vector3::UNIT_SCALE);
        pending->setRenderLayer(markerLayer, true);
        pending->setAlpha(0.0f);
        pendings.push_back(pending);
    }
}

bool Compass::queueText(const Ogre::UTFString& text)
{
    // Only waiting texts count towards the limit. The text being typed has already left this list,
    // so ten more can wait behind it.
    if (texts.size() >= tickerCapacity)
        return false;
    // update() looks at whether a request is there, not at its value.
    requests.push_back(0);
    texts.push_back(text);
    return true;
}

// The shown texts, the position and the enabled flag survive a reset.
void Compass::reset()
{
    phase = Idle;
    requests.clear();
    texts.clear();
    if (top)
        top->setNodePosition(Ogre::Vector3::ZERO);
    setAlpha(0.0f);
    if (prompter)
        prompter->clear();
}

void Compass::update()
{
    if (!enabled || !renderStep())
        return;
    const int view = currentViewKind();
    // Placement happens once: after the move the position equals the target and the test fails.
    // Without a camera handler the view kind is -1 and the ticker stays where it is.
    if (view >= 0 && view <= 2 && position != placedPosition)
    {
        position = placedPosition;
        if (bottom)
            bottom->setNodePosition(position);
        if (textCarrier)
            textCarrier->setNodePosition(position);
    }
    // One phase runs per call, so a text passes through at least four render steps: Idle,
    // ShowNext, Typing and Done.
    switch (phase)
    {
    case Idle:
        if (!requests.empty())
        {
            if (top)
                top->setNodePosition(Ogre::Vector3::ZERO);
            setAlpha(0.0f);
            if (prompter)
                prompter->clear();
            phase = ShowNext;
        }
        break;
    case ShowNext:
        // A request that has no text left fades out what the prompter still shows, then goes
        // through the remaining phases like any other.
        if (texts.empty())
        {
            if (prompter)
                prompter->fadeOut();
        }
        else
        {
            if (prompter)
                prompter->setText(secondsPerCharacter, displaySeconds, texts.front(), true, fadeSeconds);
            // The history keeps the last 20 texts; the 21st pushes out the oldest.
            shownTexts.push_back(texts.front());
            if (shownTexts.size() > shownTextsKept)
                shownTexts.erase(shownTexts.begin());
            texts.erase(texts.begin());
        }
        phase = Typing;
        break;
    case Typing:
        // At time scale 0 the prompter is not advanced, so a pause holds the text half typed and
        // the phase waits with it.
        if (prompter && timeScale() > 0.0f)
            prompter->update();
        // Without a prompter typing counts as finished at once, so the queue still drains.
        if (!prompter || prompter->isIdle())
            phase = Done;
        break;
    case Done:
    // A phase value outside the enum is treated like Done, which brings the machine back to Idle.
    default:
        if (!requests.empty())
            requests.erase(requests.begin());
        phase = Idle;
        break;
    }
}

/*
 * Builds a computer-flown unit from its unit file, steps its agent in the logic update and
 * animates the extra models and voices of the bosses in the visual update. Construction reads the
 * behaviour records first and sets the unit up second, because the records decide whether it gets
 * an agent. Later queries pick a record by the current hull layer, so behaviour changes as the
 * hull loses layers. Most operations wrap the base version and then pass the same scale, colour,
 * position or alpha on to the eye, cortex and squid models. The input flag gates the eye models
 * throughout, so the order in which it changes matters.
 */
#include "Game/Units/Core/UnitAI.h"

#include "Game/Rules/GoalManager.h"
#include "Game/Rules/LightColumns.h"
#include "Game/Rules/SessionManager.h"
#include "Game/Units/Core/UnitAgent.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/Units/Modules/ModuleMovementAI.h"
#include "Game/Units/Modules/SectionWalk.h"
#include "Game/Units/Players/Player.h"
#include "Game/World/Fields/AffectorManager.h"
#include "Game/World/LevelStructures/Totem.h"
#include "GameEngine/DelayedFunctionQueue.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/RandomGenerator.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlFile.h"
#include "GameEngine/Physics/Component.h"
#include "GameEngine/Scene/MarkerProgram.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/Prompter.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr uint32_t voiceIntervalMs = 10000;

// Scaled seconds of this frame.
float frameSeconds()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    // Without a clock no time passes, so pulses and spins stand still instead of jumping.
    return clock ? clock->timeScale * clock->renderStepSeconds : 0.0f;
}

Ogre::Vector3 positionOf(const Element& element)
{
    Ogre::Vector3 position;
    element.getPosition(position);
    return position;
}

void playAt(int sound, const Ogre::Vector3& position)
{
    if (SoundManager* sounds = Singleton<SoundManager>::instance)
        sounds->playEffect(sound, position, 1.0f);
}
}

UnitAI::UnitAI(Player* owner, const std::string& path, const Ogre::Vector3* position,
               const Ogre::Quaternion* orientation, int unitType)
    : Unit(owner, path, position, orientation), unitType(unitType)
{
    behaviours.reserve(1);
    // A unit that builds no hull is discarded by its factory right after construction: set up,
    // it would already have handed itself and its agent to its owner's groups.
    XmlDocument document;
    if (!isBuilt())
        return;
    if (XmlElement* root = XmlFile::loadRoot(&document, path, nullptr))
    {
        // The records must be in place before setUp, which asks getBehaviourType whether to create
        // an agent. If the file gives no root, neither step runs: the unit keeps input off and is
        // not handed to its owner here.
        loadAIData(root);
        setUp();
    }
}

UnitAI::~UnitAI()
{
    // The agent goes before the records that this unit's behaviour queries read. Left to the
    // members' own destruction the order would be reversed, since behaviours is declared last and
    // agent first.
    squidModel.reset();
    eyeModel.reset();
    cortexModel.reset();
    agent.reset();
    behaviours.clear();
}

void UnitAI::loadAIData(XmlElement* root)
{
    XmlElement* section = root ? root->firstChildElement("AIUNIT") : nullptr;
    if (!section)
        return;
    section->queryFloatAttribute("UnitValue", &unitValue);
    // The count never runs past the records that are there: a "Number" larger than the list
    // reads what the list holds.
    XmlElement* record = SectionWalk::firstElement(section);
    const int count = SectionWalk::checkedCount(section, record, "behaviour records");
    // Both limits are needed: the count may be lower than the records present, and the walk may
    // run out of records first.
    for (int index = 0; index < count && record; ++index, record = SectionWalk::nextElement(record))
    {
        auto data = std::make_unique<UnitAIData>();
        data->load(record);
        behaviours.push_back(std::move(data));
    }
}

void UnitAI::saveData(XmlElement* root)
{
    Unit::saveData(root);
    if (!root)
        return;
    XmlElement* section = XmlFile::addElement(root, "AIUNIT");
    section->setUnsignedAttribute("Number", static_cast<unsigned>(behaviours.size()));
    section->setFloatAttribute("UnitValue", unitValue);
    for (const auto& record : behaviours)
        record->save(section);
    XmlFile::addSeparator(root);
}

void UnitAI::setUp()
{
    // Comes before the agent is created, because the behaviour type is read from the record of the
    // hull layer in force.
    applyTrialLayer();
    inputEnabled = true;
    eyeVisuals = isStructureEnabled() && (unitType == 2 || unitType == 7);
    squidVisuals = unitType == 6;
    createVisuals();
    createSquid();
    hullPulseOn = eyeVisuals && unitType == 7;
    hullPulse = 1.0f;
    // Starting the interval now keeps the unit quiet for its first ten seconds.
    voiceTime = GameClock::currentGameMs();
    // A type of -1, which is also the answer without records, means no agent. The owner then
    // receives the unit with a null agent, and every later use of the agent has to check for that.
    if (!agent && getBehaviourType() != -1)
        agent = std::make_unique<UnitAgent>(this);
    if (owner)
        owner->addUnit(this, agent.get());
    // The target searches only see hulls whose body never sleeps; with a blocking core they
    // look at the vital hulls instead.
    if (hasOnlyLayerZeroVitals() || !hasVitalHulls())
        if (Component* main = getMainHull())
            if (btRigidBody* body = main->getBody())
                body->forceActivationState(DISABLE_DEACTIVATION);
    if (unitType == 16)
        startMarkerPrograms();
}

void UnitAI::createVisuals()
{
    if (!eyeVisuals)
        return;
    const GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    const bool compositors = graphics && graphics->settings.hasCompositors;
    // Type 2 with compositors gets the fainter 0.4, everything else 0.7. The cortex always takes
    // half the eye's value: at full body alpha a type 7 shows its eye at 0.7 and its cortex at
    // 0.35.
    eyeAlpha = unitType == 2 && compositors ? 0.4f : 0.7f;
    const Ogre::Vector3 scale = getScale();
    eyeModel = std::make_unique<ModelObject>(unitType == 7 ? "vantoeye.mesh" : "vantopointer.mesh", scale, nullptr,
                                             Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
    cortexModel = std::make_unique<ModelObject>(unitType == 7 ? "vantocortex.mesh" : "vantocortex2.mesh", scale,
                                                nullptr, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
    eyeModel->setAlpha(getAlphaValue() * eyeAlpha);
    cortexModel->setAlpha(getAlphaValue() * eyeAlpha * 0.5f);
    placeVisuals();
}

void UnitAI::createSquid()
{
    if (!squidVisuals)
        return;
    squidModel = std::make_unique<ModelObject>("squid3.mesh", getScale(), nullptr, Ogre::Vector3::ZERO,
                                               Ogre::Quaternion::IDENTITY);
    squidPulse = 1.0f;
    placeVisuals();
}

void UnitAI::applyTrialLayer()
{
    if (unitType != 25)
        return;
    const SessionManager* session = Singleton<SessionManager>::instance;
    // Layer 1 holds when the session's mode flags check out. Otherwise the layer is the number of
    // boss calls, or 0 when no light columns exist.
    int layer = 1;
    if (!session || !session->checkModeFlags())
    {
        const GoalManager* goals = Singleton<GoalManager>::instance;
        const LightColumns* columns = goals ? goals->lightColumns : nullptr;
        // The cap is applied to the 64-bit count before the cast, so the int cannot overflow: 3
        // calls give layer 3, 5000 calls give 1000.
        layer = columns ? static_cast<int>(std::min<uint64_t>(columns->bossCalls, 1000)) : 0;
    }
    dropVitalLayersAbove(layer);
}

void UnitAI::startMarkerPrograms()
{
    Component* main = getMainHull();
    if (!main)
        return;
    for (MarkerProgram* program : main->getMarkers())
    {
        if (!program)
            continue;
        // Three or more markers get kind 7 with period 0.05, two or fewer get kind 10 with period
        // 9.75.
        const bool many = program->getMarkers().size() > 2;
        const int kind = many ? 7 : 10;
        const float period = many ? 0.05f : 9.75f;
        // A kind outside 0 to highestKind counts as free. A program already running the wanted
        // kind is started again, so each reset restarts it.
        const int running = program->getKind();
        // A program busy with another kind keeps it.
        if (running >= 0 && running <= MarkerProgram::highestKind && running != kind)
            continue;
        program->startKind(kind, period);
        program->setAllMarkers(MarkerProgram::stateAnimated);
    }
}

// Life cycle.

void UnitAI::reset(Player* newOwner, const Ogre::Vector3* position, const Ogre::Quaternion* orientation)
{
    Unit::reset(newOwner, position, orientation);
    // The systems were reset before the unit took its new pose: the movement starts again from
    // the pose, so that a reused unit does not fly back to where it was last.
    if (auto* system = dynamic_cast<ModuleMovementAI*>(getMovement()))
        system->restartBehaviour();
    // The layer is worked out anew at each reset, so a reused unit follows the boss calls counted
    // since it was built.
    applyTrialLayer();
    resetVisuals();
    if (UnitManager* units = Singleton<UnitManager>::instance)
        units->recolourUnit(this, unitType);
    voiceTime = GameClock::currentGameMs();
    if (unitType == 16)
        startMarkerPrograms();
    if (agent)
        agent->state = 1;
}

void UnitAI::respawn(const Ogre::Vector3& position, const Ogre::Quaternion& orientation,
                     const Ogre::Vector3& direction)
{
    // The owner stays the same. The direction is applied after the reset, which has just put the
    // unit into the given orientation; a zero direction leaves that orientation as it is.
    reset(owner, &position, &orientation);
    applyTrialLayer();
    if (direction != Ogre::Vector3::ZERO)
        setDirection(direction);
    clearCollisionFlags();
    if (unitType == 16)
        startMarkerPrograms();
    if (agent)
        agent->state = 1;
}

void UnitAI::finishMaterialising()
{
    Ogre::ColourValue colour = Ogre::ColourValue::White;
    // The colour is read before the base step and set again after resetVisuals, so neither can
    // leave the soul with another colour.
    if (unitType == 9)
        getColour(colour);
    // A launched unit is still materialising when its launcher sends it on its run; the reset
    // that ends materialising would end the run before it has flown (the unit would stop where
    // it stands, its ram spent), so the run, its goal and its contact damage outlast it.
    const bool onLaunchRun = agent && agent->state == UnitAgent::stateLaunchRun;
    const float ram = getContactDamage();
    // The behaviour is fetched before the base step and used after it, so the movement system has
    // to keep the same object through the reset. The run's end must be read here too, while the
    // old target still stands.
    MovementBehaviour* behaviour = UnitAgent::movementOf(*this);
    const Ogre::Vector3 runEnd = behaviour ? behaviour->getTargetPosition() : Ogre::Vector3::ZERO;
    Unit::finishMaterialising();
    resetVisuals();
    if (unitType == 9)
        setColour(colour, true);
    if (onLaunchRun)
    {
        setContactDamage(ram);
        if (behaviour)
            behaviour->setTargetPoint(runEnd, Ogre::Vector3::ZERO, true, false);
        // The state has to be put back after the base step, because a reset of this unit sets the
        // agent to state 1.
        agent->state = UnitAgent::stateLaunchRun;
    }
}

void UnitAI::resetVisuals()
{
    if (eyeVisuals && eyeModel && cortexModel)
    {
        eyeModel->reset();
        cortexModel->reset();
        // The models return at the alpha for a fully visible body, whatever alpha the unit had
        // before.
        eyeModel->setAlpha(eyeAlpha);
        cortexModel->setAlpha(0.5f * eyeAlpha);
    }
    if (squidVisuals && squidModel)
    {
        squidModel->reset();
        squidPulse = 1.0f;
    }
    if (hullPulseOn)
        scaleHullModel(1.0f);
    // A soul shows its mark for as long as it lives.
    if (unitType == 9)
        if (Prompter* mark = getPrompter())
            mark->setText(0.0f, -1.0f, "*", true, 0.5f);
}

void UnitAI::setInputEnabled(bool value)
{
    // The models are hidden while inputEnabled is still true, because setVisualsAlpha skips the
    // eye models once it is false. Switching input on restores no alpha by itself; that takes a
    // later setAlpha, applyAlpha or resetVisuals.
    if (inputEnabled && !value)
        setVisualsAlpha(0.0f);
    inputEnabled = value;
}

// Behaviour records.

int UnitAI::recordIndex(int count, int layer)
{
    if (count <= 0)
        return -1;
    // Layers past the last record share that record: with 3 records, layer 1 gives index 1, layer
    // 5 gives 2 and layer -1 gives 0.
    return std::clamp(layer, 0, count - 1);
}

const UnitAIData* UnitAI::getCurrentBehaviour() const
{
    // The record is looked up on every call and not cached, so a lost hull layer takes effect at
    // the next query. The pointer returned stays owned by this unit.
    const int index = recordIndex(static_cast<int>(behaviours.size()), getCurrentVitalLayer());
    return index < 0 ? nullptr : behaviours[static_cast<size_t>(index)].get();
}

// Without records the unit answers as every unit does (-1, 0 and 1), never an unread value.
#define UNIT_AI_QUERY(type, name)                                   \
    type UnitAI::name() const                                       \
    {                                                               \
        const UnitAIData* record = getCurrentBehaviour();           \
        return record ? record->name() : Unit::name();              \
    }
// Each line defines one query, which needs the same name and type in UnitAIData, in Unit and in
// this class's declaration. The fallback is the base answer, for example 1 for the separation
// multiplier and 0 for the speeds.
UNIT_AI_QUERY(int, getFormationType)
UNIT_AI_QUERY(int, getGroupBehaviourType)
UNIT_AI_QUERY(int, getBehaviourType)
UNIT_AI_QUERY(int, getGroupAttackBehaviourType)
UNIT_AI_QUERY(int, getAttackBehaviourType)
UNIT_AI_QUERY(float, getGroupAttackSpeed)
UNIT_AI_QUERY(float, getAttackSpeed)
UNIT_AI_QUERY(float, getFormationSeparationMultiplier)
UNIT_AI_QUERY(float, getGroupBehaviourDistance)
UNIT_AI_QUERY(float, getBehaviourDistance)
#undef UNIT_AI_QUERY

bool UnitAI::isBoss() const
{
    // This list reaches far: a type added here can no longer be swallowed, is spared by other AI
    // units, leaves affectors on contact and takes part in the boss animations and voices.
    switch (unitType)
    {
    case 5: case 6: case 7: case 15: case 16: case 18: case 19:
        return true;
    default:
        return false;
    }
}

bool UnitAI::isHurtVoiceMuted() const
{
    return unitType == 9 || isInvulnerable();
}

bool UnitAI::canHit(Element* target)
{
    // Without a target nothing forbids the hit. Owners and teams play no part in the tests below:
    // a type 3 unit cannot hit another type 3 or a type 6 boss, but can hit a type 4.
    if (!target)
        return true;
    if (Unit* unit = target->asUnit())
        if (unit->getUnitType() == unitType)
            return false;
    if (UnitAI* ai = target->asUnitAI())
        if (ai->isBoss())
            return false;
    return true;
}

// Logic step.

void UnitAI::update()
{
    // The agent only thinks while the main hull lives; the base update at the end runs in either
    // case.
    if (isMainHullAlive() && agent)
    {
        agent->step();
        if (agent->state == 2)
        {
            Ogre::Vector3 target;
            getCentrePosition(target);
            // State 2 falls back to state 1 within this reach. With a largest scale of 3 the reach
            // is 4, so the squared distance must be below 16.
            const float reach = getLargestScale() + 1.0f;
            if (positionOf(*this).squaredDistance(target) < reach * reach)
                agent->state = 1;
        }
        // The agent's step above may have destroyed the unit, hence the second check. The drift
        // multiplies the velocity by a random factor between 0.99 and 1.01 in each step.
        if (unitType == 9 && !isDestroyed())
        {
            // A soul drifts a little, and touches its nearest enemy once within reach, even
            // when the bodies do not collide.
            setLinearVelocity(getLinearVelocity() * (0.99f + 0.02f * RandomGenerator::shared().uniform(0.0f, 1.0f)));
            const UnitManager* units = Singleton<UnitManager>::instance;
            Unit* nearest = units ? units->findNearestUnit(owner ? owner->getTeam() : -1, positionOf(*this), false)
                                  : nullptr;
            if (nearest)
            {
                const Ogre::Vector3 there = positionOf(*nearest);
                // Half the other unit's scale plus the soul's whole scale: a ship of scale 4 and a
                // soul of scale 1 touch below a distance of 3.
                const float reach = 0.5f * nearest->getLargestScale() + getLargestScale();
                // Either hull may be missing; onContact then receives a null shape, with the other
                // unit's position as the contact point.
                Component* main = getMainHull();
                Component* otherMain = nearest->getMainHull();
                if (positionOf(*this).squaredDistance(there) < reach * reach)
                    onContact(main ? main->getShape() : nullptr, nearest, otherMain ? otherMain->getShape() : nullptr,
                              there);
            }
        }
    }
    Unit::update();
}

// Frame work of the bosses.

void UnitAI::updateVisuals()
{
    Unit::updateVisuals();
    const GameClock* clock = Singleton<GameClock>::instance;
    // With a clock, frames without a logic step change nothing. Without one the work goes on, but
    // frameSeconds answers 0 and no pulse or spin advances.
    if ((clock && !clock->logicStep) || isDead() || !isBoss())
        return;
    updateEyes();
    updateHeartbeat();
    updatePulse();
    updateVoice();
}

float UnitAI::clampedLifeRatio() const
{
    const float maximum = getMaximumLife();
    // A maximum of 0 counts as full life, which avoids the division. The floor of 0.1 bounds the
    // speeds derived from the ratio: 30 of 200 gives 0.15, while 5 of 200 gives 0.1 instead of
    // 0.025.
    const float ratio = maximum != 0.0f ? getLife() / maximum : 1.0f;
    return std::clamp(ratio, 0.1f, 1.0f);
}

void UnitAI::placeVisuals()
{
    const Ogre::Vector3 position = positionOf(*this);
    if (eyeVisuals && eyeModel && cortexModel)
    {
        eyeModel->setWorldPosition(position);
        cortexModel->setWorldPosition(position);
    }
    if (squidVisuals && squidModel)
        squidModel->setWorldPosition(position);
}

void UnitAI::updateEyes()
{
    if (!eyeVisuals || !eyeModel || !cortexModel)
        return;
    // Eyes of a unit without input stay hidden and do not turn. The alpha test avoids setting them
    // to 0 again in every frame.
    if (!isInputEnabled())
    {
        if (eyeModel->getAlpha() > 0.0f)
        {
            eyeModel->setAlpha(0.0f);
            cortexModel->setAlpha(0.0f);
        }
        return;
    }
    const Ogre::Vector3 position = positionOf(*this);
    // The turn starts from the model's last orientation, so the spin adds up from frame to frame.
    Ogre::Quaternion orientation = eyeModel->getWorldOrientation();
    const UnitManager* units = Singleton<UnitManager>::instance;
    if (Unit* nearest = units ? units->findNearestUnit(owner ? owner->getTeam() : -1, position, false) : nullptr)
    {
        const Ogre::Vector3 way = positionOf(*nearest) - position;
        // A unit at practically the same spot gives no direction to turn to, so the eye keeps its
        // facing.
        if (way.squaredLength() > 1e-10f)
            orientation = (orientation * Ogre::Vector3::UNIT_Z).getRotationTo(way) * orientation;
    }
    // The weaker the unit, the faster the eye spins about its facing.
    const float spin = frameSeconds() * 0.5f / clampedLifeRatio();
    // Multiplying on the right turns about the eye's own Z axis, so the spin leaves the facing set
    // above untouched. Normalising removes the rounding error that would build up, as the result
    // is read back in the next frame.
    orientation = orientation * Ogre::Quaternion(Ogre::Radian(spin), Ogre::Vector3::UNIT_Z);
    orientation.normalise();
    eyeModel->setWorldOrientation(orientation);
    placeVisuals();
}

bool UnitAI::stepPulse(float& pulse, float lifeRatio, float seconds)
{
    // The sign of the pulse is its phase and its absolute value the size. It grows from 1 to 1.5,
    // flips to -1.5, shrinks to -1 and flips back, so the size never jumps at a flip. At full life
    // the speed factor is 1: growth runs at 3 per second for about 0.17 s, shrinking at 0.5 per
    // second for 1 s. At a ratio of 0.1 the factor is 2.8 and the beat takes about 0.42 s instead
    // of 1.17 s.
    const float r2 = 2.0f * std::clamp(lifeRatio, 0.1f, 1.0f);
    if (pulse >= 0.0f)
    {
        pulse = std::min(1.5f, pulse + (3.0f - r2) * 3.0f * seconds);
        // A long frame is cut off at the top, so one call ends at most one phase and reports at
        // most one beat.
        if (pulse >= 1.5f)
        {
            pulse = -1.5f;
            return true;
        }
        return false;
    }
    pulse = std::min(-1.0f, pulse + (3.0f - r2) * 0.5f * seconds);
    if (pulse >= -1.0f)
        pulse = 1.0f;
    return false;
}

void UnitAI::updateHeartbeat()
{
    if (!squidVisuals || !squidModel)
        return;
    placeVisuals();
    if (stepPulse(squidPulse, clampedLifeRatio(), frameSeconds()))
        playAt(102, positionOf(*this));
    const Component* main = getMainHull();
    // The size is computed from the hull's scale each time and not from the squid's last size,
    // which would make the factors pile up.
    const Ogre::Vector3 base = main ? main->getWorldScale() : getScale();
    squidModel->setScale(base * std::fabs(squidPulse), false);
}

void UnitAI::updatePulse()
{
    if (!hullPulseOn)
        return;
    if (stepPulse(hullPulse, clampedLifeRatio(), frameSeconds()))
        playAt(101, positionOf(*this));
    scaleHullModel(std::fabs(hullPulse));
}

void UnitAI::scaleHullModel(float factor)
{
    Component* main = getMainHull();
    if (!main)
        return;
    // The model only: the collision shape keeps its size.
    const Ogre::Vector3 scale = main->getWorldScale() * factor;
    const GameClock* clock = Singleton<GameClock>::instance;
    // Unless rendering is idle, the change goes through the delayed queue. Without a queue it is
    // dropped, and the next pulse sends a new one.
    if (!clock || clock->renderIdle)
        main->applyScale(scale, true);
    else if (DelayedFunctionQueue* queue = Singleton<DelayedFunctionQueue>::instance)
        queue->pushVectorCommand(main, scale, true);
}

void UnitAI::updateVoice()
{
    const uint32_t now = GameClock::currentGameMs();
    // Unsigned subtraction stays right when the millisecond counter wraps: from 4294967000 to 9704
    // is 10000, so the voice is due.
    if (now - voiceTime < voiceIntervalMs)
        return;
    // The interval restarts even when no sound is chosen below.
    voiceTime = now;
    RandomGenerator& random = RandomGenerator::shared();
    int sound = -1;
    switch (unitType)
    {
    case 5:
    case 6:
    {
        // Picks 0 to 2 select sounds 109 to 111 for type 5 and 112 to 114 for type 6; a pick of 3
        // stays silent.
        const uint32_t pick = random.advance() % 4;
        if (pick < 3)
            sound = static_cast<int>(pick) + (unitType == 5 ? 109 : 112);
        break;
    }
    // Types 18 and 19 draw a number but play nothing. The draws still advance the shared
    // generator, so removing them would change the numbers later callers get.
    case 18:
        random.advance();
        break;
    case 19:
        random.getInt(0, 3);
        break;
    default:
        break;
    }
    if (sound >= 0)
        playAt(sound, positionOf(*this));
}

void UnitAI::playHurtVoice()
{
    RandomGenerator& random = RandomGenerator::shared();
    int first = 0;
    int pick = 0;
    switch (unitType)
    {
    case 5:
        first = 103;
        pick = static_cast<int>(random.advance() % 3);
        break;
    // These types and type 16 share sounds 106 to 108, so the check below also keeps them from
    // speaking over one another. Type 5 has 103 to 105, and other types leave before drawing a
    // number.
    case 6:
    case 18:
    case 19:
        first = 106;
        pick = static_cast<int>(random.advance() % 3);
        break;
    case 16:
        first = 106;
        pick = random.getInt(0, 2);
        break;
    default:
        return;
    }
    SoundManager* sounds = Singleton<SoundManager>::instance;
    if (!sounds)
        return;
    // One boss never speaks over itself.
    for (int candidate = first; candidate < first + 3; ++candidate)
        if (sounds->isPlaying(candidate))
            return;
    sounds->playEffect(first + pick, positionOf(*this), 1.0f);
}

// Damage and contact.

float UnitAI::scaleDamage(float amount, float progression)
{
    // A progression below 1, zero included, counts as 1, so damage is never raised and never
    // divided by zero. A hit of 100 at progression 2.5 deals 40.
    return amount / std::max(progression, 1.0f);
}

float UnitAI::applyHit(Element* source, float amount, btCollisionShape* part, const Ogre::ColourValue* hitColour,
                       int mode)
{
    // The voice is decided on the life before this hit, so a killing blow is still heard, while
    // hits on a hull already at 0 are not.
    if (isBoss() && getLife() > 0.0f && !isHurtVoiceMuted())
        playHurtVoice();
    const SessionManager* session = Singleton<SessionManager>::instance;
    const float progression = session ? session->getProgression() : 1.0f;
    return Unit::applyHit(source, scaleDamage(amount, progression), part, hitColour, mode);
}

int UnitAI::onContact(btCollisionShape* ownPart, ContactElement* otherContact, btCollisionShape* otherPart,
                      const Ogre::Vector3& point)
{
    const int result = Unit::onContact(ownPart, otherContact, otherPart, point);
    Element* other = dynamic_cast<Element*>(otherContact);
    // A contact the base class answers with 0, or one with something that is not an element, has
    // no further effect here.
    if (!result || !other)
        return result;
    if (!other->isStructureEnabled() && isBoss())
    {
        if (AffectorManager* affectors = Singleton<AffectorManager>::instance)
        {
            const Ogre::Quaternion identity = Ogre::Quaternion::IDENTITY;
            const Ogre::ColourValue ownerColour =
                owner ? Ogre::ColourValue(owner->colour[0], owner->colour[1], owner->colour[2], owner->colour[3])
                      : Ogre::ColourValue::White;
            AffectorRequest request;
            // The request holds pointers to the locals above and to the caller's point, so they
            // are valid only during the createAffector call.
            request.requester = this;
            request.type = 0;
            request.position = &point;
            request.orientation = &identity;
            request.startScale = 1.0f;
            request.power = 0.5f;
            request.colour = &ownerColour;
            affectors->createAffector(request);
        }
        return result;
    }
    // The base contact may already have destroyed the soul, which then must not be collected as
    // well.
    if (unitType != 9 || isDestroyed())
        return result;
    if (other->asUnitHuman())
    {
        if (GoalManager* goals = Singleton<GoalManager>::instance)
            goals->onEvent(2004);
        vanish(0.5f);
    }
    else if (Totem* totem = other->asTotem())
    {
        // A totem with no souls remaining leaves the soul in play. The colour is read before
        // vanish begins.
        if (totem->getSoulsRemaining() > 0)
        {
            Ogre::ColourValue soulColour;
            getColour(soulColour);
            totem->consumeSoul(soulColour);
            vanish(0.5f);
        }
    }
    return result;
}

// Appearance passed on to the boss models.

void UnitAI::setScale(const Ogre::Vector3& v)
{
    Unit::setScale(v);
    // Eyes of a unit without input miss this change, while the squid follows regardless of input.
    if (eyeVisuals && inputEnabled && eyeModel && cortexModel)
    {
        eyeModel->setScale(v, false);
        cortexModel->setScale(v, false);
    }
    if (squidVisuals && squidModel)
        squidModel->setScale(v, false);
}

void UnitAI::setMaterialParameters(const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
                                   const std::vector<std::string>* names, bool resnapshot)
{
    Unit::setMaterialParameters(diffuse, emissive, names, resnapshot);
    // Only the eye takes the new colours; the cortex keeps its own.
    if (eyeVisuals && inputEnabled && eyeModel)
        eyeModel->setColours(diffuse, emissive, names, resnapshot);
    if (squidVisuals && squidModel)
        squidModel->setColours(diffuse, emissive, names, resnapshot);
}

void UnitAI::setMaterialColour(float factor, float red, float green, float blue,
                               const std::vector<std::string>* names, bool skipDiffuse, bool skipEmissive)
{
    Unit::setMaterialColour(factor, red, green, blue, names, skipDiffuse, skipEmissive);
    if (eyeVisuals && inputEnabled && eyeModel)
        eyeModel->blendColours(factor, red, green, blue, names, skipDiffuse, skipEmissive);
    if (squidVisuals && squidModel)
        squidModel->blendColours(factor, red, green, blue, names, skipDiffuse, skipEmissive);
}

void UnitAI::translate(const Ogre::Vector3& d)
{
    Unit::translate(d);
    // Runs after the base move, because placeVisuals reads the unit's new position.
    if ((eyeVisuals && inputEnabled) || squidVisuals)
        placeVisuals();
}

void UnitAI::setAlpha(float a)
{
    setVisualsAlpha(a);
    Unit::setAlpha(a);
}

void UnitAI::applyAlpha(float a)
{
    Unit::applyAlpha(a);
    setVisualsAlpha(a);
}

void UnitAI::destroy(bool withEffects)
{
    Unit::destroy(withEffects);
    // Eyes of a unit without input are skipped by this call, but setInputEnabled has already
    // hidden them.
    setVisualsAlpha(0.0f);
}

void UnitAI::setVisualsAlpha(float a)
{
    // Skipping the eyes while input is off keeps a body fade from showing them again. With input
    // on, a body alpha of 0.5 gives a type 7 eye 0.35 and its cortex 0.175; the squid takes the
    // body's alpha unchanged.
    if (eyeVisuals && inputEnabled && eyeModel && cortexModel)
    {
        eyeModel->setAlpha(a * eyeAlpha);
        cortexModel->setAlpha(a * 0.5f * eyeAlpha);
    }
    if (squidVisuals && squidModel)
        squidModel->setAlpha(a);
}

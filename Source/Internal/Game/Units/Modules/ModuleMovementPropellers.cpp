/*
 * Turns control inputs into thrust at each propeller of a ship. The constructor reads the
 * propellers and two tables with one row per propeller and one column per input; control
 * multiplies them with the live inputs into a third table, and update sums each row and applies
 * the force. A boost passes through shared state: control or setCommand starts it, update shapes
 * its level over time, and the next control uses that level to raise the caps. While the computer
 * drives an unbraked ship, the held behaviour is stepped instead of the propellers.
 */
#include "Game/Units/Modules/ModuleMovementPropellers.h"

#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/ScoreManager.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/Units/Modules/AIModuleMovement.h"
#include "Game/Units/Modules/SectionWalk.h"
#include "Game/Units/Parts/Propeller.h"
#include "Game/Units/Players/Player.h"
#include "Game/World/Fields/Affector.h"
#include "Game/World/Fields/AffectorManager.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Managers/Subsystems/Input/ControllerList.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlFile.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReport.h"

#include <algorithm>

namespace
{
// Without a clock the step is 0, so the gas bottle level and the start countdowns stand still.
float logicSeconds()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    return clock ? clock->logicStepSeconds : 0.0f;
}

float secondsSince(uint32_t stamp)
{
    return static_cast<float>(GameClock::currentGameMs() - stamp) * 0.001f;
}
}

ModuleMovementPropellers::ModuleMovementPropellers(Compound* owner, XmlElement* root)
    : ModuleMovement(owner, "MOVEMENTPROPELLERS")
{
    XmlElement* section = root ? root->firstChildElement("MOVEMENTPROPELLERS") : nullptr;
    if (XmlElement* boost = section ? section->firstChildElement("Boost") : nullptr)
    {
        boost->queryFloatAttribute("ModuleBoost", &moduleBoost);
        // A boost of negative length would never end, and a negative reload time would count as
        // reloaded before the boost: such times are read as 0, with a line naming the file.
        boost->queryFloatAttribute("ModuleBoostTime", &moduleBoostTime, 0.0f, XmlElement::largestFloat);
        boost->queryFloatAttribute("ModuleBoostReloadTime", &moduleBoostReloadTime, 0.0f, XmlElement::largestFloat);
    }
    XmlElement* child = section ? section->firstChildElement("Propeller") : nullptr;
    const int number = SectionWalk::checkedCount(section, child, "propellers");
    // The walk ends at the count or at the last element, whichever comes first.
    for (int index = 0; index < number && child; ++index, child = SectionWalk::nextElement(child))
        propellers.push_back(std::make_unique<Propeller>(child, owner));

    // The propellers must be read before this, since readTable makes one row for each of them.
    const int inputColumns = readTable(root, "INPUTS", inputTable);
    const int maximaColumns = readTable(root, "INPUTMAXIMUMS", maximaTable);
    // Both tables drive the same rows: a table that is missing or narrower reads as zeros.
    inputCount = std::max(inputColumns, maximaColumns);
    // With 5 columns in one table and 3 in the other, both become 5 wide, so control can index
    // them with the same row and column. A cap filled in as 0 lets no positive input through.
    for (auto* table : {&inputTable, &maximaTable})
    {
        table->resize(propellers.size());
        for (std::vector<float>& row : *table)
            row.resize(static_cast<size_t>(inputCount), 0.0f);
    }
    if (inputCount > 0 && inputColumns != maximaColumns)
        logFileLine(root, "\"INPUTS\" and \"INPUTMAXIMUMS\" differ in columns; the missing ones count as 0");
    inputs.assign(static_cast<size_t>(inputCount), 0.0f);
    // The copy gives the working table its shape; control then overwrites every cell.
    currentTable = inputTable;

    boostArmed = true;
    // State 1 is the start delay that update counts down, and state 2 is running.
    for (const auto& propeller : propellers)
        if (propeller->startState == 0)
        {
            propeller->startState = 1;
            propeller->startCountdown = propeller->startDelay;
        }
}

ModuleMovementPropellers::~ModuleMovementPropellers() = default;

int ModuleMovementPropellers::readTable(XmlElement* root, const char* tag, std::vector<std::vector<float>>& table)
{
    XmlElement* element = root ? root->firstChildElement(tag) : nullptr;
    int columns = 0;
    // A count that is missing, unreadable or outside 0 to the maximum makes the table count as
    // absent.
    if (element && element->queryIntAttribute("Number", &columns, 0, maximumInputs) != 0)
        columns = 0;
    table.clear();
    if (columns < 1)
        return 0;
    // Rows are matched to propellers by position and start as zeros, so a short table leaves the
    // last propellers without input. Rows beyond the last propeller are not read.
    table.assign(propellers.size(), std::vector<float>(static_cast<size_t>(columns), 0.0f));
    XmlElement* row = SectionWalk::firstElement(element);
    size_t rowsRead = 0;
    for (std::vector<float>& values : table)
    {
        if (!row)
            break;
        for (int column = 0; column < columns; ++column)
            row->queryFloatAttribute("Movement" + std::to_string(column), &values[static_cast<size_t>(column)]);
        row = SectionWalk::nextElement(row);
        ++rowsRead;
    }
    if (rowsRead < table.size())
        logFileLine(element, std::string("\"") + tag + "\" has fewer rows than propellers; the missing rows are 0");
    return columns;
}

MovementBehaviour* ModuleMovementPropellers::getBehaviour() const
{
    return behaviour.get();
}

// Takes ownership; a behaviour held before is destroyed.
void ModuleMovementPropellers::setBehaviour(std::unique_ptr<AIModuleMovement> value)
{
    behaviour = std::move(value);
}

void ModuleMovementPropellers::reset()
{
    if (behaviour)
        behaviour->reset();
    ModuleMovement::reset();
    for (const auto& propeller : propellers)
        propeller->reset();
    boostCharge = 1.0f;
    boostAmount = boostLevel = boostTime = 0.0f;
    // With the start at 0 and no boost running, the reload wait is measured from the zero of the
    // game clock.
    boostStart = 0;
}

// The reload time shrinks with the score level, from the full time at level 1 to a tenth at level
// 100. A base of 10 seconds gives 7 at level 34: 33 / 99 * 0.9 = 0.3 is taken off. Level 0 and
// players with a non-zero adversary value keep the full time.
float ModuleMovementPropellers::getBoostReloadTime() const
{
    const Player* player = owner ? owner->getOwner() : nullptr;
    if (player && player->getAdversary() != 0)
        return moduleBoostReloadTime;
    const ScoreManager* score = Singleton<ScoreManager>::instance;
    const int level = score ? static_cast<int>(score->level) : 0;
    if (level == 0)
        return moduleBoostReloadTime;
    const float clamped = static_cast<float>(std::clamp(level, 1, 100));
    return moduleBoostReloadTime * (1.0f - (clamped - 1.0f) / 99.0f * 0.9f);
}

// Only records the order; update derives the level from these three values. A time of 0 means that
// no timed boost runs.
void ModuleMovementPropellers::startBoost(float amount, float seconds)
{
    boostAmount = amount;
    boostTime = seconds;
    boostStart = GameClock::currentGameMs();
}

void ModuleMovementPropellers::setCommand(float amount, float seconds)
{
    startBoost(amount, seconds);
}

// Reads the sums left by the last update, so a ship that is not thrusting cannot start a boost
// from the control.
bool ModuleMovementPropellers::anyPropellerRunning() const
{
    for (const auto& propeller : propellers)
        if (propeller->inputSum != 0.0f)
            return true;
    return false;
}

void ModuleMovementPropellers::boostCue()
{
    if (SoundManager* sound = Singleton<SoundManager>::instance)
        sound->playEffect(90, Ogre::Vector3::ZERO, 1.0f);
    // The sound needs no owner, but the effect is placed at the owner, scaled to twice its mean
    // size, and then follows it.
    AffectorManager* affectors = Singleton<AffectorManager>::instance;
    if (!affectors || !owner)
        return;
    Ogre::Vector3 position;
    Ogre::Quaternion orientation;
    owner->getPosition(position);
    owner->getOrientation(orientation);
    const AreaCatalogue* areas = Singleton<AreaCatalogue>::instance;
    const Ogre::ColourValue limbus = areas ? areas->getLimbusColour() : Ogre::ColourValue::White;
    AffectorRequest request;
    request.requester = owner;
    request.type = 4;
    request.position = &position;
    request.orientation = &orientation;
    request.startScale = 2.0f * owner->getMeanScale();
    request.power = 15.0f;
    request.colour = &limbus;
    if (Affector* affector = affectors->createAffector(request))
        affector->follow(owner, 0);
}

// Works out the boost first, because the table at the end uses its level. A human ship either has
// gas bottles, which raise the level while the action is held, or starts a timed boost that must
// reload. Other owners skip that part and keep the level update gives them.
void ModuleMovementPropellers::control(ControllerList* controller)
{
    const float step = logicSeconds();
    if (UnitHuman* human = owner ? owner->asUnitHuman() : nullptr)
    {
        const bool held = controller && controller->isHeld(boostAction);
        if (!human->hasGasBottles())
        {
            // A level without a running timed boost is left over from the gas bottles and is
            // dropped at once when they are gone.
            if (boostLevel > 0.0f && boostTime == 0.0f)
                boostLevel = 0.0f;
            if (held && secondsSince(boostStart) > getBoostReloadTime() && anyPropellerRunning())
            {
                startBoost(moduleBoost, moduleBoostTime);
                boostCue();
            }
        }
        else if (!held)
        {
            // Letting go drains the level by 100 a second, down to 0 and no further; with a step
            // of 0.02 seconds that is 2 per step.
            boostLevel = std::max(0.0f, boostLevel - 100.0f * step);
            human->stopUsingGasBottles();
        }
        else
        {
            // The idle test comes before the bottles are started, so the cue goes with the
            // beginning of their use and is not decided by the state this step sets.
            if (human->areGasBottlesIdle())
                boostCue();
            human->startUsingGasBottles();
            // The level climbs by 50 a second to half the module's boost: with a boost of 40 it
            // stops at 20, reached after 0.4 seconds.
            boostLevel = std::min(boostLevel + 50.0f * step, moduleBoost * 0.5f);
            // Renewed on each step of use, so the reload wait counts from the last one.
            boostStart = GameClock::currentGameMs();
        }
    }
    if (inputCount >= 1)
    {
        // Column 0 is a constant input, so its table entries give thrust without any key. Column 1
        // reads the first input action, column 2 the next; negative controller values are cut to
        // 0.
        inputs[0] = 1.0f;
        // Without a controller (an AI unit) the movement inputs stay 0.
        for (int index = 1; index < inputCount; ++index)
            inputs[static_cast<size_t>(index)] =
                controller ? std::max(0.0f, controller->getValue(firstInputAction - 1 + index)) : 0.0f;
    }
    bool moving = false;
    for (size_t row = 0; row < propellers.size(); ++row)
    {
        const float boostFactor = propellers[row]->getBoostMultiplier() * boostLevel;
        for (size_t column = 0; column < static_cast<size_t>(inputCount); ++column)
        {
            const float contribution = inputTable[row][column] * inputs[column];
            const float cap = maximaTable[row][column];
            // The cap limits the plain input before the boost multiplies it. With a contribution
            // of 0.8, a cap of 0.5 and a boost factor of 2 the cell becomes (2 * 0.5 + 1) * 0.5 =
            // 1; without boost it is 0.5. A negative contribution passes the cap and can offset
            // other columns in the row's sum.
            const float value = (boostFactor * cap + 1.0f) * std::min(contribution, cap);
            currentTable[row][column] = value;
            moving = moving || value != 0.0f;
        }
    }
    if (moving)
        lastActiveTime = GameClock::currentGameMs();
}

// Limits a row's sum to 0 at the bottom and to 1 plus the boost share at the top. A multiplier of
// 0.2 at level 10 allows 3, so a sum of 3.6 becomes 3; without boost it becomes 1.
float ModuleMovementPropellers::rowValue(float sum, float boostMultiplier, float level)
{
    if (sum < 0.0f)
        return 0.0f;
    return std::min(sum, boostMultiplier * level + 1.0f);
}

// The boost level and charge are brought up to date before the choice of driver, so they also
// advance on a ship that its behaviour moves.
void ModuleMovementPropellers::update()
{
    const uint32_t now = GameClock::currentGameMs();
    if (boostTime != 0.0f)
    {
        // The level rises over the first tenth of the time, holds until eight tenths and then
        // falls to 0. A boost of 40 over 2 seconds stands at 20 after 0.1 seconds, at 40 from 0.2
        // to 1.6 seconds, and at 20 again after 1.8.
        const float t = secondsSince(boostStart) / boostTime;
        if (t <= 0.1f)
            boostLevel = std::max(t, 0.0f) / 0.1f * boostAmount;
        else if (t <= 0.8f)
            boostLevel = boostAmount;
        else if (t < 1.0f)
            boostLevel = boostAmount - (t - 0.8f) / 0.19999999f * boostAmount;
        else
        {
            // The start stamp moves to the end of the boost, so the reload wait begins here and
            // not when the boost was started.
            boostTime = 0.0f;
            boostLevel = 0.0f;
            boostStart = now;
        }
    }
    UnitHuman* human = owner ? owner->asUnitHuman() : nullptr;
    if (human && human->hasGasBottles())
        boostCharge = 1.0f;
    else if (moduleBoostReloadTime != 0.0f)
    {
        // After a boost the charge fills over the reload time, so 4 seconds into a reload of 10 it
        // is 0.4; during one it runs from 1 down to 0. A base reload time of 0 skips this and
        // leaves the charge as it was.
        if (boostTime == 0.0f)
        {
            const float reload = getBoostReloadTime();
            boostCharge = reload > 0.0f ? secondsSince(boostStart) / reload : 1.0f;
        }
        else
            boostCharge = 1.0f - secondsSince(boostStart) / boostTime;
        boostCharge = std::clamp(boostCharge, 0.0f, 1.0f);
    }
    // While the computer drives, its behaviour moves the ship (a container without one has
    // nothing to step); the player's ship has the flag cleared.
    const Unit* unit = owner ? owner->asUnit() : nullptr;
    // A braking unit goes past this return to the propellers below, even while the computer drives
    // it.
    if (computerControlled && !(unit && unit->isBraking()))
    {
        if (behaviour)
            behaviour->step();
        return;
    }
    if (!owner)
        return;
    Ogre::Vector3 centre;
    owner->getPosition(centre);
    const float step = logicSeconds();
    for (size_t row = 0; row < propellers.size(); ++row)
    {
        Propeller& propeller = *propellers[row];
        float sum = 0.0f;
        for (float value : currentTable[row])
            sum += value;
        const float value = rowValue(sum, propeller.getBoostMultiplier(), boostLevel);
        // A propeller gives no new thrust until its delay has run out, and the step that ends the
        // delay only changes the state. With a delay of 0.05 and steps of 0.02 seconds, the third
        // step ends it and the fourth sets the power.
        if (propeller.startState == 1)
        {
            propeller.startCountdown -= step;
            if (propeller.startCountdown <= 0.0f)
                propeller.startState = 2;
        }
        else if (propeller.startState == 2)
        {
            propeller.inputSum = value;
            // The level is held to 1, while the sum and the power keep the part above 1 that a
            // boost adds.
            propeller.inputLevel = std::min(value, 1.0f);
            propeller.power = propeller.getPowerCoefficient() * value;
        }
        propeller.updateTrails();
        if (propeller.power != 0.0f)
        {
            // The push goes against the propeller's own Z axis, and its point is given relative to
            // the owner's position, not in world coordinates.
            const Ogre::Vector3 direction = propeller.getWorldOrientation() * Ogre::Vector3::UNIT_Z;
            owner->applyForceAt(-direction * propeller.power, propeller.getWorldPosition() - centre, nullptr);
        }
        if (propeller.getBoostMultiplier() != 0.0f)
            propeller.boostCharge = boostCharge;
    }
}

void ModuleMovementPropellers::updateFrame()
{
    for (const auto& propeller : propellers)
    {
        propeller->updateBlades();
        // The size follows the alpha: 0 gives 0.1, 0.5 gives 1.55 and 1 gives 3, so the scale does
        // not reach zero.
        propeller->setLocalScale(Ogre::Vector3(0.1f + 2.9f * propeller->getAlpha()));
        propeller->updateBoostCharge();
    }
}

void ModuleMovementPropellers::destroy(bool withEffects)
{
    for (const auto& propeller : propellers)
        propeller->setActive(withEffects);
}

void ModuleMovementPropellers::notifyStructure()
{
    for (const auto& propeller : propellers)
        propeller->destroyTrails();
}

void ModuleMovementPropellers::applyAlpha(float)
{
    // The blades keep their own alpha: it shows the input.
}

void ModuleMovementPropellers::setRenderLayer(int layer)
{
    for (const auto& propeller : propellers)
        propeller->setRenderLayer(layer, false);
}

void ModuleMovementPropellers::setColour(const Ogre::ColourValue& colour)
{
    // The qualified name calls AliveObject's version directly, past any override in Propeller.
    for (const auto& propeller : propellers)
        propeller->AliveObject::setColour(colour);
}

void ModuleMovementPropellers::setMaterialParameters(const Ogre::ColourValue& diffuse,
                                                     const Ogre::ColourValue& emissive,
                                                     const std::vector<std::string>* names, bool resnapshot)
{
    for (const auto& propeller : propellers)
        propeller->setColours(diffuse, emissive, names, resnapshot);
}

void ModuleMovementPropellers::setMaterialColour(float factor, float red, float green, float blue,
                                                 const std::vector<std::string>* names, bool skipDiffuse,
                                                 bool skipEmissive)
{
    for (const auto& propeller : propellers)
        propeller->blendColours(factor, red, green, blue, names, skipDiffuse, skipEmissive);
}

void ModuleMovementPropellers::translate(const Ogre::Vector3& d)
{
    // Only propellers without a parent hull are shifted here; the attached ones are left to their
    // hull.
    for (const auto& propeller : propellers)
        if (!propeller->getParentHull())
            propeller->translate(d);
    if (behaviour)
        behaviour->shiftOrigin(d);
}

void ModuleMovementPropellers::writeTable(XmlElement* root, const char* tag,
                                          const std::vector<std::vector<float>>& table) const
{
    XmlElement* element = XmlFile::addElement(root, tag);
    // Both tables get the shared column count, so a table that was narrower in the unit file is
    // saved at full width with its zeros.
    element->setIntAttribute("Number", inputCount);
    for (const std::vector<float>& values : table)
    {
        XmlElement* row = XmlFile::addElement(element, "PropellerInput");
        for (size_t column = 0; column < values.size(); ++column)
            row->setFloatAttribute("Movement" + std::to_string(column), values[column]);
    }
}

void ModuleMovementPropellers::save(XmlElement* root)
{
    if (!root)
        return;
    XmlElement* section = XmlFile::addElement(root, "MOVEMENTPROPELLERS");
    section->setIntAttribute("Number", static_cast<int>(propellers.size()));
    XmlElement* boost = XmlFile::addElement(section, "Boost");
    boost->setFloatAttribute("ModuleBoost", moduleBoost);
    boost->setFloatAttribute("ModuleBoostTime", moduleBoostTime);
    boost->setFloatAttribute("ModuleBoostReloadTime", moduleBoostReloadTime);
    for (const auto& propeller : propellers)
        propeller->saveComponentData(XmlFile::addElement(section, "Propeller"));
    XmlFile::addSeparator(root);
    // The tables go beside the propeller section, directly under the root, because the constructor
    // looks for them there. The values saved are those read from the file, not the boosted working
    // table.
    writeTable(root, "INPUTS", inputTable);
    XmlFile::addSeparator(root);
    writeTable(root, "INPUTMAXIMUMS", maximaTable);
}

// The unit file's module sections on the player's ship, the propeller tables, the boost, and
// the healer.

#include "Internal/Game/Units/UnitTestSupport.h"

#include "Game/Units/Modules/AIModuleMovement.h"
#include "Game/Units/Modules/ModuleHealers.h"
#include "Game/Units/Modules/ModuleMovementPropellers.h"
#include "Game/Units/Modules/ModuleReactors.h"
#include "Game/Units/Modules/SectionWalk.h"
#include "Game/Units/Parts/Healer.h"
#include "Game/Units/Parts/Propeller.h"
#include "Game/Units/Parts/Reactor.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlFile.h"
#include "Internal/GameEngine/Support/CapturedLog.h"

namespace
{
// An AI movement behaviour that only counts its steps.
class CountingBehaviour : public AIModuleMovement
{
public:
    explicit CountingBehaviour(ModuleMovement* module) : AIModuleMovement(0, module, nullptr) {}
    void step() override { ++steps; }
    void moveStep() override {}
    int steps = 0;
};

class PropellerTest : public UnitWorldTest
{
protected:
    ModuleMovementPropellers* propellersOf(Compound& unit)
    {
        return dynamic_cast<ModuleMovementPropellers*>(unit.getMovement());
    }
    // A ship of n input columns and the rows given; one propeller per row, along -Z.
    std::string shipWith(int n, const std::vector<std::pair<std::vector<float>, std::vector<float>>>& rows,
                         float boostMultiplier = 1.0f)
    {
        std::string propellers, inputs, maxima;
        for (const auto& [in, cap] : rows)
        {
            propellers += "<Propeller><ObjectData ModelFileName=\"propeller0.mesh\" />"
                          "<ComponentData HullIndexParent=\"0\" LocalDirectionX=\"0\" LocalDirectionY=\"0\" "
                          "LocalDirectionZ=\"-1\" /><PropellerData PropellerPowerCoefficient=\"10\" BoostMultiplier=\"" +
                          std::to_string(boostMultiplier) + "\" RibbonTrailMultiplier=\"0\" /></Propeller>";
            auto row = [n](const std::vector<float>& values) {
                std::string text = "<PropellerInput";
                for (int column = 0; column < n && column < static_cast<int>(values.size()); ++column)
                    text += " Movement" + std::to_string(column) + "=\"" + std::to_string(values[column]) + "\"";
                return text + " />";
            };
            inputs += row(in);
            maxima += row(cap);
        }
        const std::string count = std::to_string(rows.size());
        return write("Rows.xml", "<COMPOUND><HULL Number=\"1\"><Hull HullType=\"0\"><ObjectData ModelFileName=\"v0.mesh\" />"
                                 "<PhysicalObjectData CollisionModelFileName=\"hull0.obj\" ObjectMaterial=\"1\" ObjectMass=\"2\" />"
                                 "<AliveObjectData ObjectMaximumLife=\"100\" /><ComponentData HullIndexParent=\"-1\" /></Hull></HULL>"
                                 "<MOVEMENTPROPELLERS Number=\"" + count + "\"><Boost ModuleBoost=\"2\" ModuleBoostTime=\"2\" "
                                 "ModuleBoostReloadTime=\"4\" />" + propellers + "</MOVEMENTPROPELLERS>"
                                 "<INPUTS Number=\"" + std::to_string(n) + "\">" + inputs + "</INPUTS>"
                                 "<INPUTMAXIMUMS Number=\"" + std::to_string(n) + "\">" + maxima + "</INPUTMAXIMUMS></COMPOUND>");
    }
    // One logic step of the module alone, without a controller.
    void step(ModuleMovementPropellers& module, uint32_t milliseconds = 10)
    {
        advance(milliseconds);
        module.control(nullptr);
        module.update();
    }
};

TEST_F(PropellerTest, ShipRoundTrip)
{
    UnitHuman ship(human, unitFile("Ship.xml"), nullptr, nullptr);
    ASSERT_TRUE(ship.isBuilt());
    ModuleMovementPropellers* movement = propellersOf(ship);
    ASSERT_NE(movement, nullptr);
    ASSERT_NE(ship.getReactors(), nullptr);
    ASSERT_NE(ship.getHealers(), nullptr);
    EXPECT_EQ(movement->getPropellers().size(), 7u);
    EXPECT_EQ(movement->getInputs().size(), 13u);
    EXPECT_EQ(ship.getHealers()->getHealers().front()->getRings().size(), 3u);

    XmlDocument document;
    XmlElement* root = XmlFile::createDocument(&document, "COMPOUND", true);
    ship.saveData(root);
    const std::string path = (folder / "Saved.xml").string();
    ASSERT_TRUE(XmlFile::save(document, path));
    // Reactors, healers, then movement, each followed by its separator.
    std::vector<std::string> sections;
    for (XmlElement* child = SectionWalk::firstElement(root); child; child = SectionWalk::nextElement(child))
        sections.push_back(child->value());
    const auto at = [&sections](const char* name) {
        return std::find(sections.begin(), sections.end(), name) - sections.begin();
    };
    EXPECT_LT(at("REACTORS"), at("HEALERS"));
    EXPECT_LT(at("HEALERS"), at("MOVEMENTPROPELLERS"));
    EXPECT_LT(at("MOVEMENTPROPELLERS"), at("INPUTS"));
    EXPECT_LT(at("INPUTS"), at("INPUTMAXIMUMS"));

    UnitHuman copy(human, path, nullptr, nullptr);
    ModuleMovementPropellers* copied = propellersOf(copy);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->getInputTable(), movement->getInputTable());
    EXPECT_EQ(copied->getMaximaTable(), movement->getMaximaTable());
    EXPECT_EQ(copied->getModuleBoost(), 2.0f);
    ASSERT_EQ(copied->getPropellers().size(), 7u);
    for (size_t index = 0; index < 7; ++index)
    {
        EXPECT_EQ(copied->getPropellers()[index]->getPowerCoefficient(),
                  movement->getPropellers()[index]->getPowerCoefficient());
        EXPECT_EQ(copied->getPropellers()[index]->getBoostMultiplier(),
                  movement->getPropellers()[index]->getBoostMultiplier());
    }
    ASSERT_NE(copy.getReactors(), nullptr);
    EXPECT_EQ(copy.getReactors()->getTotalEnergy(), ship.getReactors()->getTotalEnergy());
    ASSERT_NE(copy.getHealers(), nullptr);
    EXPECT_EQ(copy.getHealers()->getHealers().front()->getVisualElements(), 3);
}

TEST_F(PropellerTest, RowsDriveThePropellers)
{
    // n = 1: each propeller runs at min(in, cap) without any input; a negative row gives 0.
    UnitHuman ship(human, shipWith(1, {{{0.5f}, {1.0f}}, {{2.0f}, {0.75f}}, {{-1.0f}, {1.0f}}}), nullptr, nullptr);
    ship.setStructureEnabled(false);
    ModuleMovementPropellers* movement = propellersOf(ship);
    ASSERT_NE(movement, nullptr);
    step(*movement); // the propellers start: no force yet
    EXPECT_EQ(movement->getPropellers()[0]->power, 0.0f);
    step(*movement);
    const auto& propellers = movement->getPropellers();
    EXPECT_FLOAT_EQ(propellers[0]->power, 5.0f);
    EXPECT_FLOAT_EQ(propellers[1]->power, 7.5f);
    EXPECT_FLOAT_EQ(propellers[2]->power, 0.0f);
    // A row sum above 1 + BoostMultiplier x level is cut to it.
    EXPECT_FLOAT_EQ(ModuleMovementPropellers::rowValue(3.0f, 1.0f, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(ModuleMovementPropellers::rowValue(3.0f, 1.0f, 1.5f), 2.5f);
    EXPECT_FLOAT_EQ(ModuleMovementPropellers::rowValue(-0.5f, 1.0f, 1.5f), 0.0f);
    // Computer-driven without a behaviour: nothing moves the ship.
    ship.setStructureEnabled(true);
    for (const auto& propeller : propellers)
        propeller->power = 0.0f;
    step(*movement);
    EXPECT_EQ(propellers[0]->power, 0.0f);
}

TEST_F(PropellerTest, MismatchedTablesReadMissingValuesAsZero)
{
    const std::string path = write("Short.xml", R"(<COMPOUND><HULL Number="1"><Hull HullType="0"><ObjectData ModelFileName="v0.mesh" />
<PhysicalObjectData CollisionModelFileName="hull0.obj" ObjectMaterial="1" ObjectMass="2" /><AliveObjectData ObjectMaximumLife="100" />
<ComponentData HullIndexParent="-1" /></Hull></HULL>
<MOVEMENTPROPELLERS Number="5"><Propeller><PropellerData PropellerPowerCoefficient="10" /></Propeller>
<Propeller><PropellerData PropellerPowerCoefficient="10" /></Propeller></MOVEMENTPROPELLERS>
<INPUTS Number="3"><PropellerInput Movement0="1" /></INPUTS>
<INPUTMAXIMUMS Number="-2" /></COMPOUND>)");
    CapturedLog log;
    UnitHuman ship(human, path, nullptr, nullptr);
    // Each gap is logged once, naming the file.
    const std::string file = "File \"" + path + "\": ";
    EXPECT_EQ(log.count(file + "\"INPUTS\" has fewer rows than propellers"), 1) << log.text();
    EXPECT_EQ(log.count(file + "\"INPUTS\" and \"INPUTMAXIMUMS\" differ in columns"), 1) << log.text();
    ship.setStructureEnabled(false);
    ModuleMovementPropellers* movement = propellersOf(ship);
    ASSERT_NE(movement, nullptr);
    ASSERT_EQ(movement->getPropellers().size(), 2u); // Number past the children stops at the last one
    ASSERT_EQ(movement->getMaximaTable().size(), 2u);
    EXPECT_EQ(movement->getMaximaTable()[0], std::vector<float>(3, 0.0f));
    EXPECT_EQ(movement->getInputTable()[1], std::vector<float>(3, 0.0f));
    step(*movement);
    EXPECT_EQ(movement->getPropellers()[0]->power, 0.0f);
}

TEST_F(PropellerTest, HugeCountsAreCapped)
{
    // A huge ring count used to build a model per ring until memory ran out, and a huge column
    // count made a table of that many columns per row, written back attribute by attribute.
    const std::string path = write("ManyRings.xml", R"(<COMPOUND><HULL Number="1"><Hull HullType="0"><ObjectData ModelFileName="v0.mesh" />
<PhysicalObjectData CollisionModelFileName="hull0.obj" ObjectMaterial="1" ObjectMass="2" /><AliveObjectData ObjectMaximumLife="100" />
<ComponentData HullIndexParent="-1" /></Hull></HULL>
<HEALERS Number="1"><Healer><ObjectData ModelFileName="healer0.mesh" /><ComponentData HullIndexParent="0" />
<HealerData VisualElements="2147483647" /></Healer></HEALERS>
<MOVEMENTPROPELLERS Number="1"><Propeller><PropellerData PropellerPowerCoefficient="10" /></Propeller></MOVEMENTPROPELLERS>
<INPUTS Number="100000"><PropellerInput Movement0="1" /></INPUTS>
<INPUTMAXIMUMS Number="100000"><PropellerInput Movement0="1" /></INPUTMAXIMUMS></COMPOUND>)");
    CapturedLog log;
    UnitHuman ship(human, path, nullptr, nullptr);
    ASSERT_NE(ship.getHealers(), nullptr);
    ASSERT_EQ(ship.getHealers()->getHealers().size(), 1u);
    EXPECT_EQ(ship.getHealers()->getHealers().front()->getRings().size(), 64u);
    ModuleMovementPropellers* movement = propellersOf(ship);
    ASSERT_NE(movement, nullptr);
    ASSERT_EQ(movement->getInputTable().size(), 1u);
    EXPECT_EQ(movement->getInputTable()[0].size(), 64u);
    EXPECT_EQ(movement->getInputTable()[0][0], 1.0f);
    EXPECT_NE(log.text().find(path), std::string::npos) << log.text();
}

TEST_F(PropellerTest, BoostTimelineAndReload)
{
    UnitHuman ship(human, shipWith(1, {{{1.0f}, {1.0f}}}), nullptr, nullptr);
    ship.setStructureEnabled(false);
    ModuleMovementPropellers* movement = propellersOf(ship);
    ASSERT_NE(movement, nullptr);
    movement->reset();
    step(*movement);
    step(*movement);
    const uint32_t start = clock->gameMs;
    movement->setCommand(2.0f, 2.0f);
    struct Point
    {
        uint32_t at;
        float level;
    };
    // Up over the first tenth, full to eight tenths, down to 0 at the end.
    for (const Point& point : {Point{100, 1.0f}, Point{200, 2.0f}, Point{1600, 2.0f}, Point{1800, 1.0f}})
    {
        clock->gameMs = start + point.at;
        movement->update();
        EXPECT_NEAR(movement->getBoostLevel(), point.level, 1e-3f) << point.at;
    }
    EXPECT_NEAR(movement->getCommandValue(), 0.1f, 1e-3f);
    // At level 1 the row grows to (1 x 1 x 1 + 1) x 1 = 2, within its cap 1 + 1 x 1.
    movement->control(nullptr);
    movement->update();
    EXPECT_NEAR(movement->getPropellers()[0]->power, 10.0f * 2.0f, 1e-2f);
    clock->gameMs = start + 2000;
    movement->update();
    EXPECT_EQ(movement->getBoostLevel(), 0.0f);
    EXPECT_EQ(movement->getBoostTime(), 0.0f);
    EXPECT_EQ(movement->getBoostStart(), start + 2000); // the reload counts from the end
    clock->gameMs = start + 4000;
    movement->update();
    EXPECT_NEAR(movement->getCommandValue(), 0.5f, 1e-3f);

    // Reload time by player level: all of it at 1 (and without a level), a tenth at 100.
    for (const auto& [level, seconds] : std::vector<std::pair<int, float>>{{0, 4.0f}, {1, 4.0f}, {100, 0.4f}, {250, 0.4f}})
    {
        score->level = static_cast<uint32_t>(level);
        EXPECT_NEAR(movement->getBoostReloadTime(), seconds, 1e-5f) << level;
    }
    score->level = 1;
}

TEST_F(PropellerTest, HealerRepairsTenLifeAndStopsWhenFiring)
{
    FiringShip ship(human);
    ASSERT_NE(ship.getHealers(), nullptr);
    Healer& healer = *ship.getHealers()->getHealers().front();
    ASSERT_EQ(ship.getMaximumLife(), 100.0f);
    clock->renderStepSeconds = 0.1f;
    clock->timeScale = 1.0f;
    ship.setLife(90.0f);
    for (int frame = 0; frame < 4; ++frame)
    {
        advance(100);
        healer.heal();
        healer.animateRings();
    }
    EXPECT_EQ(healer.getState(), 1);
    EXPECT_FLOAT_EQ(ship.getLife(), 98.0f);
    advance(100);
    healer.heal();
    EXPECT_FLOAT_EQ(ship.getLife(), 100.0f);
    EXPECT_EQ(healer.getState(), 0);
    // Firing stops a running repair at once, without clamping.
    ship.setLife(50.0f);
    healer.heal();
    EXPECT_EQ(healer.getState(), 1);
    ship.setFireActivity(1.0f);
    healer.heal();
    EXPECT_EQ(healer.getState(), 0);
    EXPECT_FLOAT_EQ(ship.getLife(), 54.0f);
}

TEST_F(PropellerTest, TrailAndBladeCurves)
{
    EXPECT_FLOAT_EQ(Propeller::trailAlpha(0.1f), 0.35f);
    EXPECT_FLOAT_EQ(Propeller::trailAlpha(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(Propeller::trailAlpha(0.5f), 0.7f);
    EXPECT_FLOAT_EQ(Propeller::chargeBlend(0.95f), 0.5f);
    EXPECT_FLOAT_EQ(Propeller::chargeBlend(0.5f), 0.0f);
    EXPECT_FLOAT_EQ(Propeller::chargeBlend(1.0f), 1.0f);
    // A reactor at rest still spins.
    UnitHuman ship(human, unitFile("Ship.xml"), nullptr, nullptr);
    const Reactor& reactor = *ship.getReactors()->getReactors().front();
    EXPECT_NEAR(reactor.spinAngle(0.0f, 1.0f), reactor.getReactorEnergy() * 0.000000005f, 1e-6f);
}

// The ships' reactor energy (300000000) lies beyond what the float reader accepts: it is read
// as a whole number, in full and without a warning.
TEST_F(PropellerTest, TheShipsReactorEnergyIsReadInFull)
{
    CapturedLog log;
    UnitHuman ship(human, unitFile("Ship.xml"), nullptr, nullptr);
    ASSERT_FALSE(ship.getReactors()->getReactors().empty());
    EXPECT_FLOAT_EQ(ship.getReactors()->getReactors().front()->getReactorEnergy(), 300000000.0f);
    EXPECT_EQ(log.text().find("ReactorEnergy"), std::string::npos) << log.text();
}

// Mended: the module never stepped an AI behaviour while the computer drove the ship, and its
// destroy only cleared the propellers' protocol: they stayed alive and in the world. A behaviour
// it holds now drives the ship, and a destroy takes the propellers out until the reset.
TEST_F(PropellerTest, TheComputerDrivesThroughTheBehaviourAndADestroyTakesThePropellersOut)
{
    UnitHuman ship(human, shipWith(1, {{{0.5f}, {1.0f}}}), nullptr, nullptr);
    ModuleMovementPropellers* movement = propellersOf(ship);
    ASSERT_NE(movement, nullptr);
    auto owned = std::make_unique<CountingBehaviour>(movement);
    CountingBehaviour* behaviour = owned.get();
    movement->setBehaviour(std::move(owned));
    EXPECT_EQ(movement->getBehaviour(), behaviour);
    const auto& propellers = movement->getPropellers();

    ship.setStructureEnabled(true); // computer-driven
    step(*movement);
    step(*movement);
    EXPECT_EQ(behaviour->steps, 2);
    EXPECT_EQ(propellers[0]->power, 0.0f) << "the behaviour drives, not the propellers";
    ship.setStructureEnabled(false);
    step(*movement);
    step(*movement);
    EXPECT_EQ(behaviour->steps, 2);
    EXPECT_FLOAT_EQ(propellers[0]->power, 5.0f);

    EXPECT_FALSE(propellers[0]->isDestroyed());
    movement->destroy(false);
    EXPECT_TRUE(propellers[0]->isDestroyed());
    EXPECT_EQ(propellers[0]->power, 0.0f);
    movement->reset();
    EXPECT_FALSE(propellers[0]->isDestroyed());
}
}

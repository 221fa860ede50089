// The weaponry modules: the weapon factory's groups and the order weapons are written in, the
// human routing of the five weapon actions with its locked groups and its lock cycle, and the AI
// group queries.

#include "Internal/Game/Units/WeaponTestSupport.h"

#include "Game/Presentation/HudManager.h"
#include "GameEngine/Scene/Prompter.h"
#include "Game/Units/Core/TargetLock.h"
#include "Game/Units/Modules/AIModuleWeaponry.h"
#include "Game/Units/Modules/ModuleWeaponryWeaponsAI.h"
#include "Game/Units/Modules/ModuleWeaponryWeaponsHuman.h"
#include "GameEngine/Managers/Subsystems/Input/ControllerList.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlFile.h"

namespace
{
// Drives human and AI weaponry through a scripted controller and probe weapons, and checks which
// trigger entry reaches each weapon group. A routing test calls shipWithProbes for a ship and its
// probes, sets flags on the controller, runs control (and controlFrame where a lock is involved),
// then reads the letters each probe recorded. The ship and probes members hold only the latest
// ship, so a second shipWithProbes call replaces what entriesOf reports on. The remaining tests
// build weaponry from weapon layouts or parsed XML and inspect its groups, its saved form or its
// AI queries.
class ModuleWeaponryTest : public WeaponWorldTest
{
protected:
    void SetUp() override
    {
        WeaponWorldTest::SetUp();
        controller = new ScriptedWeaponController();
        controls.add(controller);
    }
    // A ship with one probe weapon in each listed group (group 1 skipped when asked).
    ModuleWeaponryWeaponsHuman* shipWithProbes(bool groupOne = true, int lockGroup = -1)
    {
        ship = makeArmed({});
        auto* weaponry = dynamic_cast<ModuleWeaponryWeaponsHuman*>(ship->getWeaponry());
        if (!weaponry)
        {
            // A file without weapons builds no weaponry: give the ship an empty human one.
            ship->setWeaponry(new ModuleWeaponryWeaponsHuman(ship, nullptr));
            // The first cast gave null, so the pointer is read again from the ship; without this
            // the addWeapon calls below would go through null.
            weaponry = dynamic_cast<ModuleWeaponryWeaponsHuman*>(ship->getWeaponry());
        }
        for (int group = 0; group < 5; ++group)
        {
            // Cleared before the skip, because a test may call this repeatedly: a skipped group 1
            // would otherwise keep the probe of the previous ship.
            probes[group] = nullptr;
            if (group == 1 && !groupOne)
                continue;
            WeaponLayout layout;
            layout.priority = group;
            layout.behaviour = 0xE;
            // The default lockGroup of -1 matches no group, so no probe gets a lock unless a test
            // asks for one.
            layout.hasLock = group == lockGroup ? 1 : 0;
            probes[group] = newProbe(layout, ship);
            weaponry->addWeapon(probes[group]);
        }
        weaponry->resetAvailableCounts();
        return weaponry;
    }
    // "-" marks a group that has no probe, which keeps it distinct from "", a probe that received
    // no entry at all.
    std::string entriesOf(int group) const { return probes[group] ? probes[group]->entries : "-"; }

    ScriptedWeaponController* controller = nullptr; // owned by controls
    ControllerList controls;
    Unit* ship = nullptr;
    ProbeWeapon* probes[5] = {};
};

TEST_F(ModuleWeaponryTest, WeaponsLandInTheGroupOfTheirPriorityAndAreWrittenGroupByGroup)
{
    std::vector<WeaponLayout> layouts(6);
    // Layouts 1 and 4 land in group 0, layout 2 in group 1 and layout 0 in group 3. Priority 7
    // ends up in none of the five groups, and the last layout builds nothing, so group 2 stays
    // empty.
    const int priorities[6] = {3, 0, 1, 7, 0, 2};
    for (size_t i = 0; i < layouts.size(); ++i)
        layouts[i].priority = priorities[i];
    layouts[5].type = 42; // no weapon class: builds nothing but uses up its element
    Unit* unit = makeArmed(layouts);
    ModuleWeaponryWeapons* weaponry = weaponsOf(unit);
    ASSERT_NE(weaponry, nullptr);
    const size_t sizes[5] = {2, 1, 0, 1, 0};
    for (int group = 0; group < 5; ++group)
        EXPECT_EQ(weaponry->getGroups()[static_cast<size_t>(group)].size(), sizes[group]) << "group " << group;

    XmlDocument document;
    XmlElement* root = new XmlElement("COMPOUND");
    document.linkEndChild(root);
    weaponry->save(root);
    XmlElement* section = root->firstChildElement("WEAPONRYWEAPONSHUMAN");
    ASSERT_NE(section, nullptr);
    int number = 0;
    section->queryIntAttribute("Number", &number);
    // Counts the weapons that were kept, not the six layouts.
    EXPECT_EQ(number, 4);
    std::vector<int> written;
    for (XmlElement* weapon = section->firstChildElement("Weapon"); weapon;
         weapon = weapon->nextSiblingElement("Weapon"))
    {
        int priority = -1;
        weapon->firstChildElement("WeaponData")->queryIntAttribute("WeaponPriority", &priority);
        written.push_back(priority);
    }
    // The kept layouts came in the order 3, 0, 1, 0; saving walks the groups upwards, so the order
    // of the source file is not preserved.
    EXPECT_EQ(written, (std::vector<int>{0, 0, 1, 3}));
}

TEST_F(ModuleWeaponryTest, AFileWithBothSectionsGivesTheAIWeapons)
{
    WeaponLayout gun;
    gun.priority = 2;
    const std::string text = unitXml("WEAPONRYWEAPONSAI", {gun, gun});
    XmlDocument document;
    document.parse(text.c_str());
    XmlElement* root = document.firstChildElement("COMPOUND");
    XmlElement* human = new XmlElement("WEAPONRYWEAPONSHUMAN");
    human->setIntAttribute("Number", 0);
    root->linkEndChild(human);
    // The owner is armed with nothing, so the two weapons counted below can only come from the
    // parsed document.
    ship = makeArmed({});
    ModuleWeaponryWeaponsHuman weaponry(ship, root);
    EXPECT_EQ(weaponry.getGroups()[2].size(), 2u);
    // Reading the AI section does not bring an AI behaviour with it: the object is still the human
    // class.
    EXPECT_EQ(weaponry.getBehaviour(), nullptr);
    EXPECT_EQ(weaponry.getMaxRange(), -1.0f); // a projectile weapon has no range
}

TEST_F(ModuleWeaponryTest, TheWeaponActionsRouteIntoTheTriggerEntries)
{
    enum Input { press, hold, release };
    struct Row
    {
        const char* name;
        int ext;
        int action;
        Input input;
        bool groupOneEngaged;
        bool groupOne;
        const char* expected[5];
        bool lockedText;
    };
    hud->createMessageArea("Latin", "Glow", HudManager::panelNode, 0.1f, Ogre::ColourValue::White);
    Prompter* message = hud->getMessagePrompter();
    ASSERT_NE(message, nullptr);
    // With the extension off, groups 2 to 4 get no entry, and only pressing one of them shows the
    // text. An engaged group 1 keeps a press of action 0 from group 0, while an empty group 1 does
    // not.
    const Row rows[] = {
        {"press 0", 2, 0, press, false, true, {"P", "I", "I", "I", "I"}, false},
        {"hold 3", 2, 3, hold, false, true, {"I", "I", "I", "S", "I"}, false},
        {"release 4", 2, 4, release, false, true, {"I", "I", "I", "I", "H"}, false},
        {"extension off: press 2", 0, 2, press, false, true, {"I", "I", "", "", ""}, true},
        {"extension off: press 1", 0, 1, press, false, true, {"I", "P", "", "", ""}, false},
        {"group 1 engaged", 2, 0, press, true, true, {"", "I", "I", "I", "I"}, false},
        {"group 1 empty", 2, 0, press, false, false, {"P", "-", "I", "I", "I"}, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        ModuleWeaponryWeaponsHuman* weaponry = shipWithProbes(row.groupOne);
        if (probes[1])
            probes[1]->engaged = row.groupOneEngaged;
        score->extendedWeaponry = row.ext;
        // The controller outlives the row, so the flag of the previous row has to go before this
        // one is set.
        controller->clear();
        (row.input == press ? controller->pressed : row.input == hold ? controller->held : controller->released)
            [static_cast<size_t>(row.action)] = true;
        message->clear(); // a blank until the next text
        weaponry->control(&controls);
        for (int group = 0; group < 5; ++group)
            EXPECT_EQ(entriesOf(group), row.expected[group]) << "group " << group;
        EXPECT_EQ(message->getShownText() != Ogre::UTFString(" "), row.lockedText);
    }
}

TEST_F(ModuleWeaponryTest, AReleasedLockWeaponFiresOnlyASecondAfterItsLockStarted)
{
    score->extendedWeaponry = 2;
    ModuleWeaponryWeaponsHuman* weaponry = shipWithProbes(true, 1);
    TargetLock* lock = ship->asUnitHuman()->getTargetLock();
    ProbeWeapon* launcher = probes[1];

    controller->pressed[1] = true;
    weaponry->control(&controls);
    weaponry->controlFrame(&controls);
    EXPECT_TRUE(weaponry->isLockRequested());
    EXPECT_TRUE(lock->isSearching());
    // Taken from the module itself, so that the wait is measured from the same start the module
    // uses.
    const uint32_t started = weaponry->getLockStartTime();

    advance(300);
    controller->clear();
    controller->released[1] = true;
    // Drops the entries left by the press, so the later comparison with "H" is exact.
    launcher->entries.clear();
    weaponry->control(&controls);
    EXPECT_EQ(weaponry->getPendingLockWeapon(), launcher);
    EXPECT_EQ(launcher->entries, ""); // waiting, not released yet
    // With the released flag gone, the release that comes later can only stem from the pending
    // weapon.
    controller->clear();
    // Checks at 300, 400 and so on up to 900 ms, each before its advance, which leaves the clock
    // at exactly 1000 ms.
    for (uint32_t elapsed = 300; elapsed < 1000; elapsed += 100)
    {
        weaponry->controlFrame(&controls);
        EXPECT_EQ(launcher->entries.find('H'), std::string::npos) << elapsed << " ms";
        advance(100);
    }
    ASSERT_EQ(clock->gameMs - started, 1000u);
    // The same call that held the weapon back at 900 ms releases it at 1000, so the limit itself
    // counts as reached; the pending weapon, the request and the search all end with it.
    weaponry->controlFrame(&controls);
    EXPECT_EQ(launcher->entries, "H");
    EXPECT_EQ(weaponry->getPendingLockWeapon(), nullptr);
    EXPECT_FALSE(weaponry->isLockRequested());
    EXPECT_FALSE(lock->isSearching());
}

TEST_F(ModuleWeaponryTest, TheAIWeaponryAnswersGroupQueriesAndStepsItsBehaviour)
{
    WeaponLayout gun;
    gun.priority = 2;
    // The half-second reload keeps the only weapon unready right after its shot, which isAnyReady
    // relies on below.
    gun.reload = 0.5f;
    Unit* unit = makeArmed({gun}, false);
    auto* weaponry = dynamic_cast<ModuleWeaponryWeaponsAI*>(unit->getWeaponry());
    ASSERT_NE(weaponry, nullptr);
    ASSERT_NE(weaponry->getBehaviour(), nullptr);
    EXPECT_EQ(weaponry->asAI(), weaponry);
    EXPECT_TRUE(weaponry->isGroupReady(2));
    // A group without weapons answers not ready.
    EXPECT_FALSE(weaponry->isGroupReady(0));
    EXPECT_EQ(weaponry->getFirstEngagedGroup(), -1);
    Weapon* weapon = firstWeapon(unit, 2);
    weaponry->pressGroup(2);
    EXPECT_FALSE(weaponry->isAnyReady()); // it fired
    // The clock is not advanced after the shot, so the time since firing stays near zero.
    EXPECT_LT(weaponry->getSecondsSinceAnyFire(), 0.01f);
    weaponry->releaseGroup(2);
    EXPECT_FALSE(weapon->isPulled());
    // Compared as a difference, so the test does not depend on how many steps were taken before;
    // one update must add exactly one.
    const int steps = weaponry->getBehaviour()->getStepCount();
    weaponry->update();
    EXPECT_EQ(weaponry->getBehaviour()->getStepCount(), steps + 1);
}
}

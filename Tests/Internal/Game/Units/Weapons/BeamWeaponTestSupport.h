#pragma once
// What the affector, chain and laser weapon tests share: the unit world with the affector and
// projectile managers, a ship of the player to carry the weapon under test, targets with a
// large life, and weapons built by the weapon factory from a "Weapon" element written here.
// The fake clock moves in logic steps of 10 ms, each one a render step too.

#include "Internal/Game/Units/UnitTestSupport.h"

#include "Game/Units/Weapons/Weapon.h"
#include "Game/Units/Weapons/WeaponFactory.h"
#include "Game/World/Fields/AffectorManager.h"
#include "Game/World/Projectiles/ProjectileManager.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"

#include <memory>
#include <sstream>
#include <vector>

namespace
{
struct BeamCannon
{
    int start = 0;
    int end = 0;
    Ogre::Vector3 position = Ogre::Vector3(0.0f, 0.0f, 2.0f);
    Ogre::Vector3 direction = Ogre::Vector3::UNIT_Z;
};

inline std::string beamVector(const std::string& name, const Ogre::Vector3& v)
{
    std::ostringstream out;
    out << name << "X=\"" << v.x << "\" " << name << "Y=\"" << v.y << "\" " << name << "Z=\"" << v.z << "\"";
    return out.str();
}

// A "Weapon" element of the type with the cannons, trigger bits and reload time; blocks holds
// the class's own data blocks.
inline std::string beamWeaponXml(int type, const std::vector<BeamCannon>& cannons, const std::string& blocks,
                                 int behaviour = 3, float reload = 0.0f, const std::string& mobiles = "")
{
    std::ostringstream out;
    out << "<Weapon WeaponType=\"" << type << "\">"
        << "<ObjectData ModelFileName=\"cannon0.mesh\" ScaleX=\"1\" ScaleY=\"1\" ScaleZ=\"1\" PositionX=\"0\" "
           "PositionY=\"0\" PositionZ=\"1\" OrientationW=\"1\" OrientationX=\"0\" OrientationY=\"0\" OrientationZ=\"0\" />"
        << "<AliveObjectData ObjectMaximumLife=\"40\" ObjectArmor=\"0\" />"
        << "<ComponentData HullIndexParent=\"0\" LocalDirectionX=\"0\" LocalDirectionY=\"0\" LocalDirectionZ=\"1\" />"
        << mobiles << "<WeaponData WeaponPriority=\"2\" WeaponBehaviour=\"" << behaviour << "\" ReloadTime=\"" << reload
        << "\" HasLock=\"0\" AffectorType=\"-1\" AffectorScaleFactor=\"1\" AffectorPowerFactor=\"1\" "
           "AffectorPositionX=\"0\" AffectorPositionY=\"0\" AffectorPositionZ=\"0\" />"
        << "<WeaponWithCannonsData MaximumTurretAngle=\"0\" AccelerationAngular=\"0\" MaximumSpeedAngular=\"0\" />"
        << "<Cannons Number=\"" << cannons.size() << "\" FiringTurnMaximum=\"0\">";
    for (const BeamCannon& cannon : cannons)
        out << "<WeaponCannon><WeaponCannonData FiringTurnStart=\"" << cannon.start << "\" FiringTurnEnd=\""
            << cannon.end << "\" Roll=\"0\" " << beamVector("FiringPosition", cannon.position) << " "
            << beamVector("FiringDirection", cannon.direction) << " /></WeaponCannon>";
    out << "</Cannons>" << blocks << "</Weapon>";
    return out.str();
}

// A unit file of one spheroid hull with the given life (and mass).
inline std::string beamUnitXml(float life, float mass = 1.0f)
{
    std::ostringstream out;
    out << "<?xml version=\"1.0\" ?><COMPOUND>"
        << "<GENERAL LinearVelocityLossPerSecond=\"0\" AngularVelocityLossPerSecond=\"0\" InitialScaleX=\"1\" "
           "InitialScaleY=\"1\" InitialScaleZ=\"1\" />"
        << "<HULL Number=\"1\"><Hull HullType=\"0\"><ObjectData ModelFileName=\"drone0.mesh\" ScaleX=\"1\" "
           "ScaleY=\"1\" ScaleZ=\"1\" PositionX=\"0\" PositionY=\"0\" PositionZ=\"0\" OrientationW=\"1\" "
           "OrientationX=\"0\" OrientationY=\"0\" OrientationZ=\"0\" />"
        << "<PhysicalObjectData CollisionModelFileName=\"SPHEROID\" ObjectMaterial=\"1\" ObjectMass=\"" << mass
        << "\" /><AliveObjectData ObjectMaximumLife=\"" << life << "\" ObjectArmor=\"0\" />"
        << "<ComponentData HullIndexParent=\"-1\" /></Hull></HULL></COMPOUND>";
    return out.str();
}

class BeamWeaponTest : public UnitWorldTest
{
protected:
    void SetUp() override
    {
        UnitWorldTest::SetUp();
        createShells<AffectorManager, ProjectileManager>();
        affectorManager = Singleton<AffectorManager>::instance;
        projectiles = Singleton<ProjectileManager>::instance;
        score->level = 0;
        clock->renderStepSeconds = 0.01f;
        clock->timeScale = 1.0f;
        const Ogre::Quaternion identity = Ogre::Quaternion::IDENTITY;
        const Ogre::Vector3 origin = Ogre::Vector3::ZERO;
        ship = std::make_unique<UnitHuman>(human, write("Carrier.xml", beamUnitXml(1000.0f)), &origin, &identity);
    }
    void TearDown() override
    {
        weapons.clear();
        targets.clear();
        ship.reset();
        projectiles->clear();
        affectorManager->clear();
        UnitWorldTest::TearDown();
    }

    // A weapon of the factory on the ship (or on owner); it lives until the test ends.
    template <typename T>
    T* makeWeapon(const std::string& xml, Element* owner = nullptr)
    {
        XmlDocument document;
        document.parse(xml.c_str());
        XmlElement* element = document.firstChildElement("Weapon");
        int type = -1;
        element->queryIntAttribute("WeaponType", &type);
        Weapon* weapon = WeaponFactory::createWeapon(type, element, owner ? owner : ship.get());
        weapons.emplace_back(weapon);
        return dynamic_cast<T*>(weapon);
    }
    // A target of the adversary (an AI unit) or a human unit at the point, with a large life.
    Unit* placeTarget(const Ogre::Vector3& position, bool humanTarget = false, float life = 1000.0f)
    {
        const Ogre::Quaternion identity = Ogre::Quaternion::IDENTITY;
        const std::string path = write("Target" + std::to_string(targets.size()) + ".xml", beamUnitXml(life));
        if (humanTarget)
            targets.push_back(std::make_unique<UnitHuman>(adversary, path, &position, &identity));
        else
            targets.push_back(std::make_unique<UnitAI>(adversary, path, &position, &identity, 17));
        return targets.back().get();
    }
    // Logic steps of 10 ms for the weapon (and the affectors), each followed by a rendered frame.
    void steps(Weapon& weapon, int count)
    {
        for (int index = 0; index < count; ++index)
        {
            advance(10);
            affectorManager->update();
            weapon.step();
            weapon.frameStep();
        }
    }
    static size_t freeChains(int set)
    {
        const std::vector<bool>& mask = Singleton<GraphicsManager>::instance->getChainFreeMask(set);
        return static_cast<size_t>(std::count(mask.begin(), mask.end(), true));
    }

    AffectorManager* affectorManager = nullptr;
    ProjectileManager* projectiles = nullptr;
    std::unique_ptr<UnitHuman> ship;
    std::vector<std::unique_ptr<Unit>> targets;
    std::vector<std::unique_ptr<Weapon>> weapons;
};
}

#pragma once
// An element that carries systems: the module containers of a unit file for movement (propellers
// or AI movement), reactors, healers and weaponry (human or AI). It reads them from its element
// file, steps them with the controller that drives it while its main hull lives, passes most
// element operations on to every system and writes the typed ones back. Base of projectiles,
// totems and units.

#include "Game/World/Elements/Element.h"

#include <memory>
#include <vector>

class ControllerList;
class Module;
class ModuleHealers;
class ModuleMovement;
class ModuleReactors;
class ModuleWeaponry;

class Compound : public Element
{
public:
    Compound(Player* owner, const std::string& path, const Ogre::Vector3* position,
             const Ogre::Quaternion* orientation);
    ~Compound() override;

    // Element operations the compound extends.
    void reset(Player* owner, const Ogre::Vector3* position, const Ogre::Quaternion* orientation) override;
    void saveData(XmlElement* root) override;
    void update() override;
    void updateVisuals() override;
    float applyHit(Element* source, float amount, btCollisionShape* part, const Ogre::ColourValue* hitColour,
                   int mode) override;
    void notifyStructure() override;
    void propagateHit(ContactElement* attacker, Component* source, Component* hull, float depth, int mode) override;
    void setTextColour(const Ogre::ColourValue& colour) override;
    void setStructureEnabled(bool enabled) override;
    void setColour(const Ogre::ColourValue& colour, bool apply) override;
    void setQueryFlags(uint32_t flags) override;
    void activateVitalLayer() override;
    void clearVitalLayer() override;
    void setMaterialParameters(const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
                               const std::vector<std::string>* names, bool resnapshot) override;
    void setMaterialColour(float factor, float red, float green, float blue, const std::vector<std::string>* names,
                           bool skipDiffuse, bool skipEmissive) override;
    void translate(const Ogre::Vector3& d) override;
    Ogre::Vector3 getCentrePosition(Ogre::Vector3& out) const override;
    Element* getWeaponryTarget() override;
    void destroy(bool withEffects) override;
    void applyAlpha(float a) override;
    // Every hull of the structure and every system's parts take the render layer (0 to 13).
    virtual void setRenderLayer(int layer);
    int getRenderLayer() const { return renderLayer; }
    void onAttached() override { resetWeaponry(); }

    // The compound's own operations. Those that reach a typed system without a fallback are
    // only called on compounds that have it; here they do nothing (and answer 0) without one.
    virtual void setReactors(ModuleReactors* system);
    virtual void setHealers(ModuleHealers* system);
    virtual void setWeaponry(ModuleWeaponry* system);
    virtual void setMovement(ModuleMovement* system);
    virtual ModuleWeaponry* getWeaponry() const { return weaponry; }
    virtual void unusedOperation0(int) {}
    virtual void unusedOperation1(int) {}
    virtual void unusedOperation2(int) {}
    virtual void unusedOperation3(int) {}
    virtual int getPrimaryWeaponCount();
    virtual void setWeaponCounts(int count);
    virtual float getReloadProgress0() { return reloadProgress(0); }
    virtual float getReloadProgress1() { return reloadProgress(1); }
    virtual float getReloadProgress2() { return reloadProgress(2); }
    virtual float getReloadProgress3() { return reloadProgress(3); }
    virtual float getWeaponGauge0() { return weaponGauge(0); }
    virtual float getWeaponGauge1() { return weaponGauge(1); }
    virtual float getWeaponGauge2() { return weaponGauge(2); }
    virtual float getWeaponGauge3() { return weaponGauge(3); }
    virtual float findWeaponAnswer(int a);
    virtual unsigned getLargestWeaponAnswer();
    // The controller's value of block action k.
    virtual float controllerQuery(int k);
    virtual bool hasActiveWeapon();
    virtual void resetWeaponry();
    virtual float getSecondsSinceLastShot();
    virtual float secondsSinceMovementStamp();
    virtual float movementValue();
    virtual void setMovementValues(float a, float b);
    virtual ControllerList* getController() const { return controller; }
    // The list the compound reads its controls from (not owned; players pass their assigned or
    // idle list).
    virtual void setController(ControllerList* list) { controller = list; }
    virtual Element* movementQuery();
    virtual void setMovementTarget(Element* target, float a, float b);
    virtual bool movementFlag();
    virtual Element* movementObject();
    virtual void setWeaponryTarget(Element* target);
    // Where the AI movement is headed (the behaviour's target position), else the position.
    Ogre::Vector3 getMovementTargetPosition() const
    {
        Ogre::Vector3 out;
        return getCentrePosition(out);
    }
    // Whether the AI movement's current order is done (false without a behaviour).
    bool isMovementTargetDone() { return movementFlag(); }
    // While a mission is running, the goal manager's target; otherwise 1000 units ahead.
    virtual Ogre::Vector3 getGuidancePoint(Ogre::Vector3& out);
    virtual void setReactorsStopped(bool stopped);
    virtual void setReactorsExtraSpeed(float speed);

    // Reads the system sections of root in their fixed order.
    void loadSystems(XmlElement* root);
    const std::vector<std::unique_ptr<Module>>& getSystems() const { return systems; }
    ModuleMovement* getMovement() const { return movement; }
    ModuleReactors* getReactors() const { return reactors; }
    ModuleHealers* getHealers() const { return healers; }

protected:
    // Makes the system the typed one and appends it to the owned systems.
    template <typename System>
    void adopt(System*& field, System* system);
    float reloadProgress(int group);
    float weaponGauge(int group);
    // Applies a function to every system in creation order.
    template <typename Function>
    void forEachSystem(Function function)
    {
        for (const auto& system : systems)
            function(system.get());
    }

    ModuleReactors* reactors = nullptr;
    ModuleHealers* healers = nullptr;
    ModuleWeaponry* weaponry = nullptr;
    ModuleMovement* movement = nullptr;
    ControllerList* controller = nullptr;
    std::vector<std::unique_ptr<Module>> systems;
    int renderLayer = 3;
};

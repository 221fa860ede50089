#pragma once
// The propellers of a unit file's "MOVEMENTPROPELLERS" section and the two tables of the file
// root that drive them: "INPUTS" says how strongly each movement input drives each propeller,
// "INPUTMAXIMUMS" caps each contribution. Each logic step every running propeller pushes the
// ship along its own axis. The container also runs the boost: a timed rise of the propellers'
// cap and power, started by the boost action, with a reload time and a charge for the HUD, and
// its charge-up form while the human ship carries gas bottles.

#include "Game/Units/Modules/ModuleMovement.h"

#include <memory>

class AIModuleMovement;
class Propeller;

class ModuleMovementPropellers : public ModuleMovement
{
public:
    // Controller action of the boost; movement input i reads action firstInputAction - 1 + i.
    static constexpr int boostAction = 12;
    static constexpr int firstInputAction = 14;
    // Columns of the input tables: one per movement action, far fewer than this in any profile.
    static constexpr int maximumInputs = 64;

    ModuleMovementPropellers(Compound* owner, XmlElement* root);
    ~ModuleMovementPropellers() override;

    void reset() override;
    void save(XmlElement* root) override;
    void control(ControllerList* controller) override;
    void update() override;
    void updateFrame() override;
    void destroy(bool withEffects) override;
    void notifyStructure() override;
    void applyAlpha(float alpha) override;
    void setRenderLayer(int layer) override;
    void setColour(const Ogre::ColourValue& colour) override;
    void setMaterialParameters(const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
                               const std::vector<std::string>* names, bool resnapshot) override;
    void setMaterialColour(float factor, float red, float green, float blue, const std::vector<std::string>* names,
                           bool skipDiffuse, bool skipEmissive) override;
    void translate(const Ogre::Vector3& d) override;
    void setCommand(float amount, float seconds) override;
    float getCommandValue() const override { return boostCharge; }
    MovementBehaviour* getBehaviour() const override;
    // Gives the container an AI movement behaviour (owned from here on; the one it replaces is
    // deleted): while the computer-controlled flag is set, it drives the ship instead of the
    // propellers.
    void setBehaviour(std::unique_ptr<AIModuleMovement> value);

    // The reload time for the owner: a tenth at player level 100, all of it at level 1.
    virtual float getBoostReloadTime() const;

    const std::vector<std::unique_ptr<Propeller>>& getPropellers() const { return propellers; }
    const std::vector<float>& getInputs() const { return inputs; }
    const std::vector<std::vector<float>>& getInputTable() const { return inputTable; }
    const std::vector<std::vector<float>>& getMaximaTable() const { return maximaTable; }
    const std::vector<std::vector<float>>& getCurrentTable() const { return currentTable; }
    float getBoostLevel() const { return boostLevel; }
    float getBoostTime() const { return boostTime; }
    uint32_t getBoostStart() const { return boostStart; }
    float getModuleBoost() const { return moduleBoost; }
    float getModuleBoostTime() const { return moduleBoostTime; }
    // The value a propeller runs at for a row sum s: 0 below 0, at most its boost cap.
    static float rowValue(float sum, float boostMultiplier, float boostLevel);

private:
    // Reads a table of the root; answers its column count n (0 when it is ignored).
    int readTable(XmlElement* root, const char* tag, std::vector<std::vector<float>>& table);
    void writeTable(XmlElement* root, const char* tag, const std::vector<std::vector<float>>& table) const;
    void boostCue();
    void startBoost(float amount, float seconds);
    bool anyPropellerRunning() const;

    bool boostArmed = false;
    float moduleBoost = 0.0f;
    float moduleBoostTime = 0.0f;
    float moduleBoostReloadTime = 0.0f;
    float boostCharge = 1.0f;
    float boostAmount = 0.0f;
    float boostLevel = 0.0f;
    float boostTime = 0.0f;
    uint32_t boostStart = 0;
    int inputCount = 0;
    std::vector<std::unique_ptr<Propeller>> propellers;
    std::unique_ptr<AIModuleMovement> behaviour;
    std::vector<float> inputs;
    std::vector<std::vector<float>> inputTable;
    std::vector<std::vector<float>> maximaTable;
    std::vector<std::vector<float>> currentTable;
};

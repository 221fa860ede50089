#pragma once
// A hull that carries a vital core: a model inside the hull that beats like a heart while the
// core is exposed, marks the hull as a lock-on target (query flags 4) and belongs to a numbered
// vital layer of the structure.

#include "GameEngine/Physics/Hull.h"

#include <string>

class VitalHull : public Hull
{
public:
    static constexpr float coreScale = 0.45f;
    static constexpr std::uint32_t exposedCoreFlags = 4;
    static constexpr std::uint32_t aliveFlags = 2;

    VitalHull(XmlElement* element, ComponentOwner* owner);
    ~VitalHull() override;

    void reset() override;
    // "HullVitalData": "VitalCoreModelFileName", "VitalHullLayer".
    virtual void loadHullVitalData(XmlElement* element);
    void saveHullType(XmlElement* element) override { saveHullVitalData(element); }
    virtual void saveHullVitalData(XmlElement* element);
    // Nothing for a dead hull that is no longer visible.
    void setAlpha(float a) override;
    void setColours(const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
                    const std::vector<std::string>* names, bool makeDefault) override;
    void blendColours(float t, float red, float green, float blue, const std::vector<std::string>* names,
                      bool skipDiffuse, bool skipEmissive) override;
    // Life 0 takes the lock-on mark away at once.
    void setLife(float value) override;
    VitalHull* asVitalHull() override { return this; }

    // One render step of the heartbeat; the core fades out while not exposed or dead.
    virtual void updateCore();
    virtual int getVitalLayer() const { return vitalLayer; }
    virtual bool isCoreActive() const { return coreActive; }
    virtual void activateCore();
    virtual void deactivateCore();

    ModelObject* getCore() const { return core; }
    float getCorePulse() const { return corePulse; }
    const std::string& getCoreModelFileName() const { return coreModelFileName; }

private:
    void createCore();
    void resetCore();

    bool coreActive = false;
    ModelObject* core = nullptr; // owned
    int vitalLayer = 0;
    float corePulse = 0.0f;
    std::string coreModelFileName;
};

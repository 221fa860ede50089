#pragma once
// The affector kinds that give an affector a look of its own: extra model objects at its centre,
// hung from its main hull, that are scaled, turned and faded every rendered frame while the
// affector grows and dies. The radial ray also pulls instead of pushing, slows units down and
// drains life.

#include "Game/World/Fields/Affector.h"

#include <string>
#include <vector>

class ModelObject;

// What every kind shares: the models with their logic-side scale and own alpha (shown multiplied
// by the element's alpha), and the operations that reach the models too.
class AffectorWithModels : public Affector
{
public:
    explicit AffectorWithModels(const AffectorSetup& setup);
    ~AffectorWithModels() override;

    void saveData(XmlElement* root) override;
    void setQueryFlags(uint32_t flags) override;
    void setMaterialParameters(const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
                               const std::vector<std::string>* names, bool resnapshot) override;
    void setMaterialColour(float factor, float red, float green, float blue, const std::vector<std::string>* names,
                           bool skipDiffuse, bool skipEmissive) override;
    void applyAlpha(float a) override;
    void restart(const AffectorSetup& setup) override;
    void updateVisuals() override;

    const std::vector<ModelObject*>& getModels() const { return models; }
    float getModelScale(size_t index) const { return modelScales.at(index); }
    float getModelAlpha(size_t index) const { return modelAlphas.at(index); }

protected:
    // Builds count models of the mesh on the main hull (at its origin, unit scale).
    void addModels(const std::string& meshName, int count);
    // The kind's reset after construction and every restart, and its animation per render step.
    virtual void resetModels() = 0;
    virtual void animateModels(float step, float f) = 0;
    // Runs step(i) on every model of a ring kind that is not spent: a model whose life is over
    // (f >= 1) and whose alpha is already 0 is left alone.
    template <typename Step>
    void forLiveModels(float f, Step step)
    {
        for (size_t i = 0; i < models.size(); ++i)
            if (f < 1.0f || modelAlphas[i] > 0.0f)
                step(i);
    }
    // A model's own alpha and uniform scale.
    void setModelAlpha(size_t index, float a);
    void setModelScale(size_t index, float s);
    // Called by each kind's constructor once its models are built.
    void finishConstruction() { resetModels(); }

    std::vector<ModelObject*> models; // owned
    std::vector<float> modelScales;
    std::vector<float> modelAlphas;
    // The spark also takes the diffuse colour as ambient colour.
    bool ambientFromDiffuse = false;
};

class AffectorSpark : public AffectorWithModels
{
public:
    explicit AffectorSpark(const AffectorSetup& setup);

protected:
    void resetModels() override;
    void animateModels(float step, float f) override;
};

class AffectorItemRing : public AffectorWithModels
{
public:
    explicit AffectorItemRing(const AffectorSetup& setup);

protected:
    void resetModels() override;
    void animateModels(float step, float f) override;
};

class AffectorDustRing : public AffectorWithModels
{
public:
    explicit AffectorDustRing(const AffectorSetup& setup);

protected:
    void resetModels() override;
    void animateModels(float step, float f) override;
};

class AffectorShotgunRing : public AffectorWithModels
{
public:
    explicit AffectorShotgunRing(const AffectorSetup& setup);

protected:
    void resetModels() override;
    void animateModels(float step, float f) override;
};

class AffectorSphericalSpark : public AffectorWithModels
{
public:
    // An empty mesh name gives "sphericalspark.mesh". No models when the main hull has marker sets.
    AffectorSphericalSpark(const AffectorSetup& setup, const std::string& meshName);

    virtual void setBurst(bool on) { burst = on; }
    bool isBurst() const { return burst; }

protected:
    void resetModels() override;
    void animateModels(float step, float f) override;

    bool burst = false;
};

class AffectorRadialRay : public AffectorWithModels
{
public:
    static constexpr int rayCount = 20;
    static constexpr int particleCount = 6;

    explicit AffectorRadialRay(const AffectorSetup& setup);

    int getCollisionGroup() const override { return 6; }
    bool showsAlpha() const override { return false; }
    void restart(const AffectorSetup& setup) override;
    // Pulls towards the centre, damps units, drains swallowable elements down to 60 % life.
    void push(Component* hull, const Ogre::Vector3& point, float factor) override;

protected:
    void resetModels() override;
    void animateModels(float step, float f) override;
};

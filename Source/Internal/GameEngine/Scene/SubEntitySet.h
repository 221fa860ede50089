#pragma once
// The per-entity material set of a model object: every sub-entity gets a clone of its material
// under a new unique name, so that colour and alpha changes of one object never show on another
// object that uses the same material. Keeps the saved (default) colours of every pass.

#include <OgreColourValue.h>
#include <OgreMaterial.h>

#include <string>
#include <vector>

namespace Ogre
{
class Entity;
}

class SubEntitySet
{
public:
    struct PassColours
    {
        Ogre::ColourValue diffuse;
        Ogre::ColourValue emissive;
        Ogre::ColourValue ambient;
    };
    // A pass's blending and depth writing as its material defines them.
    struct PassBlending
    {
        Ogre::SceneBlendFactor source = Ogre::SBF_ONE;
        Ogre::SceneBlendFactor destination = Ogre::SBF_ZERO;
        Ogre::SceneBlendFactor sourceAlpha = Ogre::SBF_ONE;
        Ogre::SceneBlendFactor destinationAlpha = Ogre::SBF_ZERO;
        bool depthWrite = true;
        bool opaque() const { return source == Ogre::SBF_ONE && destination == Ogre::SBF_ZERO; }
    };

    explicit SubEntitySet(Ogre::Entity* entity);
    ~SubEntitySet();
    SubEntitySet(const SubEntitySet&) = delete;
    SubEntitySet& operator=(const SubEntitySet&) = delete;

    // Rebuilds the saved colours from the selected materials; the diffuse alpha of a record is
    // kept from the previous record at the same position.
    void saveColours();
    // Every pass's diffuse alpha = saved alpha x factor. Below 1 the opaque passes blend by source
    // alpha and write depth when keepDepth is set or the entity's render-queue group is above 80;
    // passes with a blending of their own (additive glows, alpha-blended pictures) keep it. At
    // exactly 1 every pass gets back the blending and depth writing of its material.
    void setAlphaFactor(float factor, bool keepDepth);
    float getAlphaFactor() const { return alphaFactor; }
    void applyMaterialToAll();
    // A colour equal to the all-zero colour is left unchanged; each colour's alpha is kept.
    void applyMaterial(const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
                       const Ogre::ColourValue& ambient, const std::vector<std::string>* names, bool makeDefault);
    void applyMaterialColour(float t, float red, float green, float blue, const std::vector<std::string>* names,
                             bool skipDiffuse, bool skipEmissive);
    void applyMaterialFlag(bool on, const std::vector<std::string>* names);
    void setDepthCheck(bool on);

    const std::vector<Ogre::MaterialPtr>& getClonedMaterials() const { return clonedMaterials; }
    const std::vector<PassColours>& getSavedColours() const { return savedColours; }

    // The number appended to the next cloned material name; it only grows.
    static unsigned int cloneCounter;

private:
    const std::vector<Ogre::MaterialPtr>& selected() const { return useClones ? clonedMaterials : sharedMaterials; }
    static bool matches(const Ogre::MaterialPtr& material, const std::vector<std::string>* names);
    // Calls visit(pass, record index) for every pass of every matching material, in order.
    template <typename Visit>
    void forEachPass(const std::vector<std::string>* names, Visit visit) const;

    bool useClones = true;
    Ogre::Entity* entity = nullptr;
    float alphaFactor = 1.0f;
    std::vector<PassColours> savedColours;
    std::vector<PassBlending> materialBlending; // per pass, in the order of savedColours
    std::vector<Ogre::MaterialPtr> sharedMaterials;
    std::vector<Ogre::MaterialPtr> clonedMaterials;
};

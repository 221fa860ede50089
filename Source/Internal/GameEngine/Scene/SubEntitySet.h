#pragma once
// The per-entity material set of a model object: every sub-entity gets a clone of its material
// under a new unique name, so that colour and alpha changes of one object never show on another
// object that uses the same material. Records the colours of every pass, which colour blends and
// restores start from, and applies the object's alpha, colours, lighting and depth checking.

#include <OgreColourValue.h>
#include <OgreMaterial.h>

#include <string>
#include <vector>

namespace Ogre
{
class Entity;
class SubEntity;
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

    // Operations that take material-name fragments act on the materials whose names begin with
    // one of them; a null or empty list selects every material. The others walk every pass.

    // Re-records every pass's diffuse, emissive and ambient colours; a record's diffuse alpha
    // (the base alpha that alpha changes multiply) is kept from the previous record.
    void snapshotColours();
    // Every pass's diffuse alpha becomes x = its recorded alpha x a. Below 1 the pass blends by
    // source alpha and writes depth only in render-queue groups above 80; at exactly 1 it is
    // opaque and writes depth; above 1 its blending stays as it is. Passes whose material blends
    // on its own (additive glows, alpha-blended pictures) keep that blending, and passes that
    // write no colour keep their blending and depth writing. A sub-entity whose
    // every pass then fails its alpha test for every fragment is left out of drawing, as is one
    // whose passes write neither colour nor depth (a model object applies alpha 0 when it builds
    // its entity, so such a sub-entity is never drawn).
    void applyAlpha(float a);
    // The same, with depth writing on in the transparent and the opaque case whatever the queue.
    void applyAlphaDepthWrite(float a);
    float getAppliedAlpha() const { return appliedAlpha; }
    // Every pass gets its recorded colours back; the diffuse alpha stays, so a fade survives.
    void restoreColours();
    // A colour equal to (0, 0, 0, 0) is left unchanged; each pass keeps its own alphas. With
    // resnapshot the result becomes the recorded colours.
    void applyMaterial(const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
                       const Ogre::ColourValue& ambient, const std::vector<std::string>* names, bool resnapshot);
    // Diffuse and emissive move from the recorded colours toward (red, green, blue) by factor:
    // 0 shows the recorded look, 1 the target; repeated calls do not accumulate.
    void applyMaterialColour(float factor, float red, float green, float blue, const std::vector<std::string>* names,
                             bool skipDiffuse, bool skipEmissive);
    void applyMaterialFlag(bool enabled, const std::vector<std::string>* names);
    void setDepthCheck(bool enabled);

    const std::vector<Ogre::MaterialPtr>& getClonedMaterials() const { return clonedMaterials; }

    // Clones of the named material are drawn, while the set is opaque (alpha 1) and shows its
    // recorded colours, through one material shared by every set in the same state: hundreds of
    // objects of that material then cost one pass change instead of one each. The clones still
    // take every change; while a set differs from its shared state (fading, flashing) its
    // sub-entities draw its own clones again.
    static void shareWhenOpaque(const std::string& materialName);
    // The material a sub-entity of the set draws with at present: its clone or a shared one.
    Ogre::MaterialPtr getDrawnMaterial(size_t cloneIndex) const;
    const std::vector<PassColours>& getColourRecords() const { return colourRecords; }

    // The number appended to the next cloned material name; it only grows.
    static unsigned int cloneCounter;

    // How many passes of removed materials may wait for the next frame. OGRE does not delete the
    // passes of a removed material: it keeps them until a frame clears the render queues, and
    // while nothing draws (the world built and cleared between frames, a headless run) they pile up.
    static constexpr size_t passesAwaitingFrame = 256;
    // Frees the passes of removed materials at once, as the start of a frame does: every render
    // queue of every scene manager forgets them first. Only while the render thread is idle.
    static void releaseRemovedPasses();

private:
    const std::vector<Ogre::MaterialPtr>& selected() const { return useClones ? clonedMaterials : sharedMaterials; }
    static bool matches(const Ogre::MaterialPtr& material, const std::vector<std::string>* names);
    void applyAlphaRule(float a, bool alwaysWriteDepth);
    // Hides the sub-entities whose passes can draw no fragment at their diffuse alpha (their
    // alpha test rejects it) or write neither colour nor depth, shows the others.
    void hideRejectedSubEntities();
    // Calls visit(pass, record index) for every pass of every matching material, in order.
    template <typename Visit>
    void forEachPass(const std::vector<std::string>* names, Visit visit) const;

    // Points each sub-entity at its clone, or at the shared material of the clone's state when
    // the clone may be shared and is opaque and uncoloured.
    void chooseDrawnMaterials();

    bool useClones = true;
    bool mayShare = false; // a clone's material is one named to shareWhenOpaque
    std::vector<Ogre::SubEntity*> cloneUsers; // the sub-entity of each clone
    std::vector<std::string> originalNames;   // the material each clone was made from
    Ogre::Entity* entity = nullptr;
    float appliedAlpha = 1.0f;
    std::vector<PassColours> colourRecords; // per pass over every material, in walk order
    std::vector<PassBlending> materialBlending; // per pass, in the order of colourRecords
    std::vector<Ogre::MaterialPtr> sharedMaterials;
    std::vector<Ogre::MaterialPtr> clonedMaterials;
};

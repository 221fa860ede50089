#include "GameEngine/Scene/SubEntitySet.h"

#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/Subsystems/MaterialColourManager.h"

#include <OgreEntity.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreRenderQueue.h>
#include <OgreRenderQueueSortingGrouping.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>

#include <map>
#include <set>
#include <sstream>

unsigned int SubEntitySet::cloneCounter = 0;

namespace
{
// The materials whose opaque clones are shared, and the shared materials by state. Names, not
// pointers: a shared material that was removed (every material goes at shutdown) is made again.
std::set<std::string>& sharedMaterialNames()
{
    static std::set<std::string> names;
    return names;
}

std::map<std::string, std::string>& sharedMaterialsByState()
{
    static std::map<std::string, std::string> materials;
    return materials;
}

// What a pass draws with, as text: two passes with the same text draw alike.
void describePass(std::ostringstream& out, const Ogre::Pass* pass)
{
    const auto colour = [&](const Ogre::ColourValue& c) { out << c.r << ',' << c.g << ',' << c.b << ',' << c.a << ';'; };
    colour(pass->getDiffuse());
    colour(pass->getAmbient());
    colour(pass->getSpecular());
    colour(pass->getSelfIllumination());
    out << pass->getShininess() << ';' << pass->getSourceBlendFactor() << ',' << pass->getDestBlendFactor() << ','
        << pass->getSourceBlendFactorAlpha() << ',' << pass->getDestBlendFactorAlpha() << ';'
        << pass->getDepthCheckEnabled() << pass->getDepthWriteEnabled() << pass->getLightingEnabled() << '|';
}
}

void SubEntitySet::shareWhenOpaque(const std::string& materialName)
{
    sharedMaterialNames().insert(materialName);
}

SubEntitySet::SubEntitySet(Ogre::Entity* entity) : entity(entity)
{
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    // The unit and gate managers switch recording on around building one object, to find its
    // clones by name afterwards.
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    MaterialColourManager* colours = graphics ? graphics->materialColourManager : nullptr;
    for (size_t index = 0; index < entity->getNumSubEntities(); ++index)
    {
        Ogre::SubEntity* subEntity = entity->getSubEntity(index);
        const Ogre::MaterialPtr& material = subEntity->getMaterial();
        if (!material)
            continue;
        const std::string base = material->getName() + "_";
        std::string candidate;
        do
        {
            candidate = base + std::to_string(cloneCounter);
            ++cloneCounter;
        } while (materials.getByName(candidate, material->getGroup()));
        Ogre::MaterialPtr clone = material->clone(candidate);
        clonedMaterials.push_back(clone);
        cloneUsers.push_back(subEntity);
        originalNames.push_back(material->getName());
        mayShare = mayShare || sharedMaterialNames().count(material->getName()) > 0;
        subEntity->setMaterial(clone);
        if (colours && colours->recording)
            colours->recordedNames.push_back(candidate);
    }
    useClones = true;
    appliedAlpha = 1.0f;
    forEachPass(nullptr, [&](Ogre::Pass* pass, size_t) {
        materialBlending.push_back({pass->getSourceBlendFactor(), pass->getDestBlendFactor(),
                                    pass->getSourceBlendFactorAlpha(), pass->getDestBlendFactorAlpha(),
                                    pass->getDepthWriteEnabled()});
    });
    snapshotColours();
}

SubEntitySet::~SubEntitySet()
{
    if (Ogre::MaterialManager* materials = Ogre::MaterialManager::getSingletonPtr())
        for (Ogre::MaterialPtr& clone : clonedMaterials)
            materials->remove(clone);
    clonedMaterials.clear();
    sharedMaterials.clear();
    // The clones' passes are OGRE's to delete once a frame starts; without frames they would
    // stay forever. While the render thread draws, its next frame frees them.
    const GameClock* clock = Singleton<GameClock>::instance;
    if ((!clock || clock->renderIdle) && Ogre::Pass::getPassGraveyard().size() >= passesAwaitingFrame)
        releaseRemovedPasses();
}

void SubEntitySet::releaseRemovedPasses()
{
    Ogre::Root* root = Ogre::Root::getSingletonPtr();
    if (!root)
        return;
    // A render queue keys its entries by pass: each queue drops the removed (and the changed)
    // passes before they are deleted (and rehashed), or it would keep pointers to freed passes.
    for (const auto& named : root->getSceneManagers())
        for (const auto& group : named.second->getRenderQueue()->_getQueueGroups())
            if (group)
                group->clear(false);
    Ogre::Pass::processPendingPassUpdates();
}

bool SubEntitySet::matches(const Ogre::MaterialPtr& material, const std::vector<std::string>* names)
{
    if (!names || names->empty())
        return true;
    // A fragment names the start of a material name (the clones add "_<number>" at the end).
    const std::string& name = material->getName();
    for (const std::string& fragment : *names)
        if (name.compare(0, fragment.size(), fragment) == 0)
            return true;
    return false;
}

template <typename Visit>
void SubEntitySet::forEachPass(const std::vector<std::string>* names, Visit visit) const
{
    size_t record = 0;
    for (const Ogre::MaterialPtr& material : selected())
    {
        const bool match = matches(material, names);
        for (Ogre::Technique* technique : material->getTechniques())
            for (Ogre::Pass* pass : technique->getPasses())
            {
                if (match)
                    visit(pass, record);
                ++record;
            }
    }
}

void SubEntitySet::snapshotColours()
{
    std::vector<PassColours> previous;
    previous.swap(colourRecords);
    forEachPass(nullptr, [&](Ogre::Pass* pass, size_t record) {
        PassColours colours{pass->getDiffuse(), pass->getSelfIllumination(), pass->getAmbient()};
        if (record < previous.size())
            colours.diffuse.a = previous[record].diffuse.a;
        colourRecords.push_back(colours);
    });
}

void SubEntitySet::applyAlpha(float a)
{
    applyAlphaRule(a, false);
}

void SubEntitySet::applyAlphaDepthWrite(float a)
{
    applyAlphaRule(a, true);
}

void SubEntitySet::applyAlphaRule(float a, bool alwaysWriteDepth)
{
    const bool transparentDepthWrite = alwaysWriteDepth || (entity && entity->getRenderQueueGroup() > 80);
    forEachPass(nullptr, [&](Ogre::Pass* pass, size_t record) {
        const float recorded = record < colourRecords.size() ? colourRecords[record].diffuse.a : 1.0f;
        const float x = recorded * a;
        const PassBlending own = record < materialBlending.size() ? materialBlending[record] : PassBlending();
        if (x > 1.0f || !pass->getColourWriteEnabled())
        {
            // Blending and depth writing stay as they are; a pass that writes no colour (a
            // stand-in, a depth-only pass) keeps its own depth writing whatever the fade.
        }
        else if (!own.opaque())
        {
            // Forcing alpha blending (or opacity) on an additive glow would turn it into a flat
            // shell that hides what it surrounds: such passes keep their own blending.
            pass->setSeparateSceneBlending(own.source, own.destination, own.sourceAlpha, own.destinationAlpha);
            pass->setDepthWriteEnabled(own.depthWrite && (x == 1.0f || transparentDepthWrite));
        }
        else if (x < 1.0f)
        {
            pass->setSceneBlending(Ogre::SBF_SOURCE_ALPHA, Ogre::SBF_ONE_MINUS_SOURCE_ALPHA);
            pass->setDepthWriteEnabled(transparentDepthWrite);
        }
        else
        {
            pass->setSceneBlending(Ogre::SBF_ONE, Ogre::SBF_ZERO);
            pass->setDepthWriteEnabled(true);
        }
        Ogre::ColourValue diffuse = pass->getDiffuse();
        diffuse.a = x;
        pass->setDiffuse(diffuse);
    });
    appliedAlpha = a;
    chooseDrawnMaterials();
    hideRejectedSubEntities();
}

Ogre::MaterialPtr SubEntitySet::getDrawnMaterial(size_t cloneIndex) const
{
    return cloneIndex < cloneUsers.size() ? cloneUsers[cloneIndex]->getMaterial() : Ogre::MaterialPtr();
}

void SubEntitySet::chooseDrawnMaterials()
{
    if (!mayShare || !useClones)
        return;
    size_t record = 0;
    for (size_t index = 0; index < clonedMaterials.size(); ++index)
    {
        const Ogre::MaterialPtr& clone = clonedMaterials[index];
        bool plain = appliedAlpha == 1.0f && sharedMaterialNames().count(originalNames[index]) > 0;
        for (const Ogre::Technique* technique : clone->getTechniques())
            for (const Ogre::Pass* pass : technique->getPasses())
            {
                if (record < colourRecords.size())
                {
                    const PassColours& recorded = colourRecords[record];
                    plain = plain && pass->getDiffuse() == recorded.diffuse &&
                            pass->getSelfIllumination() == recorded.emissive && pass->getAmbient() == recorded.ambient;
                }
                else
                    plain = false;
                ++record;
            }
        Ogre::MaterialPtr drawn = clone;
        if (plain)
        {
            // Only a clone that may be shared is described: a fading one changes every step.
            std::ostringstream state;
            state << originalNames[index] << '|';
            for (const Ogre::Technique* technique : clone->getTechniques())
                for (const Ogre::Pass* pass : technique->getPasses())
                    describePass(state, pass);
            Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
            std::string& sharedName = sharedMaterialsByState()[state.str()];
            if (!sharedName.empty())
                drawn = materials.getByName(sharedName, clone->getGroup());
            if (!drawn || drawn == clone)
            {
                sharedName = originalNames[index] + "_shared_" + std::to_string(cloneCounter++);
                drawn = clone->clone(sharedName);
            }
        }
        if (cloneUsers[index]->getMaterial() != drawn)
            cloneUsers[index]->setMaterial(drawn);
    }
}

namespace
{
// True for a pass that writes neither colour nor depth (a stand-in that only gives an object its
// place): drawing it changes no pixel, yet costs a draw.
bool writesNothing(const Ogre::Pass* pass)
{
    return !pass->getColourWriteEnabled() && !pass->getDepthWriteEnabled();
}

// True when no fragment of the pass can pass its alpha test: lit without vertex colours, its
// fragments' alpha is the diffuse alpha times the textures' alphas (each at most 1), and the
// test wants more than that. Such a pass still costs a shader run for every pixel it covers
// (a sky shell covers the whole screen) and draws nothing, not even depth.
bool rejectsEveryFragment(const Ogre::Pass* pass)
{
    const Ogre::CompareFunction test = pass->getAlphaRejectFunction();
    if (test != Ogre::CMPF_ALWAYS_FAIL && test != Ogre::CMPF_GREATER && test != Ogre::CMPF_GREATER_EQUAL)
        return false;
    if (!pass->getLightingEnabled() || (pass->getVertexColourTracking() & Ogre::TVC_DIFFUSE) ||
        pass->hasVertexProgram() || pass->hasFragmentProgram())
        return false;
    for (const Ogre::TextureUnitState* unit : pass->getTextureUnitStates())
    {
        const Ogre::LayerBlendModeEx& mode = unit->getAlphaBlendMode();
        const bool texture1 = mode.source1 == Ogre::LBS_TEXTURE, current1 = mode.source1 == Ogre::LBS_CURRENT;
        const bool texture2 = mode.source2 == Ogre::LBS_TEXTURE, current2 = mode.source2 == Ogre::LBS_CURRENT;
        const bool scaled = mode.operation == Ogre::LBX_MODULATE && ((texture1 && current2) || (current1 && texture2));
        const bool kept =
            (mode.operation == Ogre::LBX_SOURCE1 && current1) || (mode.operation == Ogre::LBX_SOURCE2 && current2);
        if (!scaled && !kept)
            return false;
    }
    // One step of margin for the rounding of interpolated colours.
    const float alpha = pass->getDiffuse().a * 255.0f + 1.0f;
    const float value = static_cast<float>(pass->getAlphaRejectValue());
    if (test == Ogre::CMPF_GREATER)
        return alpha <= value;
    if (test == Ogre::CMPF_GREATER_EQUAL)
        return alpha < value;
    return true; // never passes
}
}

void SubEntitySet::hideRejectedSubEntities()
{
    if (!entity)
        return;
    for (size_t index = 0; index < entity->getNumSubEntities(); ++index)
    {
        Ogre::SubEntity* subEntity = entity->getSubEntity(index);
        const Ogre::MaterialPtr& material = subEntity->getMaterial();
        if (!material)
            continue;
        bool drawsNothing = material->getNumTechniques() > 0;
        for (const Ogre::Technique* technique : material->getTechniques())
            for (const Ogre::Pass* pass : technique->getPasses())
                drawsNothing = drawsNothing && (writesNothing(pass) || rejectsEveryFragment(pass));
        subEntity->setVisible(!drawsNothing);
    }
}

void SubEntitySet::restoreColours()
{
    forEachPass(nullptr, [&](Ogre::Pass* pass, size_t record) {
        if (record >= colourRecords.size())
            return;
        const PassColours& recorded = colourRecords[record];
        pass->setDiffuse(Ogre::ColourValue(recorded.diffuse.r, recorded.diffuse.g, recorded.diffuse.b,
                                           pass->getDiffuse().a));
        pass->setSelfIllumination(recorded.emissive);
        pass->setAmbient(recorded.ambient);
    });
    chooseDrawnMaterials();
}

namespace
{
// The colour's red, green and blue with the alpha of current; current itself for the zero colour.
Ogre::ColourValue keepAlpha(const Ogre::ColourValue& colour, const Ogre::ColourValue& current)
{
    if (colour == Ogre::ColourValue::ZERO)
        return current;
    return Ogre::ColourValue(colour.r, colour.g, colour.b, current.a);
}
}

void SubEntitySet::applyMaterial(const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
                                 const Ogre::ColourValue& ambient, const std::vector<std::string>* names,
                                 bool resnapshot)
{
    forEachPass(names, [&](Ogre::Pass* pass, size_t) {
        pass->setDiffuse(keepAlpha(diffuse, pass->getDiffuse()));
        pass->setSelfIllumination(keepAlpha(emissive, pass->getSelfIllumination()));
        pass->setAmbient(keepAlpha(ambient, pass->getAmbient()));
    });
    if (resnapshot)
        snapshotColours();
    chooseDrawnMaterials();
}

void SubEntitySet::applyMaterialColour(float factor, float red, float green, float blue,
                                       const std::vector<std::string>* names, bool skipDiffuse, bool skipEmissive)
{
    forEachPass(names, [&](Ogre::Pass* pass, size_t record) {
        if (record >= colourRecords.size())
            return;
        const auto blend = [&](const Ogre::ColourValue& recorded, const Ogre::ColourValue& current) {
            return Ogre::ColourValue(recorded.r + (red - recorded.r) * factor, recorded.g + (green - recorded.g) * factor,
                                     recorded.b + (blue - recorded.b) * factor, current.a);
        };
        if (!skipDiffuse)
            pass->setDiffuse(blend(colourRecords[record].diffuse, pass->getDiffuse()));
        if (!skipEmissive)
            pass->setSelfIllumination(blend(colourRecords[record].emissive, pass->getSelfIllumination()));
    });
    chooseDrawnMaterials();
}

void SubEntitySet::applyMaterialFlag(bool enabled, const std::vector<std::string>* names)
{
    for (const Ogre::MaterialPtr& material : selected())
        if (matches(material, names))
            material->setLightingEnabled(enabled);
    chooseDrawnMaterials();
    hideRejectedSubEntities();
}

void SubEntitySet::setDepthCheck(bool enabled)
{
    forEachPass(nullptr, [&](Ogre::Pass* pass, size_t) { pass->setDepthCheckEnabled(enabled); });
    chooseDrawnMaterials();
}

#include "GameEngine/Scene/SubEntitySet.h"

#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/Subsystems/MaterialColourManager.h"

#include <OgreEntity.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>

unsigned int SubEntitySet::cloneCounter = 0;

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
        subEntity->setMaterial(clone);
        if (colours && colours->recording)
            colours->recordedNames.push_back(candidate);
    }
    useClones = true;
    alphaFactor = 1.0f;
    forEachPass(nullptr, [&](Ogre::Pass* pass, size_t) {
        materialBlending.push_back({pass->getSourceBlendFactor(), pass->getDestBlendFactor(),
                                    pass->getSourceBlendFactorAlpha(), pass->getDestBlendFactorAlpha(),
                                    pass->getDepthWriteEnabled()});
    });
    saveColours();
}

SubEntitySet::~SubEntitySet()
{
    if (Ogre::MaterialManager* materials = Ogre::MaterialManager::getSingletonPtr())
        for (Ogre::MaterialPtr& clone : clonedMaterials)
            materials->remove(clone);
    clonedMaterials.clear();
    sharedMaterials.clear();
}

bool SubEntitySet::matches(const Ogre::MaterialPtr& material, const std::vector<std::string>* names)
{
    if (!names || names->empty())
        return true;
    for (const std::string& name : *names)
        if (material->getName().find(name) != std::string::npos)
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

void SubEntitySet::saveColours()
{
    std::vector<PassColours> previous;
    previous.swap(savedColours);
    forEachPass(nullptr, [&](Ogre::Pass* pass, size_t record) {
        PassColours colours{pass->getDiffuse(), pass->getSelfIllumination(), pass->getAmbient()};
        if (record < previous.size())
            colours.diffuse.a = previous[record].diffuse.a;
        savedColours.push_back(colours);
    });
}

void SubEntitySet::setAlphaFactor(float factor, bool keepDepth)
{
    alphaFactor = factor;
    const bool depthWrite = keepDepth || (entity && entity->getRenderQueueGroup() > 80);
    forEachPass(nullptr, [&](Ogre::Pass* pass, size_t record) {
        Ogre::ColourValue diffuse = pass->getDiffuse();
        const float saved = record < savedColours.size() ? savedColours[record].diffuse.a : 1.0f;
        diffuse.a = saved * factor;
        pass->setDiffuse(diffuse);
        const PassBlending own = record < materialBlending.size() ? materialBlending[record] : PassBlending();
        if (factor >= 1.0f)
        {
            pass->setSeparateSceneBlending(own.source, own.destination, own.sourceAlpha, own.destinationAlpha);
            pass->setDepthWriteEnabled(own.depthWrite);
        }
        else if (own.opaque())
        {
            pass->setSceneBlending(Ogre::SBF_SOURCE_ALPHA, Ogre::SBF_ONE_MINUS_SOURCE_ALPHA);
            pass->setDepthWriteEnabled(depthWrite && own.depthWrite);
        }
        else
        {
            // Forcing alpha blending on an additive glow would turn it into an opaque-looking shell.
            pass->setSeparateSceneBlending(own.source, own.destination, own.sourceAlpha, own.destinationAlpha);
            pass->setDepthWriteEnabled(depthWrite && own.depthWrite);
        }
    });
}

void SubEntitySet::applyMaterialToAll()
{
    forEachPass(nullptr, [&](Ogre::Pass* pass, size_t record) {
        if (record >= savedColours.size())
            return;
        pass->setDiffuse(savedColours[record].diffuse);
        pass->setSelfIllumination(savedColours[record].emissive);
        pass->setAmbient(savedColours[record].ambient);
    });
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
                                 bool makeDefault)
{
    forEachPass(names, [&](Ogre::Pass* pass, size_t record) {
        pass->setDiffuse(keepAlpha(diffuse, pass->getDiffuse()));
        pass->setSelfIllumination(keepAlpha(emissive, pass->getSelfIllumination()));
        pass->setAmbient(keepAlpha(ambient, pass->getAmbient()));
        if (makeDefault && record < savedColours.size())
        {
            const float savedAlpha = savedColours[record].diffuse.a;
            savedColours[record] = {pass->getDiffuse(), pass->getSelfIllumination(), pass->getAmbient()};
            savedColours[record].diffuse.a = savedAlpha;
        }
    });
}

void SubEntitySet::applyMaterialColour(float t, float red, float green, float blue,
                                       const std::vector<std::string>* names, bool skipDiffuse, bool skipEmissive)
{
    forEachPass(names, [&](Ogre::Pass* pass, size_t record) {
        if (record >= savedColours.size())
            return;
        const auto blend = [&](const Ogre::ColourValue& saved, const Ogre::ColourValue& current) {
            return Ogre::ColourValue(saved.r + (red - saved.r) * t, saved.g + (green - saved.g) * t,
                                     saved.b + (blue - saved.b) * t, current.a);
        };
        if (!skipDiffuse)
            pass->setDiffuse(blend(savedColours[record].diffuse, pass->getDiffuse()));
        if (!skipEmissive)
            pass->setSelfIllumination(blend(savedColours[record].emissive, pass->getSelfIllumination()));
    });
}

void SubEntitySet::applyMaterialFlag(bool on, const std::vector<std::string>* names)
{
    forEachPass(names, [&](Ogre::Pass* pass, size_t) { pass->setLightingEnabled(on); });
}

void SubEntitySet::setDepthCheck(bool on)
{
    forEachPass(nullptr, [&](Ogre::Pass* pass, size_t) { pass->setDepthCheckEnabled(on); });
}

#include "Game/Units/Modules/ModuleReactors.h"

#include "Game/Units/Modules/SectionWalk.h"
#include "Game/Units/Parts/Reactor.h"
#include "Game/World/Elements/Compound.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlFile.h"

ModuleReactors::ModuleReactors(Compound* owner, XmlElement* root) : Module(owner, root, "REACTORS", false)
{
    XmlElement* section = root ? root->firstChildElement("REACTORS") : nullptr;
    const int number = SectionWalk::count(section);
    XmlElement* child = SectionWalk::firstElement(section);
    // The count never runs past the section's children.
    for (int index = 0; index < number && child; ++index, child = SectionWalk::nextElement(child))
    {
        reactors.push_back(std::make_unique<Reactor>(child, owner));
        reactors.back()->setSuppressed(false);
    }
}

ModuleReactors::~ModuleReactors() = default;

void ModuleReactors::reset()
{
    for (const auto& reactor : reactors)
        reactor->reset();
}

void ModuleReactors::save(XmlElement* root)
{
    if (!root)
        return;
    XmlElement* section = XmlFile::addElement(root, "REACTORS");
    section->setIntAttribute("Number", static_cast<int>(reactors.size()));
    for (const auto& reactor : reactors)
        reactor->saveComponentData(XmlFile::addElement(section, "Reactor"));
}

void ModuleReactors::updateFrame()
{
    for (const auto& reactor : reactors)
        reactor->spin();
}

void ModuleReactors::destroy(bool withEffects)
{
    for (const auto& reactor : reactors)
        reactor->destroy(withEffects);
}

void ModuleReactors::applyAlpha(float alpha)
{
    for (const auto& reactor : reactors)
        reactor->setAlpha(alpha);
}

void ModuleReactors::setColour(const Ogre::ColourValue& colour)
{
    for (const auto& reactor : reactors)
        reactor->AliveObject::setColour(colour);
}

void ModuleReactors::setMaterialParameters(const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
                                           const std::vector<std::string>* names, bool resnapshot)
{
    for (const auto& reactor : reactors)
        reactor->setColours(diffuse, emissive, names, resnapshot);
}

void ModuleReactors::setMaterialColour(float factor, float red, float green, float blue,
                                       const std::vector<std::string>* names, bool skipDiffuse, bool skipEmissive)
{
    for (const auto& reactor : reactors)
        reactor->blendColours(factor, red, green, blue, names, skipDiffuse, skipEmissive);
}

void ModuleReactors::setStopped(bool stopped)
{
    for (const auto& reactor : reactors)
        reactor->setSuppressed(stopped);
}

void ModuleReactors::setExtraSpeed(float speed)
{
    for (const auto& reactor : reactors)
        reactor->setExtraSpeed(speed);
}

float ModuleReactors::getTotalEnergy() const
{
    float total = 0.0f;
    for (const auto& reactor : reactors)
        total += reactor->getReactorEnergy();
    return total;
}

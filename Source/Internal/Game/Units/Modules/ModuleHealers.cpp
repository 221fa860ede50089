#include "Game/Units/Modules/ModuleHealers.h"

#include "Game/Units/Modules/SectionWalk.h"
#include "Game/Units/Parts/Healer.h"
#include "Game/World/Elements/Compound.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlFile.h"

ModuleHealers::ModuleHealers(Compound* owner, XmlElement* root) : Module(owner, root, "HEALERS", false)
{
    XmlElement* section = root ? root->firstChildElement("HEALERS") : nullptr;
    const int number = SectionWalk::count(section);
    XmlElement* child = SectionWalk::firstElement(section);
    for (int index = 0; index < number && child; ++index, child = SectionWalk::nextElement(child))
        healers.push_back(std::make_unique<Healer>(child, owner));
}

ModuleHealers::~ModuleHealers() = default;

void ModuleHealers::reset()
{
    for (const auto& healer : healers)
        healer->reset();
}

void ModuleHealers::save(XmlElement* root)
{
    if (!root)
        return;
    XmlElement* section = XmlFile::addElement(root, "HEALERS");
    section->setIntAttribute("Number", static_cast<int>(healers.size()));
    for (const auto& healer : healers)
        healer->saveComponentData(XmlFile::addElement(section, "Healer"));
}

void ModuleHealers::updateFrame()
{
    for (const auto& healer : healers)
    {
        healer->heal();
        healer->animateRings();
    }
}

void ModuleHealers::destroy(bool withEffects)
{
    for (const auto& healer : healers)
        healer->destroy(withEffects);
}

void ModuleHealers::applyAlpha(float alpha)
{
    for (const auto& healer : healers)
        healer->setAlpha(alpha);
}

void ModuleHealers::setColour(const Ogre::ColourValue& colour)
{
    for (const auto& healer : healers)
        healer->AliveObject::setColour(colour);
}

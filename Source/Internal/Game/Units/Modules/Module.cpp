/*
 * Gives the calls of a system their default behaviour. The event and drawing calls have empty
 * bodies, so the owner can call them on a system that has no use for them. Only save, applyHit and
 * setStructureEnabled do more: they write an empty section, answer zero and store a flag.
 */
#include "Game/Units/Modules/Module.h"

#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"

Module::Module(Compound* owner, const std::string& section) : owner(owner), section(section)
{
}

Module::~Module() = default;

void Module::reset()
{
}

void Module::save(XmlElement* root)
{
    // The bare element carries only the section's tag; a container with data to keep has to
    // override this.
    if (root)
        root->linkEndChild(new XmlElement(section));
}

void Module::update()
{
}

void Module::updateFrame()
{
}

void Module::control(ControllerList*)
{
}

void Module::controlFrame(ControllerList*)
{
}

float Module::applyHit(Element*, float, btCollisionShape*, const Ogre::ColourValue*, int)
{
    return 0.0f;
}

void Module::destroy(bool)
{
}

void Module::notifyStructure()
{
}

void Module::propagateHit(ContactElement*, Component*, Component*, float, int)
{
}

void Module::setTextColour(const Ogre::ColourValue&)
{
}

void Module::setQueryFlags(uint32_t)
{
}

void Module::setRenderLayer(int)
{
}

void Module::applyAlpha(float)
{
}

void Module::setColour(const Ogre::ColourValue&)
{
}

void Module::activateVitalLayer()
{
}

void Module::clearVitalLayer()
{
}

void Module::setMaterialParameters(const Ogre::ColourValue&, const Ogre::ColourValue&, const std::vector<std::string>*,
                                   bool)
{
}

void Module::setMaterialColour(float, float, float, float, const std::vector<std::string>*, bool, bool)
{
}

void Module::translate(const Ogre::Vector3&)
{
}

void Module::setStructureEnabled(bool enabled)
{
    // The flag starts as true, so a module counts as computer controlled until this is called with
    // false.
    computerControlled = enabled;
}

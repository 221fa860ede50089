/*
 * Builds one part per child element of a unit-file section and writes the parts back under the
 * same section and child tags. The parts are owned by one list in file order; reset, destroy,
 * alpha and colour calls walk it and hand the same value to each part. An empty list turns them
 * into no-ops.
 */
#include "Game/Units/Modules/ModuleParts.h"

#include "Game/Units/Modules/SectionWalk.h"
#include "Game/Units/Parts/Healer.h"
#include "Game/Units/Parts/Reactor.h"
#include "Game/World/Elements/Compound.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlFile.h"

template <typename Part>
ModuleParts<Part>::ModuleParts(Compound* owner, XmlElement* root, const std::string& sectionTag,
                               const std::string& childTag)
    : Module(owner, sectionTag), childTag(childTag)
{
    XmlElement* list = root ? root->firstChildElement(sectionTag.c_str()) : nullptr;
    XmlElement* child = SectionWalk::firstElement(list);
    const int number = SectionWalk::checkedCount(list, child, "parts");
    // The loop ends at the count or at the last child, whichever comes first: a count of 3 with
    // two children builds two parts.
    for (int index = 0; index < number && child; ++index, child = SectionWalk::nextElement(child))
        parts.push_back(std::make_unique<Part>(child, owner));
}

// Defaulted here and not in the header, because deleting through unique_ptr needs the complete
// Part type.
template <typename Part>
ModuleParts<Part>::~ModuleParts() = default;

template <typename Part>
void ModuleParts<Part>::reset()
{
    for (const auto& part : parts)
        part->reset();
}

template <typename Part>
void ModuleParts<Part>::save(XmlElement* root)
{
    if (!root)
        return;
    XmlElement* list = XmlFile::addElement(root, section.c_str());
    // The count comes from the parts held, not from the number once read, so it matches the
    // children written below it.
    list->setIntAttribute("Number", static_cast<int>(parts.size()));
    for (const auto& part : parts)
        part->saveComponentData(XmlFile::addElement(list, childTag.c_str()));
}

template <typename Part>
void ModuleParts<Part>::destroy(bool withEffects)
{
    for (const auto& part : parts)
        part->destroy(withEffects);
}

template <typename Part>
void ModuleParts<Part>::applyAlpha(float alpha)
{
    for (const auto& part : parts)
        part->setAlpha(alpha);
}

template <typename Part>
void ModuleParts<Part>::setColour(const Ogre::ColourValue& colour)
{
    // The qualified name calls AliveObject's version directly, bypassing an override or a hiding
    // overload in the part class.
    for (const auto& part : parts)
        part->AliveObject::setColour(colour);
}

// The header declares these two instantiations extern, so a further part kind needs its line in
// both places or it will not link.
template class ModuleParts<Healer>;
template class ModuleParts<Reactor>;

#pragma once
// The layout the part containers share (reactors, healers): the parts of one unit-file section,
// each built from one child element of the section and written back as one child of the given
// tag, and the element operations passed on to every part.

#include "Game/Units/Modules/Module.h"

#include <memory>
#include <string>
#include <vector>

template <typename Part>
class ModuleParts : public Module
{
public:
    // Reads the section's "Number" parts; the count never runs past the section's children.
    ModuleParts(Compound* owner, XmlElement* root, const std::string& sectionTag, const std::string& childTag);
    ~ModuleParts() override;

    void reset() override;
    void save(XmlElement* root) override;
    void update() override {}
    void destroy(bool withEffects) override;
    void applyAlpha(float alpha) override;
    void setColour(const Ogre::ColourValue& colour) override;

    int getPartCount() const { return static_cast<int>(parts.size()); }

protected:
    std::vector<std::unique_ptr<Part>> parts;

private:
    std::string childTag;
};

class Healer;
class Reactor;
// Built once for each part kind, where the parts are complete (ModuleParts.cpp).
extern template class ModuleParts<Healer>;
extern template class ModuleParts<Reactor>;

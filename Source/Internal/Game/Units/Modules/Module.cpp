#include "Game/Units/Modules/Module.h"

#include "Game/LogText.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"

Module::Module(Compound* owner, XmlElement* root, const std::string& section, bool logged)
    : owner(owner), section(section), quiet(!logged)
{
    log("built from " + std::string(root && root->firstChildElement(section.c_str()) ? "its section" : "no section"));
}

Module::~Module() = default;

namespace
{
// Whether a debug line (level 3) would be written: without a log that takes it, the lines are
// not formatted at all (pooled units pass through these calls at every reuse).
bool debugLinesWritten()
{
    const LogManager* manager = Singleton<LogManager>::instance;
    const Logger* logger = manager ? manager->getLogger() : nullptr;
    return logger && logger->maximumLevel >= 3;
}
}

void Module::log(const std::string& call) const
{
    if (quiet || !debugLinesWritten())
        return;
    logLine("Module " + section + " of compound " + describe(owner) + ": " + call, 3);
}

void Module::logFirst(const std::string& call, bool& logged) const
{
    if (logged)
        return;
    logged = true;
    log(call + " (first call; later ones not logged)");
}

void Module::reset()
{
    log("reset()");
}

void Module::save(XmlElement* root)
{
    log("save()");
    if (root)
        root->linkEndChild(new XmlElement(section));
}

void Module::update()
{
    logFirst("update()", updateLogged);
}

void Module::updateFrame()
{
    logFirst("updateFrame()", frameLogged);
}

void Module::control(ControllerList* controller)
{
    // The call is described only for the one line it gives.
    if (!controlLogged)
        logFirst("control(" + describe(controller) + ")", controlLogged);
}

void Module::controlFrame(ControllerList* controller)
{
    // The call is described only for the one line it gives.
    if (!controlFrameLogged)
        logFirst("controlFrame(" + describe(controller) + ")", controlFrameLogged);
}

float Module::applyHit(Element* source, float amount, btCollisionShape* part, const Ogre::ColourValue* hitColour,
                       int mode)
{
    log("applyHit(" + describe(source) + ", " + std::to_string(amount) + ", " + describe(part) + ", " +
        (hitColour ? describe(*hitColour) : std::string("null")) + ", " + std::to_string(mode) + ") -> 0");
    return 0.0f;
}

void Module::destroy(bool withEffects)
{
    log("destroy(" + std::to_string(withEffects) + ")");
}

void Module::notifyStructure()
{
    log("notifyStructure()");
}

void Module::propagateHit(ContactElement* attacker, Component* source, Component* hull, float depth, int mode)
{
    log("propagateHit(" + describe(attacker) + ", " + describe(source) + ", " + describe(hull) + ", " +
        std::to_string(depth) + ", " + std::to_string(mode) + ")");
}

void Module::setTextColour(const Ogre::ColourValue& colour)
{
    log("setTextColour(" + describe(colour) + ")");
}

void Module::setQueryFlags(uint32_t flags)
{
    log("setQueryFlags(" + std::to_string(flags) + ")");
}

void Module::setRenderLayer(int layer)
{
    log("setRenderLayer(" + std::to_string(layer) + ")");
}

void Module::applyAlpha(float alpha)
{
    // The call is described only for the one line it gives.
    if (!alphaLogged)
        logFirst("applyAlpha(" + std::to_string(alpha) + ")", alphaLogged);
}

void Module::setColour(const Ogre::ColourValue& colour)
{
    log("setColour(" + describe(colour) + ")");
}

void Module::activateVitalLayer()
{
    log("activateVitalLayer()");
}

void Module::clearVitalLayer()
{
    log("clearVitalLayer()");
}

void Module::setMaterialParameters(const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
                                   const std::vector<std::string>* names, bool resnapshot)
{
    log("setMaterialParameters(" + describe(diffuse) + ", " + describe(emissive) + ", " +
        std::to_string(names ? names->size() : 0) + " names, " + std::to_string(resnapshot) + ")");
}

void Module::setMaterialColour(float factor, float red, float green, float blue,
                               const std::vector<std::string>* names, bool skipDiffuse, bool skipEmissive)
{
    log("setMaterialColour(" + std::to_string(factor) + ", " + describe(Ogre::ColourValue(red, green, blue)) + ", " +
        std::to_string(names ? names->size() : 0) + " names, " + std::to_string(skipDiffuse) + ", " +
        std::to_string(skipEmissive) + ")");
}

void Module::translate(const Ogre::Vector3& d)
{
    log("translate(" + describe(d) + ")");
}

void Module::setStructureEnabled(bool enabled)
{
    computerControlled = enabled;
    log("setStructureEnabled(" + std::to_string(enabled) + ")");
}

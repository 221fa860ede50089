#include "Game/Units/Parts/Reactor.h"

#include "Game/World/Elements/Element.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

Reactor::Reactor(XmlElement* element, ComponentOwner* owner) : Component(element, owner)
{
    readReactorData(element);
    spinFactor = reactorEnergy * 0.1f / 100000000.0f;
}

Reactor::~Reactor() = default;

void Reactor::readReactorData(XmlElement* element)
{
    XmlElement* data = element ? element->firstChildElement("ReactorData") : nullptr;
    if (!data)
        return;
    // The energy is counted in hundreds of millions (the ships carry 300000000), beyond what
    // the float reader accepts: it is read as a double here ("300000000" or a saved "3e+08").
    // Text that gives no finite number goes through the float reader, which says so.
    std::string text;
    data->queryStringAttribute("ReactorEnergy", &text);
    double energy = 0.0;
    const auto converted = std::from_chars(text.data(), text.data() + text.size(), energy);
    if (!text.empty() && converted.ec == std::errc() && std::isfinite(energy) &&
        std::fabs(energy) <= static_cast<double>(std::numeric_limits<float>::max()))
        reactorEnergy = static_cast<float>(energy);
    else
        data->queryFloatAttribute("ReactorEnergy", &reactorEnergy);
}

void Reactor::reset()
{
    Component::reset();
    extraSpeed = 0.0f;
}

void Reactor::saveComponentData(XmlElement* parent)
{
    Component::saveComponentData(parent);
    if (!parent)
        return;
    XmlElement* data = new XmlElement("ReactorData");
    data->setFloatAttribute("ReactorEnergy", reactorEnergy);
    parent->linkEndChild(data);
}

float Reactor::spinAngle(float speed, float seconds) const
{
    return ((speed + extraSpeed) * spinFactor + reactorEnergy * 0.00000001f * 0.5f) * seconds;
}

void Reactor::spin()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    if (suppressed || !clock || !hasEntity())
        return;
    const Element* element = dynamic_cast<const Element*>(getOwner());
    const float speed = element ? element->getLinearVelocity().length() : 0.0f;
    const float angle = spinAngle(speed, clock->renderStepSeconds * clock->timeScale);
    if (angle > 0.0f)
        roll(angle);
}

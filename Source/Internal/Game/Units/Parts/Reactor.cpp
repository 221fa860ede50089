#include "Game/Units/Parts/Reactor.h"

#include "Game/World/Elements/Element.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"

Reactor::Reactor(XmlElement* element, ComponentOwner* owner) : Component(element, owner)
{
    readReactorData(element);
    spinFactor = reactorEnergy * 0.1f / 100000000.0f;
}

Reactor::~Reactor() = default;

void Reactor::readReactorData(XmlElement* element)
{
    if (XmlElement* data = element ? element->firstChildElement("ReactorData") : nullptr)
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

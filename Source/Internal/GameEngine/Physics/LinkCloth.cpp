/*
 * Saves the common link data, then adds an empty "LinkClothData" child element.
 */
#include "GameEngine/Physics/LinkCloth.h"

#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"

void LinkCloth::save(XmlElement* element)
{
    if (!element)
        return;
    saveLinkData(element);
    element->linkEndChild(new XmlElement("LinkClothData"));
}

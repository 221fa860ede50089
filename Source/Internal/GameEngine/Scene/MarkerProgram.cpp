#include "GameEngine/Scene/MarkerProgram.h"

#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Scene/ModelObject.h"

MarkerProgram::MarkerProgram(XmlElement* setElement, ModelObject* owner)
{
    if (!setElement)
        return;
    if (XmlElement* forced = setElement->firstChildElement("ForcedProgram"))
    {
        forced->queryIntAttribute("ProgramId", &forcedKind);
        forced->queryFloatAttribute("CycleDuration", &forcedCycleSeconds);
        forced->queryIntAttribute("TimeMultiplier", &forcedSpeed);
    }
    XmlElement* list = setElement->firstChildElement("Markers");
    int count = 0;
    if (list)
        list->queryIntAttribute("Number", &count);
    for (XmlElement* data = list ? list->firstChildElement("MarkerData") : nullptr;
         data && static_cast<int>(modelNames.size()) < count; data = data->nextSiblingElement("MarkerData"))
    {
        std::string name;
        data->queryStringAttribute("ModelFileName", &name);
        Ogre::Vector3 position = Ogre::Vector3::ZERO;
        data->queryVector3Attribute("LocalPosition", &position);
        modelNames.push_back(name);
        localPositions.push_back(position);
        markers.push_back(new ModelObject(name, Ogre::Vector3::UNIT_SCALE, owner, position, Ogre::Quaternion::IDENTITY));
    }
}

MarkerProgram::~MarkerProgram()
{
    for (ModelObject* marker : markers)
        delete marker;
}

void MarkerProgram::resetMarkers()
{
    for (ModelObject* marker : markers)
        marker->reset();
}

void MarkerProgram::saveData(XmlElement* parent)
{
    if (!parent)
        return;
    XmlElement* data = new XmlElement("ProgramData");
    data->setIntAttribute("ProgramId", forcedKind);
    data->setFloatAttribute("CycleDuration", forcedCycleSeconds);
    data->setUnsignedAttribute("TimeMultiplier", static_cast<unsigned>(forcedSpeed));
    XmlElement* list = new XmlElement("Markers");
    list->setIntAttribute("Number", static_cast<int>(modelNames.size()));
    for (size_t index = 0; index < modelNames.size(); ++index)
    {
        XmlElement* item = new XmlElement("MarkerData");
        item->setAttribute(std::string("ModelFileName"), modelNames[index]);
        item->setVector3Attribute("LocalPosition", localPositions[index]);
        list->linkEndChild(item);
    }
    data->linkEndChild(list);
    parent->linkEndChild(data);
}

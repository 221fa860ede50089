/*
 * Writes XML for element kinds without data of their own, leaving the template's content to the
 * element's virtual saveData.
 */
#include "Game/World/KindDataBlock.h"

#include "Game/World/Element.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlFile.h"

void saveKindTemplate(Element& element, const std::string& path, const char* rootName)
{
    XmlDocument document;
    XmlElement* root = XmlFile::createDocument(&document, rootName, true);
    // Fills the tree in memory, so it has to run before the save.
    element.saveData(root);
    XmlFile::save(document, path);
}

void appendEmptyDataBlock(XmlElement* root, const char* blockName)
{
    if (!root)
        return;
    XmlFile::addSeparator(root);
    XmlFile::addElement(root, blockName);
    XmlFile::addSeparator(root);
}

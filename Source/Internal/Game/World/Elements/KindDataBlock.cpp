/*
 * Appends a separator, an empty named element and a second separator, in that order.
 */
#include "Game/World/Elements/KindDataBlock.h"

#include "GameEngine/Managers/Subsystems/Xml/XmlFile.h"

void appendEmptyDataBlock(XmlElement* root, const char* blockName)
{
    if (!root)
        return;
    XmlFile::addSeparator(root);
    XmlFile::addElement(root, blockName);
    XmlFile::addSeparator(root);
}

#pragma once
// The writer steps that element kinds without data of their own share: a template document under
// the kind's root tag, and the kind's empty data block between two comment lines.

#include <string>

class Element;
class XmlElement;

// A new document with the root tag, the element's blocks written by its saveData, saved safely.
void saveKindTemplate(Element& element, const std::string& path, const char* rootName);
// A comment line, an empty element of that name, a comment line (nothing without a root).
void appendEmptyDataBlock(XmlElement* root, const char* blockName);

#pragma once
// The writer step that element kinds without data of their own share: the kind's empty data
// block between two comment lines.

class XmlElement;

// A comment line, an empty element of that name, a comment line (nothing without a root).
void appendEmptyDataBlock(XmlElement* root, const char* blockName);

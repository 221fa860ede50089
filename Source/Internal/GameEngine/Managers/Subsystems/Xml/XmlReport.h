#pragma once
// Log lines about what a data file holds: each names the file it comes from, as the typed
// attribute readers' lines do ("File \"<path>\": <text>"; "XML text" for a document parsed from
// memory). Readers pass any element of the document they read.

#include <string>

class XmlElement;

// Without an element the text is logged as it is.
void logFileLine(const XmlElement* element, const std::string& text, int level = 1);
// For code with no element at hand: names the file that the innermost XmlReadScope of this thread
// marks; outside every scope the text is logged as it is.
void logReadLine(const std::string& text, int level = 1);
// The name such lines give the element's file.
std::string xmlSourceName(const XmlElement* element);

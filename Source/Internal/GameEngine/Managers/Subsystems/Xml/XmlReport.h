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
// For objects built from a file that log about its values later, when its read scope has gone (a
// model whose mesh loads on a later frame, a link that joins at a reset): names the file whose
// path they kept (readSourcePath or xmlSourcePath); an empty path logs the text as it is.
void logSourceLine(const std::string& path, const std::string& text, int level = 1);
// How many entries of a counted list to read: the list's "Number" (0 when it is missing or no
// number) held against the entries the list holds, which the caller counts (it knows which
// children are entries). A "Number" that differs from them (negative, missing, past or short of
// the entries) gets one line naming the file: "<what> names <Number> <noun> but holds <held>;
// <read> are read". Returns the entries to read: the smaller of the two, at least 0.
int readListCount(const XmlElement* list, int held, const std::string& what, const std::string& noun);
// The elements from first on through its following siblings: those of that name, or every
// element when name is null.
int countElements(const XmlElement* first, const char* name);
// The path of the file that the innermost XmlReadScope of this thread marks; empty outside every
// scope.
std::string readSourcePath();
// The path of the file the element's document was read from; empty for a document parsed from
// memory or no element.
std::string xmlSourcePath(const XmlElement* element);
// The name such lines give the element's file.
std::string xmlSourceName(const XmlElement* element);

/*
 * Builds, saves and loads XML documents in one common layout, and turns each failed load into a
 * log line. Writers start with createDocument() and append to the root it returns, so the order of
 * their calls is the order in the file. Both loaders go through findRoot(), which gives null for a
 * failed parse as well as for an absent root; the document's error state and exists() then tell
 * these cases apart. The document owns the nodes, so a returned root is usable only while its
 * document lives.
 */
#include "GameEngine/Managers/Subsystems/Xml/XmlFile.h"

#include "GameEngine/Managers/Subsystems/Xml/XmlAttribute.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlComment.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDeclaration.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlHandle.h"
#include "GameEngine/Managers/LogManager.h"

#include <sys/stat.h>

const std::string& XmlFile::separatorText()
{
  // Built at the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const std::string text(111, '*');
  return text;
}

XmlElement* XmlFile::createDocument(XmlDocument* document, const char* rootName, bool withSeparator)
{
  // Linked before the root because linkEndChild() only appends, and the declaration has to stand
  // first in the file.
  document->linkEndChild(new XmlDeclaration("1.0", "", ""));
  XmlElement* root = new XmlElement(rootName);
  document->linkEndChild(root);
  if (withSeparator)
    addSeparator(root);
  return root;
}

void XmlFile::addSeparator(XmlElement* parent)
{
  parent->linkEndChild(new XmlComment(separatorText()));
}

XmlElement* XmlFile::addElement(XmlElement* parent, const char* name)
{
  XmlElement* element = new XmlElement(name);
  parent->linkEndChild(element);
  return element;
}

void XmlFile::addLineBreak(XmlElement* element, int blanks)
{
  // A negative count is taken as 0, since converted to a string length it would become a huge
  // size. The two char pointers select the setAttribute() overload that appends every "$", so one
  // element can hold several line breaks.
  element->setAttribute("$", std::string(blanks > 0 ? blanks : 0, ' ').c_str());
}

bool XmlFile::save(const XmlDocument& document, const std::string& path)
{
  return document.saveFile(path);
}

namespace
{
XmlElement* findRoot(XmlDocument* document, const std::string& path, const char* rootName)
{
  if (!document->loadFile(path))
    return nullptr;
  if (rootName)
    return document->firstChildElement(rootName);
  // With no name given, the first child that is an element is the root; the declaration and
  // comments before it are passed over.
  return XmlHandle(document).firstChildElement().toElement();
}

// Why a file that is there gave no root: the parser's error and where it stopped, or the root
// that is missing.
std::string unreadableReason(const XmlDocument* document, const char* rootName)
{
  // No parser error means the text was read well and only the wanted root is absent.
  if (!document->error())
    return std::string("no root element") + (rootName ? std::string(" \"") + rootName + "\"" : "");
  std::string reason = document->errorDesc();
  if (document->errorRow() >= 0)
    reason = "at line " + std::to_string(document->errorRow() + 1) + ", column " +
             std::to_string(document->errorCol() + 1) + ": " + reason;
  return reason;
}
}

XmlElement* XmlFile::loadRoot(XmlDocument* document, const std::string& path, const char* rootName)
{
  XmlElement* root = findRoot(document, path, rootName);
  if (!root && exists(path))
    logLineOrDebugOutput("\"" + path + "\" cannot be read (" + unreadableReason(document, rootName) +
                             "): nothing is taken from it.",
                         1);
  else if (!root)
    logLineOrDebugOutput("\"" + path + "\" is missing: nothing is taken from it.", 1);
  return root;
}

bool XmlFile::exists(const std::string& path)
{
  struct stat status;
  // Unlike stat(), lstat() does not follow a link, so a link whose target is gone still counts as
  // present and loadOrKeep() answers Kept for it, not Missing.
  return lstat(path.c_str(), &status) == 0;
}

namespace
{
// Drops the attributes longer than the longest text a written-back file holds, naming the first
// and counting the others; returns how many went.
int dropLongTexts(XmlElement* element, std::string& first)
{
  int dropped = 0;
  for (XmlAttribute* attribute = element->attributes().first(); attribute;)
  {
    // Fetched now, because the attribute may be deleted before the loop moves on.
    XmlAttribute* next = attribute->next();
    if (attribute->value().size() > XmlFile::longestKeptText)
    {
      // Only the first long text fills the string, which stays shared through the recursion; the
      // name is cut to 40 characters to keep the log line short.
      if (first.empty())
        first = "attribute \"" + attribute->name().substr(0, 40) + "\" of <" + element->value() + "> is " +
                std::to_string(attribute->value().size()) + " characters long";
      // Taken out and deleted: its texts go, and a pooled attribute's memory stays with the pool.
      element->attributes().remove(attribute);
      delete attribute;
      ++dropped;
    }
    attribute = next;
  }
  // Children come after the element's own attributes, so the text named is the first in document
  // order.
  for (XmlNode* node = element->firstChild(); node; node = node->nextSibling())
    if (XmlElement* child = node->toElement())
      dropped += dropLongTexts(child, first);
  return dropped;
}
} // namespace

XmlElement* XmlFile::loadOrKeep(XmlDocument* document, const std::string& path, const char* rootName,
                                LoadResult* result)
{
  // The files the game writes back are a few kilobytes: one far larger (a comment of megabytes)
  // is left as it is, unread.
  struct stat status;
  // stat() follows links, so the size is that of the target. Exactly 1048576 bytes is still read;
  // one byte more is not. Folders and failed calls go on to findRoot().
  if (::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > largestKeptFile)
  {
    logLineOrDebugOutput("\"" + path + "\" is " + std::to_string(status.st_size) + " bytes, more than the " +
                             std::to_string(largestKeptFile) +
                             " such a file holds: it is left as it is and the defaults are used.",
                         1);
    // The document has not been touched here, so only this result tells the caller that a file
    // exists and must not be overwritten.
    if (result)
      *result = Kept;
    return nullptr;
  }
  XmlElement* root = findRoot(document, path, rootName);
  if (root)
  {
    std::string first;
    const int dropped = dropLongTexts(root, first);
    if (dropped > 0)
    {
      // The first text is already named, so three dropped ones read "(and 2 more texts)".
      const std::string others = dropped > 1 ? " (and " + std::to_string(dropped - 1) + " more texts)" : "";
      logLineOrDebugOutput("File \"" + path + "\": " + first + ", more than " + std::to_string(longestKeptText) +
                               " characters" + others + ": ignored, the defaults stand for them",
                           1);
    }
  }
  LoadResult found = Loaded;
  // Asked only after a failed load: anything at the path gives Kept, and only an empty path lets
  // the caller write defaults.
  if (!root)
    found = exists(path) ? Kept : Missing;
  if (found == Kept)
  {
    std::string location;
    std::string reason = std::string("no root element") + (rootName ? std::string(" \"") + rootName + "\"" : "");
    if (document->error())
    {
      reason = document->errorDesc();
      if (document->errorRow() >= 0)
        location = " at line " + std::to_string(document->errorRow() + 1) + ", column " +
                   std::to_string(document->errorCol() + 1);
    }
    logLineOrDebugOutput("\"" + path + "\" cannot be read" + location + " (" + reason +
                           "): the file is left as it is and the defaults are used.", 1);
  }
  if (result)
    *result = found;
  return root;
}

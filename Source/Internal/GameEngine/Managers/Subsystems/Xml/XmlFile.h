#pragma once
// The conventions every reader and writer of the game's XML files follows, in one place.
//
// Writing:   XmlDocument document;
//            XmlElement* root = XmlFile::createDocument(&document, "GRAPHICS", true);
//            ... XmlElement* e = XmlFile::addElement(root, "Resolution"); e->setAttribute(...);
//            XmlFile::addSeparator(root);   // after each block of a settings file
//            XmlFile::save(document, path); // safe save (temporary file + rename), logs failures
// Reading:   XmlDocument document(path);
//            XmlElement* root = XmlFile::loadRoot(&document, path, "GRAPHICS");
//            if (root) { ... queries; missing parts leave the values as they were ... }
// Files the game also writes back (settings, the input profile) are read with loadOrKeep, which
// tells a missing file (write the defaults) from one that exists but cannot be read (keep it).

#include <cstddef>
#include <string>

class XmlDocument;
class XmlElement;

class XmlFile
{
public:
  // The separator comment's text: 111 asterisks.
  static const std::string& separatorText();

  // Fills an empty document with the declaration <?xml version="1.0" ?> and a root element of
  // that name; with a separator, the root's first child is the 111-'*' comment. Returns the root.
  static XmlElement* createDocument(XmlDocument* document, const char* rootName, bool withSeparator);
  // Appends the 111-'*' separator comment to the element.
  static void addSeparator(XmlElement* parent);
  // Creates a child element of that name at the end of the parent and returns it.
  static XmlElement* addElement(XmlElement* parent, const char* name);
  // Appends a layout attribute ("$" and that many blanks): the attributes after it print
  // on a new line.
  static void addLineBreak(XmlElement* element, int blanks);

  // Saves with XmlDocument::saveFile (temporary file, flush, rename); false when it failed.
  static bool save(const XmlDocument& document, const std::string& path);

  // Loads the file into the document and returns its root element of that name (any name when
  // rootName is null); null when the file is missing or malformed or has no such root. A file
  // that is there but malformed or without the root gets one log line naming it and the reason;
  // a missing file gets one naming it.
  static XmlElement* loadRoot(XmlDocument* document, const std::string& path, const char* rootName);

  // What loadOrKeep found at the path.
  enum LoadResult
  {
    Loaded,  // the root was found
    Missing, // nothing at the path: the reader's defaults may be written there
    Kept     // something is there but cannot be read (malformed, torn, empty, no such root, a
             // folder, no permission): it must be left as it is, the defaults serve in memory
  };
  // loadRoot for a file the game writes back. A file that is there but cannot be read gets one
  // log line naming it with the parser's error and its line and column, so the player can mend
  // it; so does one larger than largestKeptFile, which is not read. Attributes longer than
  // longestKeptText are dropped from the document (their readers keep their defaults), with one
  // line naming the file and the first of them. The result, when asked for, says which case it was.
  static XmlElement* loadOrKeep(XmlDocument* document, const std::string& path, const char* rootName,
                                LoadResult* result = nullptr);
  // True when there is a directory entry at the path (of any kind, a broken link included).
  static bool exists(const std::string& path);

  // The input profile, the largest file written back, is about 31 KB; its longest text a path.
  static constexpr long long largestKeptFile = 1024 * 1024;
  static constexpr size_t longestKeptText = 1024;
};

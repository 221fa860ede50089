#pragma once
// An XML document: the root of a tree, loaded from a file or text and saved back as indented
// text. It records the first error of a parse (id, description, row and column) and never throws.

#include "GameEngine/Managers/Subsystems/Xml/XmlNode.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlPool.h"

class XmlDocument : public XmlNode
{
public:
  XmlDocument();
  explicit XmlDocument(const char* path);
  explicit XmlDocument(const std::string& path);
  XmlDocument(const XmlDocument& other);
  ~XmlDocument() override;
  // Deletes this document's children, then copies the other's value, error flag and error
  // description and a clone of each of its children; the other error fields stay as they were.
  XmlDocument& operator=(const XmlDocument& other);

  // Loads and parses the file ("rb", line ends normalised, a zero byte ends the text); the value
  // becomes the path. True when no error was recorded.
  bool loadFile(const std::string& path);

  // Clears the error state and builds the children from the zero-terminated text. Returns the
  // position reached, or null on failure. The cursor, when given, gives the starting row/column.
  const char* parse(const char* text, XmlCursor* cursor = nullptr,
                    XmlEncoding encoding = XmlEncodingUnknown) override;

  // Saves the document safely: it is written to a temporary file in the same folder, flushed
  // to disk and then renamed over the target, so the previous file stays whole until the new
  // one is complete. False (and a log line) when anything failed; the target is then untouched.
  // The save holds its folder's lock (Platform::FolderLock) throughout, and only under it are
  // the temporary files of this target that an interrupted save left behind removed first:
  // another game's save in progress holds the lock, so its file is never taken for one.
  // Every writer of the game saves through this.
  bool saveFile(const std::string& path) const;
  // Writes the document (byte-order mark when set, then the text) to an open file, without
  // opening or closing it. False when the file reports a write error.
  bool saveFile(FILE* file) const;
  // Removes the temporary files an interrupted save of the target left in its folder (regular
  // files named "<target name>.tmp-" and six letters or digits, nothing else); how many went.
  // Call it only under the folder's lock.
  static int removeStaleTemporaryFiles(const std::string& path);
  // Called in saveFile once the temporary file is complete, before it replaces the target (tests
  // stop a save there); null removes it.
  using ReplaceHook = void (*)(const std::string& path);
  static void setReplaceHook(ReplaceHook hook);

  bool error() const { return errorFlag; }
  int errorId() const { return errorIdentifier; }
  const std::string& errorDesc() const { return errorDescription; }
  int errorRow() const { return errorRowNumber; }
  int errorCol() const { return errorColumnNumber; }
  int tabSize() const { return tabWidth; }
  void setTabSize(int size) { tabWidth = size; }
  bool useByteOrderMark() const { return byteOrderMark; }
  void setUseByteOrderMark(bool use) { byteOrderMark = use; }
  void clearError();

  // Records an error unless one is recorded already (the first error wins). With a position
  // and a cursor, the cursor is advanced to the position and gives the location; otherwise
  // the location is -1, -1.
  void setError(int id, const char* position, XmlCursor* cursor, XmlEncoding encoding);

  void print(FILE* file, int depth) const override;

  const XmlDocument* toDocument() const override { return this; }
  XmlDocument* toDocument() override { return this; }
  XmlNode* clone() const override;

  // Where the parser takes this document's nodes and attributes from. They live no longer than
  // the document, nor past its next load: an attribute taken out of a parsed element with
  // XmlAttributeSet::remove must not outlive them.
  XmlPool* nodePool() { return &pool; }

private:
  // Deletes every child and, once none is left, gives the pool's memory back.
  void clearTree();

  XmlPool pool;
  bool errorFlag = false;
  int errorIdentifier = 0;
  std::string errorDescription;
  int tabWidth = 4;
  int errorRowNumber = 0;
  int errorColumnNumber = 0;
  bool byteOrderMark = false;
};

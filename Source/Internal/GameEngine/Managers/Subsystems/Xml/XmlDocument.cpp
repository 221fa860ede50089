#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"

#include "GameEngine/Managers/Subsystems/Xml/XmlDeclaration.h"
#include "Platform/FolderLock.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "GameEngine/Managers/LogManager.h"

namespace
{
// Save failures go to the game's log; before the log exists, to the debugger output.
void reportSaveFailure(const std::string& path, const std::string& what)
{
  logLineOrDebugOutput("XML save of \"" + path + "\" failed (" + what + "); the previous file is kept.", 1);
}

std::string folderOf(const std::string& path)
{
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The file name after the last '/'.
std::string nameOf(const std::string& path)
{
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isAsciiLetterOrDigit(char c)
{
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

} // namespace

// The temporary files of a save are named "<target name>.tmp-" followed by the six letters and
// digits mkstemp chooses. A save that was interrupted (a crash, a power cut) leaves one behind;
// the next save of the same target removes them, and so does a start that reads the target,
// each under the folder's lock, which a save in progress holds. Only regular files of exactly
// that pattern for this target go, nothing else in the folder.
int XmlDocument::removeStaleTemporaryFiles(const std::string& path)
{
  const std::string prefix = nameOf(path) + ".tmp-";
  const int folder = open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY);
  if (folder < 0)
    return 0;
  DIR* entries = fdopendir(folder);
  if (!entries)
  {
    close(folder);
    return 0;
  }
  int removed = 0;
  while (const dirent* entry = readdir(entries))
  {
    const char* name = entry->d_name;
    if (std::strlen(name) != prefix.size() + 6 || std::strncmp(name, prefix.c_str(), prefix.size()) != 0)
      continue;
    bool temporaryName = true;
    for (const char* c = name + prefix.size(); *c; ++c)
      temporaryName = temporaryName && isAsciiLetterOrDigit(*c);
    struct stat status;
    if (temporaryName && fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode) &&
        unlinkat(folder, name, 0) == 0)
      ++removed;
  }
  closedir(entries); // closes the folder's descriptor too
  return removed;
}

namespace
{

// Closes the file, from a reference that always survives a failed fopen/fdopen.
struct FileCloser
{
  FILE* file;
  ~FileCloser()
  {
    if (file)
      std::fclose(file);
  }
};
} // namespace

XmlDocument::XmlDocument() : XmlNode(KindDocument)
{
}

XmlDocument::XmlDocument(const char* path) : XmlNode(KindDocument)
{
  setValue(path ? path : "");
}

XmlDocument::XmlDocument(const std::string& path) : XmlNode(KindDocument)
{
  setValue(path);
}

XmlDocument::XmlDocument(const XmlDocument& other) : XmlNode(KindDocument)
{
  *this = other;
}

XmlDocument::~XmlDocument()
{
  // The children go while the pool that holds them still exists.
  clear();
}

void XmlDocument::clearTree()
{
  clear();
  pool.release();
}

XmlDocument& XmlDocument::operator=(const XmlDocument& other)
{
  if (this == &other)
    return *this;
  clearTree();
  setValue(other.value());
  errorFlag = other.errorFlag;
  errorDescription = other.errorDescription;
  for (const XmlNode* child = other.firstChild(); child; child = child->nextSibling())
    linkEndChild(child->clone());
  return *this;
}

void XmlDocument::clearError()
{
  errorFlag = false;
  errorIdentifier = 0;
  errorDescription.clear();
  errorRowNumber = 0;
  errorColumnNumber = 0;
}

void XmlDocument::setError(int id, const char* position, XmlCursor* cursor, XmlEncoding encoding)
{
  if (errorFlag)
    return;
  if (id < 0 || id >= errorCount)
    id = XmlError;
  errorFlag = true;
  errorIdentifier = id;
  errorDescription = errorDescriptions[id];
  errorRowNumber = -1;
  errorColumnNumber = -1;
  if (position && cursor)
  {
    cursor->advanceTo(position, encoding);
    errorRowNumber = cursor->row;
    errorColumnNumber = cursor->column;
  }
}

bool XmlDocument::loadFile(const std::string& path)
{
  setValue(path);
  clearError();
  clearTree();

  // Only a regular file is read: opening a pipe or a device would wait for a writer or read
  // for ever. The open itself must not wait either, hence no blocking until the kind is known.
  const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat status;
  const bool regular = descriptor >= 0 && fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
  if (descriptor >= 0 && !regular)
    close(descriptor);
  FILE* file = regular ? fdopen(descriptor, "rb") : nullptr;
  if (regular && !file)
    close(descriptor);
  FileCloser closer{file};
  if (!file)
  {
    setError(XmlErrorOpeningFile, nullptr, nullptr, XmlEncodingUnknown);
    return false;
  }
  if (std::fseek(file, 0, SEEK_END) != 0)
  {
    setError(XmlErrorOpeningFile, nullptr, nullptr, XmlEncodingUnknown);
    return false;
  }
  const long length = std::ftell(file);
  std::fseek(file, 0, SEEK_SET);
  if (length < 0)
  {
    setError(XmlErrorOpeningFile, nullptr, nullptr, XmlEncodingUnknown);
    return false;
  }
  if (length == 0)
  {
    setError(XmlErrorDocumentEmpty, nullptr, nullptr, XmlEncodingUnknown);
    return false;
  }

  // One buffer for the whole file; line ends are normalised in place and a zero byte ends it.
  std::string text;
  try
  {
    text.resize(static_cast<size_t>(length));
  }
  catch (const std::bad_alloc&)
  {
    setError(XmlErrorOutOfMemory, nullptr, nullptr, XmlEncodingUnknown);
    return false;
  }
  if (std::fread(&text[0], static_cast<size_t>(length), 1, file) != 1)
  {
    setError(XmlErrorOpeningFile, nullptr, nullptr, XmlEncodingUnknown);
    return false;
  }
  const size_t zero = text.find('\0');
  if (zero != std::string::npos)
    text.resize(zero);
  if (text.find('\r') != std::string::npos)
  {
    size_t out = 0;
    for (size_t in = 0; in < text.size(); ++in)
    {
      if (text[in] == '\r')
      {
        text[out++] = '\n';
        if (in + 1 < text.size() && text[in + 1] == '\n')
          ++in;
      }
      else
        text[out++] = text[in];
    }
    text.resize(out);
  }

  parse(text.c_str(), nullptr, XmlEncodingUnknown);
  return !errorFlag;
}

const char* XmlDocument::parse(const char* text, XmlCursor* cursor, XmlEncoding encoding)
{
  clearError();
  XmlCursor location;
  if (cursor)
  {
    location.row = cursor->row;
    location.column = cursor->column;
  }
  location.counted = text;
  location.tabSize = tabWidth;

  if (!text || !*text)
  {
    setError(XmlErrorDocumentEmpty, nullptr, nullptr, encoding);
    return nullptr;
  }

  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
  if (encoding == XmlEncodingUnknown && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
  {
    encoding = XmlEncodingUtf8;
    byteOrderMark = true;
  }

  const char* p = skipWhiteSpace(text, encoding);
  if (!p || !*p)
  {
    setError(XmlErrorDocumentEmpty, nullptr, nullptr, encoding);
    return nullptr;
  }

  while (p && *p)
  {
    XmlNode* node = identify(p, encoding, &pool);
    if (!node)
      break;
    p = node->parse(p, &location, encoding);
    linkEndChild(node);

    if (encoding == XmlEncodingUnknown)
    {
      if (const XmlDeclaration* declaration = node->toDeclaration())
      {
        const std::string& name = declaration->encoding();
        encoding = (name.empty() || startsWith(name.c_str(), "UTF-8", true) || startsWith(name.c_str(), "UTF8", true))
                     ? XmlEncodingUtf8
                     : XmlEncodingLegacy;
      }
    }
    p = skipWhiteSpace(p, encoding);
  }

  if (!firstChild())
  {
    setError(XmlErrorDocumentEmpty, nullptr, nullptr, encoding);
    return nullptr;
  }
  return p;
}

bool XmlDocument::saveFile(FILE* file) const
{
  if (!file)
    return false;
  if (byteOrderMark)
    std::fputs("\xEF\xBB\xBF", file);
  print(file, 0);
  return std::ferror(file) == 0;
}

namespace
{
XmlDocument::ReplaceHook replaceHook = nullptr;
}

void XmlDocument::setReplaceHook(ReplaceHook hook)
{
  replaceHook = hook;
}

// A save never truncates the target first: the text goes to a temporary file in the same
// folder, is flushed to the disk and only then renamed over the target (an atomic replace).
// A crash or a full disk in the middle leaves the previous file whole. Another game's save of
// the same target may be under way: the leftovers are removed only under the folder's lock, and
// without the lock (another game held it too long) the save still goes ahead, removing nothing.
bool XmlDocument::saveFile(const std::string& path) const
{
  const Platform::FolderLock lock(folderOf(path));
  if (lock.isHeld())
    removeStaleTemporaryFiles(path);
  std::string temporaryPath = path + ".tmp-XXXXXX";
  const int descriptor = mkstemp(&temporaryPath[0]);
  if (descriptor < 0)
  {
    reportSaveFailure(path, std::string("cannot create a temporary file: ") + std::strerror(errno));
    return false;
  }
  // Keep the permissions of the file being replaced; a new file gets the usual 0644.
  struct stat status;
  const mode_t mode = stat(path.c_str(), &status) == 0 ? (status.st_mode & 07777) : 0644;
  fchmod(descriptor, mode);

  FILE* file = fdopen(descriptor, "w");
  if (!file)
  {
    const int failure = errno;
    close(descriptor);
    unlink(temporaryPath.c_str());
    reportSaveFailure(path, std::string("cannot open the temporary file: ") + std::strerror(failure));
    return false;
  }

  bool written = saveFile(file);
  written = std::fflush(file) == 0 && written;
  written = fsync(fileno(file)) == 0 && written;
  const int failure = errno;
  written = std::fclose(file) == 0 && written;
  if (!written)
  {
    unlink(temporaryPath.c_str());
    reportSaveFailure(path, std::string("write failed: ") + std::strerror(failure));
    return false;
  }

  if (replaceHook)
    replaceHook(path);
  if (std::rename(temporaryPath.c_str(), path.c_str()) != 0)
  {
    const int renameFailure = errno;
    unlink(temporaryPath.c_str());
    reportSaveFailure(path, std::string("cannot replace the file: ") + std::strerror(renameFailure));
    return false;
  }

  // Make the rename itself durable.
  const int folder = open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY);
  if (folder >= 0)
  {
    fsync(folder);
    close(folder);
  }
  return true;
}

void XmlDocument::print(FILE* file, int depth) const
{
  for (const XmlNode* child = firstChild(); child; child = child->nextSibling())
  {
    child->print(file, depth);
    std::fputc('\n', file);
  }
}

XmlNode* XmlDocument::clone() const
{
  XmlDocument* copy = new (std::nothrow) XmlDocument();
  if (copy)
    *copy = *this;
  return copy;
}

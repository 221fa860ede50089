#pragma once
// Helpers shared by the XML library's tests: printing to a string and a private temporary folder.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <unistd.h>

#include "GameEngine/Managers/Subsystems/Xml/XmlNode.h"

namespace XmlTest
{
// What saveFile(FILE*)/print write, as a string.
inline std::string printed(const XmlNode& node, int depth = 0)
{
  char* buffer = nullptr;
  size_t size = 0;
  FILE* file = open_memstream(&buffer, &size);
  node.print(file, depth);
  std::fclose(file);
  std::string text(buffer, size);
  std::free(buffer);
  return text;
}

inline std::string readFile(const std::string& path)
{
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

inline void writeFile(const std::string& path, const std::string& text)
{
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
}

// A temporary folder removed (with its files) at the end of the test.
class TemporaryFolder
{
public:
  TemporaryFolder()
  {
    char name[] = "/tmp/xmltest-XXXXXX";
    path = mkdtemp(name);
  }
  ~TemporaryFolder()
  {
    for (const std::string& entry : entries())
    {
      const std::string full = path + "/" + entry;
      if (std::remove(full.c_str()) != 0)
        rmdir(full.c_str());
    }
    rmdir(path.c_str());
  }
  std::string file(const std::string& name) const { return path + "/" + name; }
  // Names in the folder (without "." and "..").
  std::vector<std::string> entries() const
  {
    std::vector<std::string> names;
    if (DIR* folder = opendir(path.c_str()))
    {
      while (dirent* entry = readdir(folder))
      {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
          names.push_back(name);
      }
      closedir(folder);
    }
    return names;
  }

  std::string path;
};
} // namespace XmlTest

// Parse throughput of the game's XML library beside TinyXML-2 and pugixml, on a generated
// multi-megabyte data file, on small files laid out like the game's settings files and on the
// game's own XML files (XML/ and Configuration/ of the source tree).
// Run in a Release build: XmlBenchmark [megabytes]

#include "Support/TestPaths.h"

#include <malloc.h>
#include <pugixml.hpp>
#include <tinyxml2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlFile.h"

namespace
{
// A data file in the style of the game's templates: blocks of elements with many numeric
// attributes, layout line breaks, separator comments, some text and entities.
std::string generateDataFile(size_t targetBytes)
{
  std::string text = "<?xml version=\"1.0\" ?>\n<UNITS Number=\"0\">\n";
  const std::string separator = "  <!--" + std::string(111, '*') + "-->\n";
  char line[512];
  for (int i = 0; text.size() < targetBytes; ++i)
  {
    text += separator;
    std::snprintf(line, sizeof(line),
                  "  <UnitData Name=\"Unit_%d\" Mass=\"%d.5\" \n"
                  "             PositionX=\"%g\" PositionY=\"%g\" PositionZ=\"%g\" "
                  "OrientationW=\"1\" OrientationX=\"0\" OrientationY=\"0\" OrientationZ=\"0\">\n",
                  i, i % 1000, i * 0.25, -i * 1.5, i / 3.0);
    text += line;
    for (int k = 0; k < 4; ++k)
    {
      std::snprintf(line, sizeof(line),
                    "    <ComponentData Type=\"%d\" ReloadTime=\"%d\" Scale=\"0.333333\" Label=\"A &amp; B &lt;%d&gt;\" />\n",
                    k, i * 10 + k, k);
      text += line;
    }
    text += "    <Description>A unit of the fleet, number " + std::to_string(i) + ".</Description>\n";
    text += "  </UnitData>\n";
  }
  text += "</UNITS>\n";
  return text;
}

std::string generateSettingsFile()
{
  XmlDocument document;
  XmlElement* root = XmlFile::createDocument(&document, "GRAPHICS", true);
  const char* names[] = {"RenderSystem", "Glow", "Quality", "VisualStyle", "FullScreen", "Cursor", "DepthBuffer",
                         "VSync", "Compositors", "Monitor", "Resolution", "ColourDepth", "FSAA", "Mipmaps"};
  for (const char* name : names)
  {
    XmlFile::addElement(root, name)->setAttribute("Value", "yes");
    XmlFile::addSeparator(root);
  }
  char* buffer = nullptr;
  size_t size = 0;
  FILE* file = open_memstream(&buffer, &size);
  document.saveFile(file);
  std::fclose(file);
  std::string text(buffer, size);
  std::free(buffer);
  return text;
}

// The game's own XML files, each as one text.
std::vector<std::string> readOwnFiles()
{
  std::vector<std::string> texts;
  for (const char* folder : {"XML", "Configuration"})
  {
    const std::filesystem::path root = std::filesystem::path(testPath(GAME_SOURCE_DIR)) / folder;
    std::error_code failure;
    for (std::filesystem::recursive_directory_iterator it(root, failure), end; !failure && it != end;
         it.increment(failure))
    {
      if (!it->is_regular_file() || it->path().extension() != ".xml")
        continue;
      std::ifstream file(it->path(), std::ios::binary);
      std::ostringstream text;
      text << file.rdbuf();
      if (!text.str().empty())
        texts.push_back(text.str());
    }
  }
  return texts;
}

// Seconds taken by `perRun` parses.
double secondsFor(const std::function<bool()>& parse, int perRun)
{
  // Every library starts from the same heap: what the one before it freed goes back first.
  malloc_trim(0);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < perRun; ++i)
  {
    if (!parse())
    {
      std::fprintf(stderr, "parse failed\n");
      std::exit(1);
    }
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  return elapsed.count();
}

// Every library is timed on the same work: parse the text from memory into a tree that holds
// the declaration, the comments, the elements with their attributes and the texts, read every
// name and value once (TinyXML-2 decodes entities and line ends only when a value is first read,
// so a parse that is never read would be timed without that work), and free the tree. The
// checksum of the lengths read must agree between the libraries.
size_t readAll(const XmlNode* node)
{
  size_t sum = node->value().size();
  if (const XmlElement* element = node->toElement())
    for (const XmlAttribute* attribute = element->attributes().first(); attribute; attribute = attribute->next())
      sum += attribute->name().size() + attribute->value().size();
  for (const XmlNode* child = node->firstChild(); child; child = child->nextSibling())
    sum += readAll(child);
  return sum;
}

size_t readAll(const tinyxml2::XMLNode* node)
{
  size_t sum = 0;
  if (const tinyxml2::XMLElement* element = node->ToElement())
  {
    sum += std::strlen(element->Name());
    for (const tinyxml2::XMLAttribute* attribute = element->FirstAttribute(); attribute; attribute = attribute->Next())
      sum += std::strlen(attribute->Name()) + std::strlen(attribute->Value());
  }
  else if (!node->ToDocument() && !node->ToDeclaration())
    sum += std::strlen(node->Value());
  for (const tinyxml2::XMLNode* child = node->FirstChild(); child; child = child->NextSibling())
    sum += readAll(child);
  return sum;
}

size_t readAll(const pugi::xml_node& node)
{
  size_t sum = 0;
  if (node.type() == pugi::node_element)
  {
    sum += std::strlen(node.name());
    for (const pugi::xml_attribute& attribute : node.attributes())
      sum += std::strlen(attribute.name()) + std::strlen(attribute.value());
  }
  else if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata || node.type() == pugi::node_comment)
    sum += std::strlen(node.value());
  for (const pugi::xml_node& child : node.children())
    sum += readAll(child);
  return sum;
}

// The three libraries take turns in every repetition, so that a busy machine slows them alike;
// the best time of each is kept.
// Each parse reads every text of the set once.
void compare(const char* title, const std::vector<std::string>& texts, int repetitions, int perRun)
{
  size_t sums[3] = {0, 0, 0};
  const std::function<bool()> parsers[] = {
    [&] {
      bool parsed = true;
      for (const std::string& text : texts)
      {
        XmlDocument document;
        document.parse(text.c_str());
        parsed = !document.error() && parsed;
        sums[0] = readAll(&document);
      }
      return parsed;
    },
    [&] {
      bool parsed = true;
      for (const std::string& text : texts)
      {
        tinyxml2::XMLDocument document;
        parsed = document.Parse(text.c_str(), text.size()) == tinyxml2::XML_SUCCESS && parsed;
        sums[1] = readAll(&document);
      }
      return parsed;
    },
    [&] {
      bool parsed = true;
      for (const std::string& text : texts)
      {
        pugi::xml_document document;
        parsed = static_cast<bool>(document.load_buffer(text.data(), text.size(),
                                                        pugi::parse_default | pugi::parse_declaration |
                                                          pugi::parse_comments)) &&
                 parsed;
        sums[2] = readAll(document);
      }
      return parsed;
    },
  };
  size_t bytes = 0;
  for (const std::string& text : texts)
    bytes += text.size();
  double best[3] = {1e30, 1e30, 1e30};
  for (int r = 0; r < repetitions; ++r)
    for (int i = 0; i < 3; ++i)
      best[i] = std::min(best[i], secondsFor(parsers[i], perRun));

  const double megabytes = static_cast<double>(bytes) * perRun / (1024.0 * 1024.0);
  std::printf("%s (%zu bytes in %zu files x %d; lengths read: %zu %zu %zu)\n", title, bytes, texts.size(), perRun,
              sums[0], sums[1], sums[2]);
  std::printf("  game XML library  %8.1f MB/s\n", megabytes / best[0]);
  std::printf("  TinyXML-2         %8.1f MB/s   ours / TinyXML-2 = %.2f\n", megabytes / best[1], best[1] / best[0]);
  std::printf("  pugixml           %8.1f MB/s   ours / pugixml   = %.2f\n", megabytes / best[2], best[2] / best[0]);
}
} // namespace

int main(int argc, char** argv)
{
  const double megabytes = argc > 1 ? std::atof(argv[1]) : 8.0;
  const std::string data = generateDataFile(static_cast<size_t>(megabytes * 1024 * 1024));
  const std::string settings = generateSettingsFile();
  compare("Generated data file", {data}, 15, 1);
  compare("Small settings file", {settings}, 15, 2000);
  const std::vector<std::string> ownFiles = readOwnFiles();
  if (ownFiles.empty())
    std::printf("The game's own XML files: none found under %s\n", testPath(GAME_SOURCE_DIR));
  else
    compare("The game's own XML files", ownFiles, 15, 200);
  return 0;
}

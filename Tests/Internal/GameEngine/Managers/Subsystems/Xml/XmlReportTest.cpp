// What the readers log about a data file names the file: through an element of the document read
// from it, or, where the code has no element at hand, through the file the innermost read scope of
// the thread marks.

#include <gtest/gtest.h>

#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReadScope.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReport.h"
#include "Internal/GameEngine/Support/CapturedLog.h"
#include "XmlTestSupport.h"

#include <sstream>
#include <thread>
#include <vector>

namespace
{
// The logged lines without their time stamps and indentation.
std::vector<std::string> loggedLines(const CapturedLog& log)
{
  std::vector<std::string> lines;
  std::istringstream text(log.text());
  std::string line;
  while (std::getline(text, line))
  {
    const size_t start = line.find_first_not_of(' ', 8);
    lines.push_back(start == std::string::npos ? "" : line.substr(start));
  }
  return lines;
}
}

TEST(XmlReport, LinesNameTheElementsFileOrTheInnermostScopesFile)
{
  XmlTest::TemporaryFolder folder;
  const std::string path = folder.file("Gate.xml");
  XmlTest::writeFile(path, "<GATE><GateData NumberOfParticles=\"x\"/></GATE>");
  XmlDocument document(path);
  ASSERT_TRUE(document.loadFile(path));
  XmlDocument memory;
  memory.parse("<GATE/>");

  CapturedLog log;
  logFileLine(document.firstChildElementAny()->firstChildElement("GateData"), "from the element");
  logFileLine(memory.firstChildElementAny(), "from text");
  logFileLine(nullptr, "without an element");
  logReadLine("outside every scope");
  {
    const XmlReadScope outer("Levels/Goals.xml");
    logReadLine("in the goals file");
    {
      const XmlReadScope inner("Gates/Gate0.xml");
      logReadLine("in the template");
      // Another thread has scopes of its own: none here.
      std::thread([] { logReadLine("on another thread"); }).join();
    }
    logReadLine("in the goals file again");
  }
  logReadLine("after the scopes");

  const std::vector<std::string> expected = {
      "File \"" + path + "\": from the element",
      "File XML text: from text",
      "without an element",
      "outside every scope",
      "File \"Levels/Goals.xml\": in the goals file",
      "File \"Gates/Gate0.xml\": in the template",
      "on another thread",
      "File \"Levels/Goals.xml\": in the goals file again",
      "after the scopes",
  };
  EXPECT_EQ(loggedLines(log), expected);
}

// A counted list reads the smaller of its "Number" and the entries it holds, and any difference
// (negative, missing, past or short of the entries) is said once with the file.
TEST(XmlReport, ListCountsThatDifferFromTheirEntriesAreSaidWithTheFile)
{
  XmlTest::TemporaryFolder folder;
  const struct
  {
    const char* list;
    int read;
    const char* logged; // null: nothing said
  } cases[] = {
    {"<L Number=\"2\"><E/><!--c--><X/><E/></L>", 2, "\"L\" names 2 entries but holds 3; 2 are read"},
    {"<L Number=\"3\"><E/><X/><E/></L>", 3, nullptr},
    {"<L Number=\"2147483647\"><E/></L>", 1, "\"L\" names 2147483647 entries but holds 1; 1 are read"},
    {"<L Number=\"-1\"><E/></L>", 0, "\"L\" names -1 entries but holds 1; 0 are read"},
    {"<L Number=\"-1\" />", 0, "\"L\" names -1 entries but holds 0; 0 are read"},
    {"<L><E/></L>", 0, "\"L\" names 0 entries but holds 1; 0 are read"},
    {"<L />", 0, nullptr},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.list);
    const std::string path = folder.file("List.xml");
    XmlTest::writeFile(path, c.list);
    XmlDocument document(path);
    ASSERT_TRUE(document.loadFile(path));
    const XmlElement* list = document.firstChildElement("L");
    CapturedLog log;
    EXPECT_EQ(readListCount(list, countElements(list->firstChildElementAny(), nullptr), "\"L\"", "entries"), c.read);
    if (c.logged)
      EXPECT_EQ(log.count("File \"" + path + "\": " + c.logged), 1) << log.text();
    else
      EXPECT_EQ(log.text().find("names"), std::string::npos) << log.text();
  }
  // Only the entries of a name, from the first on.
  XmlDocument document;
  document.parse("<L><A/><B/><A/></L>");
  EXPECT_EQ(countElements(document.firstChildElement("L")->firstChildElementAny(), "A"), 2);
  EXPECT_EQ(countElements(nullptr, nullptr), 0);
}

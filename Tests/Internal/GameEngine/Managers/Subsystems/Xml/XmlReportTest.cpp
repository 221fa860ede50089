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

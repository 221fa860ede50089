// The reading and writing pattern of the game's settings and data files.

#include <gtest/gtest.h>

#include <OgreVector.h>

#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlFile.h"
#include "Internal/GameEngine/Support/CapturedLog.h"
#include "XmlTestSupport.h"

namespace
{
// A small settings record read and written the way the game's settings files are.
struct Settings
{
  // The initial values are the defaults: read changes a member only when the file gives a usable
  // value for it.
  int volume = 80;
  float scale = 1.0f;
  std::string music = "yes";
  Ogre::Vector3 position = Ogre::Vector3(1, 2, 3);

  // Builds the whole tree in memory and saves it in one go. The order of the calls is the order in
  // the file, and the result is that of the save, so the caller learns of a failure.
  bool write(const std::string& path) const
  {
    XmlDocument document;
    XmlElement* root = XmlFile::createDocument(&document, "SOUND", true);
    XmlFile::addElement(root, "MASTERVOLUME")->setIntAttribute("Value", volume);
    XmlFile::addSeparator(root);
    XmlFile::addElement(root, "MUSICENABLED")->setAttribute("Value", music.c_str());
    XmlFile::addSeparator(root);
    XmlElement* data = XmlFile::addElement(root, "ListenerData");
    data->setFloatAttribute("Scale", scale);
    // Goes between Scale and Position, so the three position attributes start a new line under the
    // element.
    XmlFile::addLineBreak(data, 13);
    // Written as three attributes, PositionX, PositionY and PositionZ; read asks for them with the
    // same prefix.
    data->setVector3Attribute("Position", position);
    XmlFile::addSeparator(root);
    return XmlFile::save(document, path);
  }

  // Each element is looked up by itself, so a missing one costs its own values and the others are
  // still read.
  void read(const std::string& path)
  {
    XmlDocument document(path);
    XmlElement* root = XmlFile::loadRoot(&document, path, "SOUND");
    // Null covers a missing file, a malformed one and one with another root; all members then stay
    // as they are.
    if (!root)
      return;
    if (XmlElement* element = root->firstChildElement("MASTERVOLUME"))
      element->queryIntAttribute("Value", &volume);
    if (XmlElement* element = root->firstChildElement("MUSICENABLED"))
      element->queryStringAttribute("Value", &music);
    if (XmlElement* element = root->firstChildElement("ListenerData"))
    {
      element->queryFloatAttribute("Scale", &scale);
      element->queryVector3Attribute("Position", &position);
    }
  }
};

class XmlFileConventions : public ::testing::Test
{
protected:
  XmlTest::TemporaryFolder folder;
};

TEST_F(XmlFileConventions, WrittenSettingsReadBackWithTheSameValues)
{
  Settings written;
  written.volume = 35;
  // A third has no short decimal form and is written with six significant digits as 0.333333, so
  // what is read back is not the same float.
  written.scale = 1.0f / 3.0f;
  written.music = "no";
  written.position = Ogre::Vector3(-1.25f, 1e-5f, 1234.5f);
  const std::string path = folder.file("Sound.xml");
  ASSERT_TRUE(written.write(path));

  const std::string stars(111, '*');
  // The first star line comes from createDocument and the other three from the addSeparator calls
  // in write.
  EXPECT_EQ("<?xml version=\"1.0\" ?>\n"
            "<SOUND>\n"
            "  <!--" + stars + "-->\n"
            "  <MASTERVOLUME Value=\"35\" />\n"
            "  <!--" + stars + "-->\n"
            "  <MUSICENABLED Value=\"no\" />\n"
            "  <!--" + stars + "-->\n"
            "  <ListenerData Scale=\"0.333333\" \n"
            "                  PositionX=\"-1.25\" PositionY=\"1e-05\" PositionZ=\"1234.5\" />\n"
            "  <!--" + stars + "-->\n"
            "</SOUND>\n",
            XmlTest::readFile(path));

  Settings read;
  read.read(path);
  EXPECT_EQ(35, read.volume);
  // Compared with the written digits, not with written.scale: the rounding to six digits is larger
  // than the few units in the last place this check allows.
  EXPECT_FLOAT_EQ(0.333333f, read.scale);
  EXPECT_EQ("no", read.music);
  // These components fit in six significant digits, so they come back exactly and can be compared
  // with ==.
  EXPECT_EQ(written.position, read.position);
}

TEST_F(XmlFileConventions, MissingOrBrokenPartsLeaveTheValuesAsTheyWere)
{
  const struct
  {
    const char* name;
    const char* content; // null: no file
  } cases[] = {
    {"missing file", nullptr},
    {"empty file", ""},
    {"malformed", "<SOUND><MASTERVOLUME Value=\"1\"</SOUND>"},
    {"other root", "<GRAPHICS><MASTERVOLUME Value=\"1\" /></GRAPHICS>"},
    {"missing elements", "<SOUND><!--x--></SOUND>"},
    {"missing attributes", "<SOUND><MASTERVOLUME /><ListenerData PositionX=\"1\" /></SOUND>"},
    {"wrong types", "<SOUND><MASTERVOLUME Value=\"loud\" /><ListenerData Scale=\"big\" /></SOUND>"},
  };
  for (const auto& test : cases)
  {
    SCOPED_TRACE(test.name);
    const std::string path = folder.file("case.xml");
    // The cases share one path, so the file of the case before is removed. For the first there is
    // none, and the result of remove is ignored.
    std::remove(path.c_str());
    if (test.content)
      XmlTest::writeFile(path, test.content);
    // Starts from the defaults in each case. With "loud" as the volume, for example, the query
    // refuses the text and 80 remains.
    Settings settings;
    settings.read(path);
    const Settings defaults;
    EXPECT_EQ(defaults.volume, settings.volume);
    EXPECT_EQ(defaults.scale, settings.scale);
    EXPECT_EQ(defaults.music, settings.music);
    // A partly present vector keeps the components it has (X) and leaves the rest.
    EXPECT_EQ(defaults.position.y, settings.position.y);
    EXPECT_EQ(defaults.position.z, settings.position.z);
  }
}

// Mended: a file that was not there said nothing, so a deleted data file passed unnoticed. A
// missing file and one without the root asked for are each said with their path.
TEST_F(XmlFileConventions, AMissingFileOrAnotherRootIsSaidWithThePath)
{
  // Has to exist before the first loadRoot, or the line about the missing file would not be
  // captured.
  CapturedLog log;
  const std::string path = folder.file("gone.xml");
  std::remove(path.c_str());
  XmlDocument document(path);
  EXPECT_EQ(nullptr, XmlFile::loadRoot(&document, path, "SOUND"));
  EXPECT_EQ(1, log.count("\"" + path + "\" is missing: nothing is taken from it."));
  XmlTest::writeFile(path, "<GRAPHICS />");
  XmlDocument other(path);
  EXPECT_EQ(nullptr, XmlFile::loadRoot(&other, path, "SOUND"));
  // Only the start of the line is matched, up to the bracket, so the wording of the reason is left
  // open.
  EXPECT_EQ(1, log.count("\"" + path + "\" cannot be read (")) << log.text();
}

TEST_F(XmlFileConventions, RootOfAnyName)
{
  const std::string path = folder.file("any.xml");
  // A declaration and a comment stand before the root, so the first node of the document is not
  // the element wanted.
  XmlTest::writeFile(path, "<?xml version=\"1.0\" ?>\n<!--c-->\n<PROFILE number=\"2\" />\n");
  XmlDocument document(path);
  // A null name takes the root element whatever it is called; its name is then read from value().
  XmlElement* root = XmlFile::loadRoot(&document, path, nullptr);
  ASSERT_NE(nullptr, root);
  EXPECT_EQ("PROFILE", root->value());
}
} // namespace

// Typed attributes: number texts, result codes, vectors and quaternions.

#include <gtest/gtest.h>

#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <functional>

#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "Internal/GameEngine/Support/CapturedLog.h"
#include "Support/TestPaths.h"

namespace
{
TEST(XmlElement, SettersWriteDecimalAndSixDigitTexts)
{
  XmlElement element("E");
  const struct
  {
    const char* name;
    std::function<void()> set;
    const char* text;
  } cases[] = {
    {"I", [&] { element.setIntAttribute("I", -7); }, "-7"},
    {"Imin", [&] { element.setIntAttribute("Imin", INT_MIN); }, "-2147483648"},
    {"U", [&] { element.setUnsignedAttribute("U", 4294967295u); }, "4294967295"},
    {"L", [&] { element.setInt64Attribute("L", -9007199254740993LL); }, "-9007199254740993"},
    {"F1", [&] { element.setFloatAttribute("F1", 2.0f); }, "2"},
    {"F2", [&] { element.setFloatAttribute("F2", 0.1f); }, "0.1"},
    {"F3", [&] { element.setFloatAttribute("F3", 0.5f); }, "0.5"},
    {"F4", [&] { element.setFloatAttribute("F4", 100.0f); }, "100"},
    {"F5", [&] { element.setFloatAttribute("F5", 1.0f / 3.0f); }, "0.333333"},
    {"F6", [&] { element.setFloatAttribute("F6", 1234567.0f); }, "1.23457e+06"},
    {"F7", [&] { element.setFloatAttribute("F7", 0.00001f); }, "1e-05"},
    {"F8", [&] { element.setFloatAttribute("F8", 123456.0f); }, "123456"},
    {"F9", [&] { element.setFloatAttribute("F9", -0.0001f); }, "-0.0001"},
  };
  for (const auto& test : cases)
  {
    SCOPED_TRACE(test.name);
    test.set();
    ASSERT_NE(nullptr, element.attribute(test.name));
    EXPECT_EQ(test.text, *element.attribute(test.name));
  }

  // A value set twice occupies one attribute.
  element.setIntAttribute("I", 5);
  int count = 0;
  for (const XmlAttribute* a = element.attributes().first(); a; a = a->next())
    count += a->name() == "I";
  EXPECT_EQ(1, count);
  EXPECT_EQ("5", *element.attribute("I"));
}

// The attribute list is walked both ways; an attribute with an empty name and value is one like
// any other (it once ended the walk and hid every attribute after it), and removing the first,
// a middle or the last attribute keeps both walks whole.
TEST(XmlElement, AttributeListWalksBothWaysThroughEveryAttribute)
{
  XmlElement element("E");
  for (const char* name : {"A", "", "B", "C"})
    element.setAttribute(std::string(name), std::string());
  const auto walk = [&](bool forward) {
    std::string names;
    for (const XmlAttribute* a = forward ? element.attributes().first() : element.attributes().last(); a;
         a = forward ? a->next() : a->previous())
      names += "[" + a->name() + "]";
    return names;
  };
  EXPECT_EQ("[A][][B][C]", walk(true));
  EXPECT_EQ("[C][B][][A]", walk(false));
  for (const char* removed : {"", "A", "C"})
  {
    XmlAttribute* attribute = element.attributes().find(removed);
    ASSERT_NE(nullptr, attribute);
    element.attributes().remove(attribute);
    delete attribute;
  }
  EXPECT_EQ("[B]", walk(true));
  EXPECT_EQ("[B]", walk(false));
}

TEST(XmlElement, ScalarQueriesReportFoundMissingOrWrongType)
{
  const struct
  {
    const char* text; // null: no attribute
    int result;
    int intValue;     // 99 = untouched
    float floatValue; // 99 = untouched
  } cases[] = {
    {nullptr, 1, 99, 99.0f},
    {"42", 0, 42, 42.0f},
    {" 42", 0, 42, 42.0f},
    {"+42", 0, 42, 42.0f},
    {"-7", 0, -7, -7.0f},
    // Characters after the number: refused (it was read as 12 without a line), blanks not.
    {"12abc", 2, 99, 99.0f},
    {"12 ", 0, 12, 12.0f},
    {"0.5x", 2, 99, 99.0f},
    {"1.0", 0, 1, 1.0f}, // an integer's fraction, as the files have it
    {"0.75", 0, 0, 0.75f},
    {"1e3", 0, 1, 1000.0f},
    {"abc", 2, 99, 99.0f},
    {"", 2, 99, 99.0f},
    {"-", 2, 99, 99.0f},
    // Not finite: no number of the game's files, and NaN would pass every clamp unchanged.
    {"nan", 2, 99, 99.0f},
    {"-NaN", 2, 99, 99.0f},
    {"nan(7)", 2, 99, 99.0f},
    {"inf", 2, 99, 99.0f},
    {" -Infinity", 2, 99, 99.0f},
  };
  for (const auto& test : cases)
  {
    SCOPED_TRACE(test.text ? test.text : "(missing)");
    XmlElement element("E");
    if (test.text)
      element.setAttribute("V", test.text);
    int intValue = 99;
    float floatValue = 99.0f;
    EXPECT_EQ(test.result, element.queryIntAttribute("V", &intValue));
    EXPECT_EQ(test.intValue, intValue);
    EXPECT_EQ(test.result, element.queryFloatAttribute("V", &floatValue));
    EXPECT_FLOAT_EQ(test.floatValue, floatValue);
  }
}

TEST(XmlElement, SixtyFourBitAndStringQueries)
{
  XmlElement element("E");
  element.setInt64Attribute("Score", 123456789012345LL);
  element.setAttribute("Name", "Zor");
  element.setAttribute("Huge", "99999999999999999999999");
  int64_t score = 0;
  EXPECT_EQ(0, element.queryInt64Attribute("Score", &score));
  EXPECT_EQ(123456789012345LL, score);
  EXPECT_EQ(1, element.queryInt64Attribute("Missing", &score));
  EXPECT_EQ(2, element.queryInt64Attribute("Name", &score));
  EXPECT_EQ(123456789012345LL, score);
  // Out of range: no undefined conversion, the value is kept.
  int small = 3;
  EXPECT_EQ(2, element.queryIntAttribute("Huge", &small));
  EXPECT_EQ(3, small);
  EXPECT_EQ(2, element.queryIntAttribute("Score", &small));

  std::string name = "default";
  EXPECT_EQ(1, element.queryStringAttribute("Missing", &name));
  EXPECT_EQ("default", name);
  EXPECT_EQ(0, element.queryStringAttribute("Name", &name));
  EXPECT_EQ("Zor", name);
}

TEST(XmlElement, VectorsAndQuaternionsUseComponentAttributes)
{
  XmlElement element("E");
  element.setVector3Attribute("Position", Ogre::Vector3(1.5f, -2.0f, 1.0f / 3.0f));
  element.setQuaternionAttribute("Orientation", Ogre::Quaternion(0.5f, 0.5f, -0.5f, 0.5f));
  std::vector<std::string> names;
  for (const XmlAttribute* a = element.attributes().first(); a; a = a->next())
    names.push_back(a->name() + "=" + a->value());
  EXPECT_EQ((std::vector<std::string>{"PositionX=1.5", "PositionY=-2", "PositionZ=0.333333", "OrientationW=0.5",
                                      "OrientationX=0.5", "OrientationY=-0.5", "OrientationZ=0.5"}),
            names);

  Ogre::Vector3 position(0, 0, 0);
  Ogre::Quaternion orientation(1, 0, 0, 0);
  EXPECT_TRUE(element.hasVector3Attribute("Position"));
  EXPECT_TRUE(element.hasQuaternionAttribute("Orientation"));
  EXPECT_FALSE(element.hasQuaternionAttribute("Position"));
  EXPECT_EQ(0, element.queryVector3Attribute("Position", &position));
  EXPECT_EQ(Ogre::Vector3(1.5f, -2.0f, 0.333333f), position);
  EXPECT_EQ(0, element.queryQuaternionAttribute("Orientation", &orientation));
  EXPECT_EQ(Ogre::Quaternion(0.5f, 0.5f, -0.5f, 0.5f), orientation);

  // A missing component ends the query; those before it are stored.
  XmlElement partial("E");
  partial.setAttribute("PX", "4");
  partial.setAttribute("PZ", "6");
  Ogre::Vector3 value(1, 2, 3);
  EXPECT_FALSE(partial.hasVector3Attribute("P"));
  EXPECT_EQ(1, partial.queryVector3Attribute("P", &value));
  EXPECT_EQ(Ogre::Vector3(4, 2, 3), value);

  // A component that does not parse: the others are stored, the result is 2.
  partial.setAttribute("PY", "up");
  EXPECT_EQ(2, partial.queryVector3Attribute("P", &value));
  EXPECT_EQ(Ogre::Vector3(4, 2, 6), value);
  partial.setAttribute("PY", "nan");
  EXPECT_EQ(2, partial.queryVector3Attribute("P", &value));
  EXPECT_EQ(Ogre::Vector3(4, 2, 6), value);
  Ogre::Quaternion untouched(1, 0, 0, 0);
  EXPECT_EQ(1, partial.queryQuaternionAttribute("P", &untouched));
  EXPECT_EQ(Ogre::Quaternion(1, 0, 0, 0), untouched);
}
} // namespace

namespace
{
// A file with numbers the game cannot use, read back through the typed and the ranged queries.
TEST(XmlElement, UnusableNumbersAreRefusedOrClampedWithOneLineNamingTheFileAndAttribute)
{
  const std::string path = temporaryPath("XmlElementLimits.xml").string();
  std::ofstream(path) << "<ROOT><Data Huge=\"1e38\" Tiny=\"-1e38\" Big=\"20000000\" Text=\"heavy\" Empty=\"\" "
                         "Count=\"100000\" Negative=\"-4\" Mass=\"5e6\" Fine=\"3\" ScaleX=\"0\" ScaleY=\"-2\" "
                         "ScaleZ=\"2\" TurnW=\"0\" TurnX=\"0\" TurnY=\"0\" TurnZ=\"0\"/></ROOT>";
  CapturedLog log;
  {
    XmlDocument document;
    ASSERT_TRUE(document.loadFile(path));
    const XmlElement* data = document.firstChildElementAny()->firstChildElement("Data");
    ASSERT_NE(data, nullptr);
    struct FloatCase
    {
      const char* name;
      int result;
      float value; // 7 = the default kept
    };
    for (const FloatCase& c : {FloatCase{"Huge", 2, 7.0f}, FloatCase{"Tiny", 2, 7.0f}, FloatCase{"Big", 2, 7.0f},
                               FloatCase{"Text", 2, 7.0f}, FloatCase{"Empty", 2, 7.0f}, FloatCase{"Fine", 0, 3.0f}})
    {
      float value = 7.0f;
      EXPECT_EQ(data->queryFloatAttribute(c.name, &value), c.result) << c.name;
      EXPECT_EQ(value, c.value) << c.name;
    }
    int count = 1;
    EXPECT_EQ(data->queryIntAttribute("Count", &count, 0, 100), 0);
    EXPECT_EQ(count, 100);
    int negative = 1;
    data->queryIntAttribute("Negative", &negative, 0, 100);
    EXPECT_EQ(negative, 0);
    int fine = 1;
    data->queryIntAttribute("Fine", &fine, 0, 100);
    EXPECT_EQ(fine, 3);
    float mass = 1.0f;
    data->queryFloatAttribute("Mass", &mass, 0.0f, 1e6f);
    EXPECT_EQ(mass, 1e6f);
    Ogre::Vector3 scale(1.0f, 1.0f, 1.0f);
    data->queryVector3Attribute("Scale", &scale, 0.001f, 10.0f);
    EXPECT_EQ(scale, Ogre::Vector3(0.001f, 0.001f, 2.0f));
    // A rotation of no length would turn into NaN when normalised: the value stays.
    Ogre::Quaternion turn(Ogre::Quaternion::IDENTITY);
    EXPECT_EQ(data->queryQuaternionAttribute("Turn", &turn), 2);
    EXPECT_EQ(turn, Ogre::Quaternion::IDENTITY);
  }
  std::filesystem::remove(path);
  // One line for each value not used as it stands, naming the file and the attribute.
  for (const char* name : {"Huge", "Tiny", "Big", "Text", "Empty", "Count", "Negative", "Mass", "ScaleX", "ScaleY", "Turn"})
    EXPECT_EQ(log.count("File \"" + path + "\": attribute \"" + std::string(name) + "\""), 1) << name << "\n" << log.text();
  EXPECT_EQ(log.count("\"Fine\""), 0);
  EXPECT_EQ(log.count("\"ScaleZ\""), 0);
}
}

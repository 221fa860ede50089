// Parsing text and files into the document tree: error ids and locations, entities,
// white space, encodings and file loading.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "GameEngine/Managers/Subsystems/Xml/XmlComment.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDeclaration.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlFile.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlText.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlUnknown.h"
#include "XmlTestSupport.h"

namespace
{
struct ErrorCase
{
  const char* text;
  int id;
  int row;
  int column;
};

TEST(XmlParser, RecordsTheFirstErrorWithItsLocation)
{
  const ErrorCase cases[] = {
    {"", 13, -1, -1},
    {"  \n\t ", 13, -1, -1},
    {"<a></a >", 9, 0, 3},                          // no white space before the end tag's '>'
    {"<a>\n\t<b x='1'></c>\n</a>", 9, 1, 13},        // tab moves to column 4
    {"<a/ >", 8, 0, 3},
    {"<a x=1 y/>", 7, 0, 8},                        // attribute without '='
    {"<a v=1\"2/>", 7, 0, 6},                       // quote inside an unquoted value
    {"<a x=\"&#x4G;\"/>", 4, 0, 3},                 // malformed character reference
    {"<a x=\"1\"", 4, 0, 3},                        // text ends inside the attribute
    {"<a><b", 5, 0, 4},                             // text ends right after the name
    {"<a><b>", 6, 0, 6},                            // content ends directly after a child
    {"<a><!-- never closed", 6, 0, 20},
    {"<a>\n  <b />\n", 6, 2, 0},                    // the root is never closed: a torn file
    {"<a> text  ", 6, 0, 10},
    {"<?xml version=\"1.0\"?>\n<a>\xC3\xA9\xC3\xA9\xC3\xA9</b>", 9, 1, 6}, // UTF-8: one column per character
    {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<a>\xC3\xA9\xC3\xA9\xC3\xA9</b>", 9, 1, 9}, // legacy: per byte
    {"\xEF\xBB\xBF<a>\xEF\xBB\xBFx</b>", 9, 0, 4},  // byte-order marks take no column
  };
  for (const ErrorCase& test : cases)
  {
    SCOPED_TRACE(test.text);
    XmlDocument document;
    document.parse(test.text);
    EXPECT_TRUE(document.error());
    EXPECT_EQ(test.id, document.errorId());
    EXPECT_EQ(XmlBase::errorDescriptions[test.id], document.errorDesc());
    EXPECT_EQ(test.row, document.errorRow());
    EXPECT_EQ(test.column, document.errorCol());
  }
}

TEST(XmlParser, AcceptsWellFormedAndForgivingText)
{
  const char* texts[] = {
    "<a></a>",
    "<a/>",
    "<a/> trailing text that is ignored",
    "<!DOCTYPE a><a/>",
    "<a x=1 y='2' z=\"3\"/>",
  };
  for (const char* text : texts)
  {
    SCOPED_TRACE(text);
    XmlDocument document;
    document.parse(text);
    EXPECT_FALSE(document.error()) << document.errorDesc();
    EXPECT_NE(nullptr, document.firstChildElement("a"));
  }
}

TEST(XmlParser, KeepsNodesReadBeforeAnErrorAndClearsTheErrorOnTheNextParse)
{
  XmlDocument document;
  document.parse("<a><b/><c x=1 x=2/></a>");
  // The repeated attribute fails <c> without an error of its own; the enclosing content reports it.
  EXPECT_EQ(6, document.errorId());
  XmlElement* a = document.firstChildElement("a");
  ASSERT_NE(nullptr, a);
  EXPECT_NE(nullptr, a->firstChildElement("b"));
  XmlElement* c = a->firstChildElement("c");
  ASSERT_NE(nullptr, c);
  EXPECT_EQ("2", *c->attribute("x"));

  document.clear();
  document.parse("<a/>");
  EXPECT_FALSE(document.error());
  EXPECT_EQ(0, document.errorId());
}

struct ValueCase
{
  const char* text;
  const char* expected;
};

TEST(XmlParser, DecodesEntitiesInAttributeValues)
{
  const ValueCase cases[] = {
    {"<a v=\"&lt;&gt;&amp;&quot;&apos;\"/>", "<>&\"'"},
    {"<a v=\"x&foo;y\"/>", "xfoo;y"}, // an unknown entity loses its ampersand
    {"<a v=\"&#65;&#x41;\"/>", "AA"},
    {"<a v='say \"hi\"'/>", "say \"hi\""},
    {"<a v=\"  keep   blanks \"/>", "  keep   blanks "},
    {"<?xml version=\"1.0\"?><a v=\"&#xE9;&#x20AC;\"/>", "\xC3\xA9\xE2\x82\xAC"}, // UTF-8 mode
    {"<a v=\"&#xE9;&#x20AC;\"/>", "\xE9\xAC"}, // undetermined (no declaration, no mark): low byte
    {"<?xml version=\"1.0\" encoding=\"windows-1252\"?><a v=\"&#xE9;\"/>", "\xE9"}, // legacy: one byte
  };
  for (const ValueCase& test : cases)
  {
    SCOPED_TRACE(test.text);
    XmlDocument document;
    document.parse(test.text);
    ASSERT_FALSE(document.error()) << document.errorDesc();
    const XmlElement* a = document.firstChildElement("a");
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, a->attribute("v"));
    EXPECT_EQ(test.expected, *a->attribute("v"));
  }
}

TEST(XmlParser, CondensesTextAndKeepsCdataAndCommentsAsWritten)
{
  XmlDocument document;
  document.parse("<a>  one \t\n   two  <!--x &lt; y--><![CDATA[<b>&amp;]]></a>");
  ASSERT_FALSE(document.error()) << document.errorDesc();
  const XmlNode* child = document.firstChildElement("a")->firstChild();
  ASSERT_NE(nullptr, child->toText());
  EXPECT_EQ("one two", child->value());
  EXPECT_FALSE(child->toText()->cdata());
  child = child->nextSibling();
  ASSERT_NE(nullptr, child->toComment());
  EXPECT_EQ("x < y", child->value()); // entities in comments are decoded
  child = child->nextSibling();
  ASSERT_NE(nullptr, child->toText());
  EXPECT_TRUE(child->toText()->cdata());
  EXPECT_EQ("<b>&amp;", child->value());
}

TEST(XmlParser, SortsOutNodeKinds)
{
  XmlDocument document;
  document.parse("<?XML version='1.0' standalone='yes'?>\n<!DOCTYPE x>\n<!-- c -->\n<root/>");
  ASSERT_FALSE(document.error()) << document.errorDesc();
  const XmlNode* node = document.firstChild();
  ASSERT_NE(nullptr, node->toDeclaration());
  EXPECT_EQ("1.0", node->toDeclaration()->version());
  EXPECT_EQ("yes", node->toDeclaration()->standalone());
  node = node->nextSibling();
  ASSERT_NE(nullptr, node->toUnknown());
  EXPECT_EQ("!DOCTYPE x", node->value());
  node = node->nextSibling();
  ASSERT_NE(nullptr, node->toComment());
  EXPECT_EQ(" c ", node->value());
  node = node->nextSibling();
  ASSERT_NE(nullptr, node->toElement());
  EXPECT_EQ(nullptr, node->toComment());
  EXPECT_EQ(nullptr, node->nextSibling());
}

TEST(XmlParser, DeclarationChoosesUtf8OrLegacy)
{
  // In UTF-8 mode a two-byte character takes one column; otherwise each byte does. Without a
  // declaration or byte-order mark the encoding stays undetermined.
  const struct
  {
    const char* declaration;
    int column;
  } cases[] = {
    {"", 5}, {"<?xml version=\"1.0\"?>", 4}, {"<?xml version=\"1.0\" encoding=\"utf-8\"?>", 4},
    {"<?xml version=\"1.0\" encoding=\"Utf8\"?>", 4}, {"<?xml version=\"1.0\" encoding=\"latin1\"?>", 5},
  };
  for (const auto& test : cases)
  {
    SCOPED_TRACE(test.declaration);
    XmlDocument document;
    const std::string text = std::string(test.declaration) + "\n<a>\xC3\xA9</b>";
    document.parse(text.c_str());
    EXPECT_EQ(9, document.errorId());
    EXPECT_EQ(test.column, document.errorCol());
  }
}

class XmlLoading : public ::testing::Test
{
protected:
  XmlTest::TemporaryFolder folder;
};

TEST_F(XmlLoading, ReportsMissingEmptyAndUnreadableFiles)
{
  const struct
  {
    const char* name;
    bool created;
    std::string content;
    int id;
  } cases[] = {
    {"missing.xml", false, "", 2},
    {"empty.xml", true, "", 13},
    {"blank.xml", true, " \r\n\t", 13},
    {"zero.xml", true, std::string("\0<a/>", 5), 13}, // a zero byte ends the text
  };
  for (const auto& test : cases)
  {
    SCOPED_TRACE(test.name);
    if (test.created)
      XmlTest::writeFile(folder.file(test.name), test.content);
    XmlDocument document;
    EXPECT_FALSE(document.loadFile(folder.file(test.name)));
    EXPECT_EQ(test.id, document.errorId());
    EXPECT_EQ(folder.file(test.name), document.value());
  }
  XmlDocument directory;
  EXPECT_FALSE(directory.loadFile(folder.path));
  EXPECT_EQ(2, directory.errorId());
}

TEST_F(XmlLoading, NormalisesLineEndsAndStopsAtAZeroByte)
{
  const std::string path = folder.file("lines.xml");
  XmlTest::writeFile(path, std::string("<a>\r\n<b/>\r<c x=\"1\r\n2\"/>\r\n</a>\0<garbage", 38));
  XmlDocument document(path);
  ASSERT_TRUE(document.loadFile(path)) << document.errorDesc();
  const XmlElement* a = document.firstChildElement("a");
  ASSERT_NE(nullptr, a);
  ASSERT_NE(nullptr, a->firstChildElement("b"));
  EXPECT_EQ("1\n2", *a->firstChildElement("c")->attribute("x"));
  EXPECT_EQ(nullptr, document.firstChildElement("garbage"));

  // Rows are counted over the normalised text.
  XmlTest::writeFile(path, "<a>\r\n\r\n  <b></c>\r</a>");
  EXPECT_FALSE(document.loadFile(path));
  EXPECT_EQ(9, document.errorId());
  EXPECT_EQ(2, document.errorRow());
  EXPECT_EQ(5, document.errorCol());
}

TEST_F(XmlLoading, ByteOrderMarkSelectsUtf8AndIsWrittenBack)
{
  const std::string path = folder.file("bom.xml");
  XmlTest::writeFile(path, "\xEF\xBB\xBF<a v=\"&#xE9;\"/>");
  XmlDocument document;
  ASSERT_TRUE(document.loadFile(path));
  EXPECT_TRUE(document.useByteOrderMark());
  EXPECT_EQ("\xC3\xA9", *document.firstChildElement("a")->attribute("v"));
  ASSERT_TRUE(document.saveFile(path));
  EXPECT_EQ("\xEF\xBB\xBF<a v=\"\xC3\xA9\" />\n", XmlTest::readFile(path));
}

// Nesting is limited to 1000 elements: deeper input fails with error 4 instead of exhausting the
// stack (300 kB of open tags used to end the program).
TEST(XmlParser, RefusesElementsNestedTooDeep)
{
  const auto nested = [](int depth, bool closed) {
    std::string text;
    for (int i = 0; i < depth; ++i)
      text += "<a>";
    for (int i = 0; closed && i < depth; ++i)
      text += "</a>";
    return text;
  };
  XmlDocument allowed;
  allowed.parse(nested(1000, true).c_str());
  EXPECT_FALSE(allowed.error()) << allowed.errorDesc();

  XmlDocument tooDeep;
  tooDeep.parse(nested(1001, true).c_str());
  EXPECT_EQ(4, tooDeep.errorId());
  EXPECT_EQ(0, tooDeep.errorRow());
  EXPECT_EQ(3000, tooDeep.errorCol());
  ASSERT_NE(nullptr, tooDeep.firstChildElement("a")); // what was read stays

  XmlDocument hostile;
  hostile.parse(nested(100000, false).c_str());
  EXPECT_EQ(4, hostile.errorId());
}

// Malformed input never reads past the text: every prefix of a document parses or fails cleanly.
TEST(XmlParser, EveryTruncationOfADocumentEndsCleanly)
{
  const std::string text =
    "\xEF\xBB\xBF<?xml version=\"1.0\" ?>\n<!DOCTYPE x>\n<ROOT a=\"1&amp;\" b='&#x41;' c=d>\n"
    "  <!--****-->\n  <Child \xC3\xA9=\"\xE2\x82\xAC\">text &lt; more<![CDATA[raw]]></Child>\n</ROOT>\n";
  for (size_t length = 0; length <= text.size(); ++length)
  {
    // A heap copy of exactly the prefix, so that a read past its end is caught by sanitizers.
    std::unique_ptr<char[]> prefix(new char[length + 1]);
    std::memcpy(prefix.get(), text.data(), length);
    prefix[length] = '\0';
    XmlDocument document;
    document.parse(prefix.get());
    if (length == text.size())
    {
      EXPECT_FALSE(document.error()) << document.errorDesc();
    }
  }
}
// A document whose tree fills many of the parser's largest memory blocks reads whole, prints
// back as it was written and reads again into the same document.
TEST(XmlParser, ALargeDocumentReadsWholeAndAgain)
{
  std::string text = "<ROOT>";
  for (int i = 0; i < 40000; ++i)
    text += "<Entry Index=\"" + std::to_string(i) + "\" Label=\"a label longer than a short string\"/>";
  text += "</ROOT>";
  XmlDocument document;
  for (int pass = 0; pass < 2; ++pass)
  {
    document.parse(text.c_str());
    ASSERT_FALSE(document.error()) << document.errorDesc();
    const XmlElement* root = document.firstChildElement("ROOT");
    ASSERT_NE(nullptr, root);
    int count = 0;
    for (const XmlElement* entry = root->firstChildElement("Entry"); entry; entry = entry->nextSiblingElement("Entry"))
    {
      ASSERT_EQ(std::to_string(count), *entry->attribute(std::string("Index")));
      ++count;
    }
    EXPECT_EQ(40000, count);
  }
}

// A settings file cut off anywhere (a crash while it was copied, a full disk) either fails or,
// cut only in its last line break, reads as the whole: no cut gives a root that looks complete.
TEST(XmlParser, EveryCutOffSettingsFileFailsOrEqualsTheWhole)
{
  XmlDocument written;
  XmlElement* root = XmlFile::createDocument(&written, "GRAPHICS", true);
  for (const char* key : {"RENDERSYSTEMTYPE", "ISFULLSCREEN", "RESOLUTIONX", "BACKUPSCREENSHOTSCALE"})
  {
    XmlFile::addElement(root, key)->setAttribute("Value", "1280");
    XmlFile::addSeparator(root);
  }
  const std::string whole = XmlTest::printed(written);
  int accepted = 0;
  for (size_t length = 0; length <= whole.size(); ++length)
  {
    const std::string text = whole.substr(0, length);
    XmlDocument document;
    document.parse(text.c_str());
    if (document.error() || !document.firstChildElement("GRAPHICS"))
      continue;
    ++accepted;
    EXPECT_EQ(whole, XmlTest::printed(document)) << "cut at " << length << ": " << text;
  }
  EXPECT_EQ(2, accepted); // the whole, and the whole without its last line break
}
} // namespace

// The document tree: building, lookups, printing, copying and safe saving.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <memory>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include "GameEngine/Managers/Subsystems/Xml/XmlComment.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDeclaration.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlFile.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlHandle.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlText.h"
#include "XmlTestSupport.h"

namespace
{
// Builds or parses document trees and compares them with exact text, then saves them to disk and
// compares the bytes. buildSettingsDocument makes one fixed tree and settingsText is its expected
// print, so printing, copying and saving share one reference, and a change to either must be
// matched in the other. The saving tests work in a temporary folder and use child processes with a
// small file-size limit to make a write fail or die half-way. These 111 stars are the content of a
// separator comment.
const std::string stars(111, '*');

// A document in the game's writer layout and its exact text.
void buildSettingsDocument(XmlDocument* document)
{
  // The expected text has three star lines but only two addSeparator calls follow: the first one
  // comes from createDocument, called here with true.
  XmlElement* root = XmlFile::createDocument(document, "GRAPHICS", true);
  XmlFile::addElement(root, "Resolution")->setAttribute("Value", "800 x 600");
  XmlFile::addSeparator(root);
  XmlElement* general = XmlFile::addElement(root, "GENERAL");
  general->setIntAttribute("Count", -7);
  // Must stand between the two attributes it parts. The printer puts five spaces of its own before
  // the given ones, so 5 gives the ten spaces in front of Scale.
  XmlFile::addLineBreak(general, 5);
  general->setFloatAttribute("Scale", 0.5f);
  XmlFile::addSeparator(root);
}

// Has to stay below stars: objects at namespace scope in one file are initialised in the order
// they are defined. The space before the line break after Count is part of the layout.
const std::string settingsText = "<?xml version=\"1.0\" ?>\n"
                                 "<GRAPHICS>\n"
                                 "  <!--" + stars + "-->\n"
                                 "  <Resolution Value=\"800 x 600\" />\n"
                                 "  <!--" + stars + "-->\n"
                                 "  <GENERAL Count=\"-7\" \n"
                                 "          Scale=\"0.5\" />\n"
                                 "  <!--" + stars + "-->\n"
                                 "</GRAPHICS>\n";

TEST(XmlDocument, PrintsTheWriterLayout)
{
  XmlDocument document;
  buildSettingsDocument(&document);
  EXPECT_EQ(settingsText, XmlTest::printed(document));
}

TEST(XmlDocument, PrintsElementsTextsAndAttributes)
{
  // Each row is parsed and printed back, so the two texts differ where the printer normalises:
  // single quotes become double ones unless the value holds a double quote, and a child element
  // goes on its own line, while a lone text stays within its tags.
  const struct
  {
    const char* text;     // parsed
    const char* printed;  // printed back
  } cases[] = {
    {"<a><b/></a>", "<a>\n  <b />\n</a>\n"},
    {"<a>hello</a>", "<a>hello</a>\n"},
    {"<a>hello<b/></a>", "<a>hello\n  <b />\n</a>\n"},
    {"<a v='say \"hi\"'/>", "<a v='say &quot;hi&quot;' />\n"},
    {"<a v=\"&lt;&amp;&gt;&apos;\"/>", "<a v=\"&lt;&amp;&gt;&apos;\" />\n"},
    {"<a v=\"&#x0A;&#x09;\"/>", "<a v=\"&#x0A;&#x09;\" />\n"},
    {"<a><![CDATA[x<y]]></a>", "<a>\n  <![CDATA[x<y]]>\n</a>\n"},
    {"<!DOCTYPE x><a/>", "<!DOCTYPE x>\n<a />\n"},
    {"<a><!--x &lt; y--></a>", "<a>\n  <!--x < y-->\n</a>\n"},
    {"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?><a/>",
     "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n<a />\n"},
  };
  for (const auto& test : cases)
  {
    SCOPED_TRACE(test.text);
    XmlDocument document;
    document.parse(test.text);
    ASSERT_FALSE(document.error()) << document.errorDesc();
    EXPECT_EQ(test.printed, XmlTest::printed(document));
  }

  // A text with control characters and an existing hexadecimal reference.
  XmlElement element("t");
  // Line feed and tab are printed as hexadecimal references. The reference already in the text
  // keeps its ampersand as it is; escaped again, it would come out as &amp;#x41;.
  element.linkEndChild(new XmlText("a\nb\tc&#x41;d"));
  EXPECT_EQ("<t>a&#x0A;b&#x09;c&#x41;d</t>", XmlTest::printed(element));
}

TEST(XmlDocument, LayoutAttributesAreAppendedAndNeverReadBack)
{
  // The name "$" marks layout, not data. Set through the character-pointer form it is appended
  // each time, so one element can hold several, while an ordinary name such as A is held once.
  XmlElement element("E");
  element.setAttribute("A", "1");
  element.setAttribute("$", "    ");
  element.setAttribute("B", "2");
  element.setAttribute("$", " ");
  element.setAttribute("$", "  ");
  element.setAttribute("A", "3");                       // replaced in place
  element.setAttribute(std::string("$"), std::string("x")); // std::string form replaces the first "$"
  std::vector<std::string> names;
  for (const XmlAttribute* attribute = element.attributes().first(); attribute; attribute = attribute->next())
    names.push_back(attribute->name() + "=" + attribute->value());
  EXPECT_EQ((std::vector<std::string>{"A=3", "$=x", "B=2", "$= ", "$=  "}), names);
  // With three "$" attributes in the list, find gives the first, which is the one the std::string
  // form has just changed.
  EXPECT_EQ("x", element.attributes().find("$")->value());

  XmlElement layout("E");
  layout.setAttribute("A", "1");
  // Four spaces here print as a line break and nine spaces before B, five of them added by the
  // printer.
  layout.setAttribute("$", "    ");
  layout.setAttribute("B", "2");
  const std::string text = XmlTest::printed(layout);
  EXPECT_EQ("<E A=\"1\" \n         B=\"2\" />", text);

  XmlDocument document;
  document.parse(text.c_str());
  ASSERT_FALSE(document.error());
  std::vector<std::string> readBack;
  for (const XmlAttribute* a = document.firstChildElement("E")->attributes().first(); a; a = a->next())
    readBack.push_back(a->name());
  // The layout attribute was printed as mere white space, so parsing finds two attributes where
  // the element had three.
  EXPECT_EQ((std::vector<std::string>{"A", "B"}), readBack);
}

TEST(XmlDocument, LooksUpChildrenByNameAndKind)
{
  // The name X occurs as a comment, an element, a text and a second element, so a lookup that
  // ignores the node kind gives a different node from one that asks for elements.
  XmlDocument document;
  document.parse("<R><!--X--><X/><Y/>X<X n='2'/></R>");
  XmlElement* root = document.firstChildElement("R");
  ASSERT_NE(nullptr, root);
  EXPECT_NE(nullptr, root->firstChild("X")->toComment()); // any node kind
  XmlElement* first = root->firstChildElement("X");
  ASSERT_NE(nullptr, first);
  XmlElement* second = first->nextSiblingElement("X"); // the text "X" is passed over
  ASSERT_NE(nullptr, second);
  EXPECT_EQ("2", *second->attribute("n"));
  EXPECT_EQ(nullptr, second->nextSiblingElement("X"));
  EXPECT_EQ(first, root->firstChildElementAny());
  EXPECT_EQ(&document, second->getDocument());
  // A handle passes null along instead of failing: one made from null, or from an element without
  // children, still answers the next lookup, and the null shows only at toElement.
  EXPECT_EQ(root, XmlHandle(&document).firstChildElement().toElement());
  EXPECT_EQ(nullptr, XmlHandle(nullptr).firstChildElement().toElement());
  EXPECT_EQ(nullptr, XmlHandle(second).firstChildElement().toElement());
}

TEST(XmlDocument, LinkingADocumentAsAChildIsRefused)
{
  XmlDocument document;
  XmlElement* root = new XmlElement("R");
  // The root is linked first so that the refusal below has a document to be recorded in: error 16
  // is read from document, not from the node that was refused.
  document.linkEndChild(root);
  EXPECT_EQ(nullptr, root->linkEndChild(new XmlDocument())); // destroyed (checked by sanitizers/leak tools)
  EXPECT_EQ(16, document.errorId());
  // The error comes from a call and not from parsing, so there is no place in a text to report and
  // the row is -1.
  EXPECT_EQ(-1, document.errorRow());
  EXPECT_EQ(nullptr, root->firstChild());
}

TEST(XmlDocument, CopiesAreDeepAndIndependent)
{
  XmlDocument original("settings.xml");
  buildSettingsDocument(&original);
  XmlDocument copy;
  // The target holds a tree already, so the assignment has to replace it: any rest of the old
  // element would show in the printed text.
  copy.parse("<old/>");
  copy = original;
  EXPECT_EQ("settings.xml", copy.value());
  EXPECT_EQ(settingsText, XmlTest::printed(copy));
  // Changes the original only. If the copy shared its nodes or attributes, its Count would now
  // print as 1 instead of -7.
  original.firstChildElement("GRAPHICS")->firstChildElement("GENERAL")->setAttribute("Count", "1");
  EXPECT_EQ(settingsText, XmlTest::printed(copy));

  // The clone belongs to the caller and hangs in no tree, hence the unique_ptr and the null
  // parent.
  std::unique_ptr<XmlNode> cloned(copy.firstChildElement("GRAPHICS")->clone());
  EXPECT_EQ(nullptr, cloned->parent());
  EXPECT_EQ(XmlTest::printed(*copy.firstChildElement("GRAPHICS")), XmlTest::printed(*cloned));
}

// GoogleTest makes a new fixture object for each test, and the tests compare the whole list of
// folder entries, so a file from another test would upset them.
class XmlSaving : public ::testing::Test
{
protected:
  XmlTest::TemporaryFolder folder;
};

TEST_F(XmlSaving, SavesLoadsAndSavesTheSameBytes)
{
  const std::string path = folder.file("Graphics.xml");
  XmlDocument document;
  buildSettingsDocument(&document);
  ASSERT_TRUE(document.saveFile(path));
  EXPECT_EQ(settingsText, XmlTest::readFile(path)); // no byte-order mark, '\n' line ends

  // Loaded and saved again: the same text, except that layout attributes are not read back.
  std::string withoutLayout = settingsText;
  // Takes out the line break and the ten spaces, 11 characters. The space before the break stays
  // and parts Count from Scale.
  withoutLayout.replace(withoutLayout.find("\n          Scale"), 11, "");
  XmlDocument loaded(path);
  ASSERT_TRUE(loaded.loadFile(path)) << loaded.errorDesc();
  EXPECT_FALSE(loaded.useByteOrderMark());
  ASSERT_TRUE(loaded.saveFile(path));
  EXPECT_EQ(withoutLayout, XmlTest::readFile(path));
  EXPECT_EQ(std::vector<std::string>{"Graphics.xml"}, folder.entries()); // no temporary file left

  // The mark is a setting of the document: the file loaded above had none, so it is switched on
  // here and the three UTF-8 bytes go before the same text.
  loaded.setUseByteOrderMark(true);
  ASSERT_TRUE(loaded.saveFile(path));
  EXPECT_EQ("\xEF\xBB\xBF" + withoutLayout, XmlTest::readFile(path));
}

TEST_F(XmlSaving, AFailedSaveReportsFalseAndKeepsThePreviousFile)
{
  XmlDocument document;
  buildSettingsDocument(&document);

  // Cannot replace a folder, nor write into a missing one.
  const std::string folderTarget = folder.file("Folder.xml");
  ASSERT_EQ(0, mkdir(folderTarget.c_str(), 0755));
  EXPECT_FALSE(document.saveFile(folderTarget));
  EXPECT_FALSE(document.saveFile(folder.file("missing/Graphics.xml")));
  // Neither failed save may leave a temporary file behind, so the folder made above is the sole
  // entry.
  EXPECT_EQ(std::vector<std::string>{"Folder.xml"}, folder.entries());

  // A write that fails half-way (the file-size limit makes the disk "full").
  const std::string path = folder.file("Graphics.xml");
  XmlTest::writeFile(path, "<GRAPHICS/>\n");
  // The limit and the signal setting belong to a process, so they are changed in a child and the
  // test process keeps its own.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0)
  {
    // Going over the limit normally kills the process. With the signal ignored the write returns
    // an error instead, which saveFile has to notice.
    std::signal(SIGXFSZ, SIG_IGN);
    // 64 bytes is less than a single separator line, so the settings text cannot fit.
    const rlimit limit{64, 64};
    setrlimit(RLIMIT_FSIZE, &limit);
    // Leaves at once, without destructors or the test runner's own ending, which are the parent's
    // business. Code 0 means that saveFile returned false, as wanted.
    _exit(document.saveFile(path) ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(0, WEXITSTATUS(status)) << "the save did not report its failure";
  EXPECT_EQ("<GRAPHICS/>\n", XmlTest::readFile(path));
  EXPECT_EQ(2u, folder.entries().size()); // the temporary file was removed
}

TEST_F(XmlSaving, ACrashInTheMiddleOfASaveLeavesThePreviousFileWhole)
{
  XmlDocument document;
  buildSettingsDocument(&document);
  const std::string path = folder.file("Graphics.xml");
  XmlTest::writeFile(path, "<GRAPHICS/>\n");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0)
  {
    // Exceeding the limit kills the process (SIGXFSZ) in the middle of writing.
    std::signal(SIGXFSZ, SIG_DFL);
    const rlimit limit{64, 64};
    setrlimit(RLIMIT_FSIZE, &limit);
    document.saveFile(path);
    // Reached only if the save outlived the limit; the parent then sees a normal exit and its
    // WIFSIGNALED check fails.
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(SIGXFSZ, WTERMSIG(status));
  EXPECT_EQ("<GRAPHICS/>\n", XmlTest::readFile(path));
  XmlDocument loaded;
  EXPECT_TRUE(loaded.loadFile(path));
}

// An interrupted save leaves "<name>.tmp-XXXXXX" beside its target; the next save of that target
// removes such files, and nothing else: not those of other targets, not other names, not folders.
TEST_F(XmlSaving, ASaveRemovesStaleTemporaryFilesOfItsOwnTarget)
{
  const std::string stale[] = {"Graphics.xml.tmp-a1B2c3", "Graphics.xml.tmp-ZZZZZZ"};
  // Each name misses the pattern in one way: another target, five characters at the end, seven, an
  // underscore among the six, a letter in front, and a different ending.
  const std::string kept[] = {"Sound.xml.tmp-a1B2c3", "Graphics.xml.tmp-a1B2c", "Graphics.xml.tmp-a1B2c34",
                              "Graphics.xml.tmp-a1_2c3", "xGraphics.xml.tmp-a1B2c3", "Graphics.xml.bak"};
  for (const std::string& name : stale)
    XmlTest::writeFile(folder.file(name), "<GRAPHICS>\n  <RESOLUTIONX");
  for (const std::string& name : kept)
    XmlTest::writeFile(folder.file(name), "kept");
  // "folder" has six letters, so this name fits the pattern and is spared only because it is a
  // directory.
  ASSERT_EQ(0, mkdir(folder.file("Graphics.xml.tmp-folder").c_str(), 0755));

  XmlDocument document;
  buildSettingsDocument(&document);
  ASSERT_TRUE(document.saveFile(folder.file("Graphics.xml")));

  std::vector<std::string> entries = folder.entries();
  // Both lists are sorted, so the comparison does not depend on the order in which the folder is
  // listed.
  std::sort(entries.begin(), entries.end());
  std::vector<std::string> expected(std::begin(kept), std::end(kept));
  expected.push_back("Graphics.xml");
  expected.push_back("Graphics.xml.tmp-folder");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(expected, entries);
  EXPECT_EQ(settingsText, XmlTest::readFile(folder.file("Graphics.xml")));
}

TEST_F(XmlSaving, SavingToAnOpenFileWritesWithoutClosingIt)
{
  const std::string path = folder.file("open.xml");
  FILE* file = std::fopen(path.c_str(), "w");
  XmlDocument document;
  document.parse("<a/>");
  ASSERT_TRUE(document.saveFile(file));
  std::fputs("<!--after-->", file); // still open
  // Closing also flushes the buffered text, so it must come before the file is read back.
  std::fclose(file);
  EXPECT_EQ("<a />\n<!--after-->", XmlTest::readFile(path));
}
} // namespace

TEST_F(XmlSaving, OnlyRegularFilesAreLoaded)
{
  // A pipe with no writer would block a plain open for ever; a folder is no document either.
  const std::string pipe = folder.file("Pipe.xml");
  ASSERT_EQ(0, mkfifo(pipe.c_str(), 0644));
  XmlDocument document;
  EXPECT_FALSE(document.loadFile(pipe));
  EXPECT_TRUE(document.error());
  const std::string subfolder = folder.file("Folder.xml");
  ASSERT_EQ(0, mkdir(subfolder.c_str(), 0755));
  EXPECT_FALSE(document.loadFile(subfolder));
  // A null name accepts any root, so the null result comes from the pipe and not from a root of
  // another name.
  EXPECT_EQ(nullptr, XmlFile::loadRoot(&document, pipe, nullptr));
}

/*
 * Keeps the tree of XML nodes: each parent owns a doubly linked list of children and deletes them
 * with itself. Lookups walk that list in document order and return null when nothing matches.
 * While parsing, identify() looks at the first characters of a piece of markup and creates the
 * node type that fits; linkEndChild() puts finished nodes into the list. Errors go to the document
 * found by climbing the parent pointers, and are dropped when there is none.
 */
#include "GameEngine/Managers/Subsystems/Xml/XmlNode.h"

#include <new>

#include "GameEngine/Managers/Subsystems/Xml/XmlComment.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDeclaration.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlText.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlUnknown.h"

XmlNode::XmlNode(Kind kind) : nodeKind(kind)
{
}

XmlNode::~XmlNode()
{
  clear();
}

// Deleting a child runs its own clear(), so whole subtrees go, one level of recursion per level of
// depth. Both ends are reset afterwards, so the node can take new children and a second call does
// nothing.
void XmlNode::clear()
{
  XmlNode* node = firstChildNode;
  while (node)
  {
    XmlNode* next = node->nextNode;
    delete node;
    node = next;
  }
  firstChildNode = nullptr;
  lastChildNode = nullptr;
}

XmlNode* XmlNode::firstChild(const char* name)
{
  for (XmlNode* node = firstChildNode; node; node = node->nextNode)
    if (node->nodeValue == name)
      return node;
  return nullptr;
}

const XmlNode* XmlNode::firstChild(const char* name) const
{
  // The cast is sound because the search changes nothing, and the result is handed out as const
  // again.
  return const_cast<XmlNode*>(this)->firstChild(name);
}

XmlNode* XmlNode::nextSibling(const char* name)
{
  for (XmlNode* node = nextNode; node; node = node->nextNode)
    if (node->nodeValue == name)
      return node;
  return nullptr;
}

const XmlNode* XmlNode::nextSibling(const char* name) const
{
  return const_cast<XmlNode*>(this)->nextSibling(name);
}

XmlElement* XmlNode::firstChildElement(const char* name)
{
  // The kind is tested along with the name, since a comment or text may hold the same string as
  // its value.
  for (XmlNode* node = firstChildNode; node; node = node->nextNode)
    if (node->nodeKind == KindElement && node->nodeValue == name)
      return node->toElement();
  return nullptr;
}

const XmlElement* XmlNode::firstChildElement(const char* name) const
{
  return const_cast<XmlNode*>(this)->firstChildElement(name);
}

XmlElement* XmlNode::nextSiblingElement(const char* name)
{
  for (XmlNode* node = nextNode; node; node = node->nextNode)
    if (node->nodeKind == KindElement && node->nodeValue == name)
      return node->toElement();
  return nullptr;
}

const XmlElement* XmlNode::nextSiblingElement(const char* name) const
{
  return const_cast<XmlNode*>(this)->nextSiblingElement(name);
}

XmlElement* XmlNode::firstChildElementAny()
{
  for (XmlNode* node = firstChildNode; node; node = node->nextNode)
    if (XmlElement* element = node->toElement())
      return element;
  return nullptr;
}

const XmlElement* XmlNode::firstChildElementAny() const
{
  return const_cast<XmlNode*>(this)->firstChildElementAny();
}

XmlDocument* XmlNode::getDocument()
{
  // The climb starts at the node itself, so a document finds itself; a tree not yet linked into
  // one gives null.
  for (XmlNode* node = this; node; node = node->parentNode)
    if (XmlDocument* document = node->toDocument())
      return document;
  return nullptr;
}

const XmlDocument* XmlNode::getDocument() const
{
  return const_cast<XmlNode*>(this)->getDocument();
}

// Takes ownership in every case: a refused document node is deleted, so the caller must not use
// its pointer after a null result. The node must not be in another list, because its old links are
// overwritten without being undone there.
XmlNode* XmlNode::linkEndChild(XmlNode* node)
{
  if (!node)
    return nullptr;
  if (node->nodeKind == KindDocument)
  {
    delete node;
    if (XmlDocument* document = getDocument())
      document->setError(XmlErrorDocumentTopOnly, nullptr, nullptr, XmlEncodingUnknown);
    return nullptr;
  }
  node->parentNode = this;
  node->previousNode = lastChildNode;
  node->nextNode = nullptr;
  if (lastChildNode)
    lastChildNode->nextNode = node;
  else
    firstChildNode = node;
  lastChildNode = node;
  return node;
}

XmlNode* XmlNode::identify(const char* position, XmlEncoding encoding, XmlPool* pool)
{
  const char* p = skipWhiteSpace(position, encoding);
  if (!p || *p != '<')
    return nullptr;

  XmlNode* node;
  // Unsigned, so that the bytes of a multi-byte UTF-8 character compare as 128 and above and can
  // start a name; as signed chars they could be negative.
  const unsigned char next = static_cast<unsigned char>(p[1]);
  // Ordinary tags are settled first, without comparing prefixes: "<Mesh" gives an element, "<1" an
  // unknown node. Among the rest, "<!" is tried after "<!--" and "<![CDATA[", which it would match
  // too.
  if (next != '?' && next != '!')
    node = ((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z') || next == '_' || next >= 127)
             ? static_cast<XmlNode*>(new (pool) XmlElement(""))
             : static_cast<XmlNode*>(new (pool) XmlUnknown());
  else if (startsWith(p, "<?xml", true))
    node = new (pool) XmlDeclaration();
  else if (startsWith(p, "<!--", false))
    node = new (pool) XmlComment();
  else if (startsWith(p, "<![CDATA[", false))
  {
    // The pool's new can give null, so the flag is set only on a real node; the null is reported
    // below.
    XmlText* text = new (pool) XmlText();
    if (text)
      text->setCdata(true);
    node = text;
  }
  else if (startsWith(p, "<!", false))
    node = new (pool) XmlUnknown();
  else if ((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z') || next == '_' || next >= 127)
    node = new (pool) XmlElement("");
  else
    node = new (pool) XmlUnknown();

  // Only the parent is set, so getDocument() works from the new node at once; it is not in the
  // child list until linkEndChild() is called.
  if (node)
    node->parentNode = this;
  else if (XmlDocument* document = getDocument())
    document->setError(XmlErrorOutOfMemory, nullptr, nullptr, encoding);
  return node;
}

void XmlNode::copyTo(XmlNode* target) const
{
  // Only the value is copied; the target keeps its own kind, links and children.
  target->nodeValue = nodeValue;
}

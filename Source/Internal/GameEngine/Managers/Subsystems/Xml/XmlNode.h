#pragma once
// A node of the document tree. A node owns its children: destroying it destroys its subtree.

#include "GameEngine/Managers/Subsystems/Xml/XmlBase.h"

class XmlDocument;
class XmlElement;
class XmlComment;
class XmlUnknown;
class XmlText;
class XmlDeclaration;

class XmlNode : public XmlBase
{
public:
  // Kind codes of the nodes.
  enum Kind
  {
    KindDocument = 0,
    KindElement = 1,
    KindComment = 2,
    KindUnknown = 3,
    KindText = 4,
    KindDeclaration = 5
  };

  ~XmlNode() override;

  int kind() const { return nodeKind; }

  // Document: the file path; element: the tag name; comment, text, unrecognised markup: the text.
  const std::string& value() const { return nodeValue; }
  void setValue(const std::string& value) { nodeValue = value; }

  XmlNode* parent() { return parentNode; }
  const XmlNode* parent() const { return parentNode; }
  XmlNode* firstChild() { return firstChildNode; }
  const XmlNode* firstChild() const { return firstChildNode; }
  XmlNode* lastChild() { return lastChildNode; }
  const XmlNode* lastChild() const { return lastChildNode; }
  XmlNode* previousSibling() { return previousNode; }
  const XmlNode* previousSibling() const { return previousNode; }
  XmlNode* nextSibling() { return nextNode; }
  const XmlNode* nextSibling() const { return nextNode; }

  // First child, or next sibling, whose value equals the name byte for byte.
  XmlNode* firstChild(const char* name);
  const XmlNode* firstChild(const char* name) const;
  XmlNode* nextSibling(const char* name);
  const XmlNode* nextSibling(const char* name) const;

  // The same, passing over nodes of that name that are not elements.
  XmlElement* firstChildElement(const char* name);
  const XmlElement* firstChildElement(const char* name) const;
  XmlElement* nextSiblingElement(const char* name);
  const XmlElement* nextSiblingElement(const char* name) const;

  // The first child that is an element, whatever its name.
  XmlElement* firstChildElementAny();
  const XmlElement* firstChildElementAny() const;

  // The document reached by following parent links from this node itself; null when none.
  XmlDocument* getDocument();
  const XmlDocument* getDocument() const;

  // Appends the node as the last child and takes ownership. A document given here is destroyed,
  // null is returned and this node's document records error 16.
  XmlNode* linkEndChild(XmlNode* node);

  // Destroys every child.
  void clear();

  // Kind casts: the node itself when it is of that kind, null otherwise.
  virtual const XmlDocument* toDocument() const { return nullptr; }
  virtual XmlDocument* toDocument() { return nullptr; }
  virtual const XmlElement* toElement() const { return nullptr; }
  virtual XmlElement* toElement() { return nullptr; }
  virtual const XmlComment* toComment() const { return nullptr; }
  virtual XmlComment* toComment() { return nullptr; }
  virtual const XmlUnknown* toUnknown() const { return nullptr; }
  virtual XmlUnknown* toUnknown() { return nullptr; }
  virtual const XmlText* toText() const { return nullptr; }
  virtual XmlText* toText() { return nullptr; }
  virtual const XmlDeclaration* toDeclaration() const { return nullptr; }
  virtual XmlDeclaration* toDeclaration() { return nullptr; }

  // A deep copy without a parent (null when memory ran out).
  virtual XmlNode* clone() const = 0;

protected:
  explicit XmlNode(Kind kind);

  // Identifies the node that starts at the position ('<' after white space) and creates it from
  // the pool (null: the heap), parented to this node; null when nothing can be identified there.
  XmlNode* identify(const char* position, XmlEncoding encoding, XmlPool* pool);

  // The value for the parsers to read into without a copy.
  std::string* valueText() { return &nodeValue; }

  // Copies value (subclasses add their own fields).
  void copyTo(XmlNode* target) const;

private:
  XmlNode* parentNode = nullptr;
  int nodeKind;
  XmlNode* firstChildNode = nullptr;
  XmlNode* lastChildNode = nullptr;
  std::string nodeValue;
  XmlNode* previousNode = nullptr;
  XmlNode* nextNode = nullptr;

  friend class XmlDocument;
  friend class XmlElement;
};

#pragma once
// JSON documents: a tolerant recursive-descent reader and the in-memory tree of reference-counted
// items the profile manager queries and changes. Nothing here writes JSON.

#include "HeadMountedDisplay/Kernel/List.h"
#include "HeadMountedDisplay/Kernel/RefCount.h"
#include "HeadMountedDisplay/Kernel/String.h"

namespace CVR {

enum JsonType
{
    JSON_None = 0,
    JSON_Null = 1,
    JSON_Bool = 2,
    JSON_Number = 3,
    JSON_String = 4,
    JSON_Array = 5,
    JSON_Object = 6
};

class JSON : public RefCountBase<JSON>, public ListNode<JSON>
{
public:
    // The root of the document, with one reference for the caller, or null. error (may be null)
    // receives a constant message, or null on success.
    // Regular files of at most largestFile bytes only.
    static JSON* load(const char* path, const char** error = nullptr);
    static constexpr int largestFile = 1024 * 1024;
    static JSON* parse(const char* text, const char** error = nullptr);

    static JSON* createBool(bool b);
    static JSON* createNumber(double x);
    static JSON* createString(const char* text);
    static JSON* createArray();
    static JSON* createObject();

    // The parent takes over the caller's reference; null items are ignored.
    void addItem(JSON* item);
    void addNamedItem(const char* itemName, JSON* item);
    void insertArrayElement(int index, JSON* item);
    void removeLast();

    JSON* itemByName(const char* itemName) const;
    JSON* firstItem() const { return children.first(); }
    JSON* nextItem(const JSON* item) const { return children.next(item); }
    JSON* lastItem() const { return children.last(); }
    int arraySize() const;
    // A deep copy with one reference for the caller.
    JSON* copy() const;

    JsonType type = JSON_None;
    String name;
    String value;
    double number = 0;
    // A number written beyond what a double holds (its number is then the largest double or 0):
    // readers that must not take a saturated value refuse it.
    bool outOfRange = false;
    // A text that held an escape giving no character (\u0000, a lone surrogate), left out of
    // its value: readers of names refuse it rather than take what is left (another name).
    bool droppedEscape = false;

    JSON() = default;
    explicit JSON(JsonType type) : type(type) {}
    ~JSON() override;

private:
    const char* parseValue(const char* text, const char** error, int depth);
    const char* parseString(const char* text, const char** error);
    const char* parseNumber(const char* text);
    const char* parseContainer(const char* text, const char** error, int depth, bool object);

    List<JSON> children; // one reference on each child
};

} // namespace CVR

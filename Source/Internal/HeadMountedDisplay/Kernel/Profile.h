#pragma once
// One set of profile values (a user's, a device's or the built-in defaults): JSON value items by
// key, in insertion order. Used by one thread at a time.

#include "HeadMountedDisplay/Kernel/ArrayData.h"
#include "HeadMountedDisplay/Kernel/ChainedHash.h"
#include "HeadMountedDisplay/Kernel/JSON.h"
#include "HeadMountedDisplay/Kernel/RefCount.h"
#include "HeadMountedDisplay/Kernel/String.h"

#include <set>
#include <string>

namespace CVR {

class Profile : public RefCountBase<Profile>
{
public:
    explicit Profile(const String& folderPath);
    ~Profile() override;

    // The value text of the key's item (valid until the next text query), or null.
    const char* text(const char* key);
    // Copies the text, cut to the buffer and terminated; an empty buffer and null when missing.
    char* copyText(const char* key, char* buffer, int size);
    // A value of another type than the one asked for, and a number written beyond a double's
    // range, are refused: the default, logged with the profile's file.
    bool boolValue(const char* key, bool defaultValue);
    int intValue(const char* key, int defaultValue);
    // A number that is not finite as a float is refused (logged with the profile's file): the default.
    float floatValue(const char* key, float defaultValue);
    // Leading number elements of the key's array, at most n; returns the count copied. A value
    // that is not an array, and an array holding a number that is out of range or not finite in
    // the asked type, are refused whole (logged; 0).
    int floatValues(const char* key, float* values, int n);
    int doubleValues(const char* key, double* values, int n);

    // The key's number held to [lowest, highest]; a value outside it is clamped and logged with
    // the profile's file.
    int clampedInt(const char* key, int defaultValue, int lowest, int highest);
    float clampedFloat(const char* key, float defaultValue, float lowest, float highest);
    // floatValues, but an array with an element outside [lowest, highest], or with another count
    // than n, is refused (logged; 0).
    int boundedFloatValues(const char* key, float* values, int n, float lowest, float highest);
    // doubleValues for a value that must hold exactly n numbers: any other count is refused
    // (logged; 0).
    int exactDoubleValues(const char* key, double* values, int n);
    // The key's text when it names something (a user): a text of at most maxLength bytes,
    // well-formed UTF-8 without control characters. Anything else is refused (logged with the
    // value as read; null).
    const char* nameText(const char* key, int maxLength);
    // The key's value as the file has it, for log lines: a number's own text, a text quoted
    // (its beginning, when long), or what kind of value it is.
    static std::string describe(const JSON* value);
    // Logs that the key's value was refused and why, naming the profile's file: once for each
    // key and reason (the device's set-up and the program may read one value several times).
    void logRefused(const char* key, const char* why) const;

    // The files the values came from (for log lines); empty for values set in code.
    const String& sourceFiles() const { return sources; }
    void addSource(const String& path);

    void setValue(const JSON* item);
    void setText(const char* key, const char* newText);
    void setBool(const char* key, bool b);
    void setNumber(const char* key, double x);
    void setFloats(const char* key, const float* values, int n);

    // The device's values from the legacy device file; false when none were found.
    bool loadDeviceFile(int productId, const char* serial);
    // A profile file's document, or null. A file that is there but cannot be taken (not a
    // regular file, empty, too large, unreadable, not JSON) is named in the log with what is
    // wrong; a missing one is the usual case and says nothing.
    static JSON* loadFile(const String& path);
    // True when the document's first member is name with the number version (written as a
    // number: "2abc" or "2" as a text is not 2); otherwise logs what the file holds instead.
    static bool hasVersion(const JSON* document, const String& path, const char* name, int lowest, int highest);
    // Every member of the object, nested objects flattened, through setValue.
    void copyItems(const JSON* object);
    // The user's values from the database's tagged entries, the more specific ones last.
    bool loadUser(const JSON* database, const char* user, const char* product, const char* serial);

    // The value items in insertion order.
    int valueCount() const { return values.size(); }
    const JSON* valueAt(int index) const { return values[index]; }

private:
    JSON* item(const char* key) const;
    JSON* typedItem(const char* key, JsonType wanted) const;
    JSON* addValue(const char* key, JSON* item);

    ChainedHash<String, JSON*, StringHash> index;
    ArrayData<JSON*> values; // owned, one reference each
    String scratch;
    String folderPath;
    String sources;
    mutable std::set<std::string> refusalsSaid; // key and reason of each refusal logged
};

// The "vals" of the entry of a "TaggedData" array whose "tags" are exactly the n given tags (in
// any order), or null.
JSON* findTaggedValues(const JSON* taggedData, const char* const* names, const char* const* tagValues, int n);

} // namespace CVR

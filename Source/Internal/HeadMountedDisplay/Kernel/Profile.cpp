#include "HeadMountedDisplay/Kernel/Profile.h"

#include "HeadMountedDisplay/Kernel/Log.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace CVR {

Profile::Profile(const String& folderPath) : folderPath(folderPath)
{
}

Profile::~Profile()
{
    index.clear();
    values.releaseAll();
}

JSON* Profile::item(const char* key) const
{
    if (!key)
        return nullptr;
    JSON* const* found = index.findValue(String(key));
    return found ? *found : nullptr;
}

JSON* Profile::addValue(const char* key, JSON* newItem)
{
    newItem->name = key;
    values.pushBack(newItem);
    index.set(String(key), newItem);
    return newItem;
}

const char* Profile::text(const char* key)
{
    JSON* found = item(key);
    if (!found)
        return nullptr;
    scratch = found->value;
    return scratch.toCStr();
}

char* Profile::copyText(const char* key, char* buffer, int size)
{
    if (!buffer || size <= 0)
        return nullptr;
    JSON* found = item(key);
    if (!found)
    {
        buffer[0] = 0;
        return nullptr;
    }
    const int length = found->value.size() < size - 1 ? found->value.size() : size - 1;
    memcpy(buffer, found->value.toCStr(), static_cast<size_t>(length));
    buffer[length] = 0;
    return buffer;
}

bool Profile::boolValue(const char* key, bool defaultValue)
{
    JSON* found = item(key);
    return found && found->type == JSON_Bool ? found->number != 0 : defaultValue;
}

int Profile::intValue(const char* key, int defaultValue)
{
    JSON* found = item(key);
    if (!found || found->type != JSON_Number)
        return defaultValue;
    // Truncated; values beyond the int range are held at its ends.
    const double number = found->number;
    if (!(number == number))
        return defaultValue;
    if (number >= 2147483647.0)
        return 2147483647;
    if (number <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(number);
}

float Profile::floatValue(const char* key, float defaultValue)
{
    JSON* found = item(key);
    if (!found || found->type != JSON_Number)
        return defaultValue;
    const float value = static_cast<float>(found->number);
    if (!isfinite(value))
    {
        logRefused(key, "is not a finite number");
        return defaultValue;
    }
    return value;
}

namespace
{
// The leading numbers of an array value, at most n of them; how many were read (0 for an array
// holding a number that is not finite in the asked type).
template <class Number>
int arrayNumbers(const Profile& profile, const char* key, JSON* found, Number* out, int n)
{
    if (!found || found->type != JSON_Array)
        return 0;
    int count = 0;
    for (JSON* element = found->firstItem(); element && count < n; element = found->nextItem(element))
    {
        if (element->type != JSON_Number)
            break;
        const Number value = static_cast<Number>(element->number);
        if (!isfinite(value))
        {
            profile.logRefused(key, "holds a number that is not finite");
            return 0;
        }
        out[count++] = value;
    }
    return count;
}
}

int Profile::floatValues(const char* key, float* out, int n)
{
    return arrayNumbers(*this, key, item(key), out, n);
}

int Profile::doubleValues(const char* key, double* out, int n)
{
    return arrayNumbers(*this, key, item(key), out, n);
}

namespace
{
// The value held to [lowest, highest]; one that was not is logged with the profile's file.
template <class Number>
Number clampAndSay(const Profile& profile, const char* key, Number value, Number lowest, Number highest)
{
    if (value >= lowest && value <= highest)
        return value;
    const Number clamped = value < lowest ? lowest : highest;
    char why[128];
    snprintf(why, sizeof why, "of %g is outside %g to %g: %g taken", double(value), double(lowest), double(highest),
             double(clamped));
    profile.logRefused(key, why);
    return clamped;
}
}

int Profile::clampedInt(const char* key, int defaultValue, int lowest, int highest)
{
    return clampAndSay(*this, key, intValue(key, defaultValue), lowest, highest);
}

float Profile::clampedFloat(const char* key, float defaultValue, float lowest, float highest)
{
    return clampAndSay(*this, key, floatValue(key, defaultValue), lowest, highest);
}

int Profile::boundedFloatValues(const char* key, float* out, int n, float lowest, float highest)
{
    float read[16];
    if (n > 16)
        n = 16;
    const int count = floatValues(key, read, n);
    for (int i = 0; i < count; ++i)
    {
        if (!(read[i] >= lowest && read[i] <= highest))
        {
            char why[128];
            snprintf(why, sizeof why, "holds %g, outside %g to %g: refused", double(read[i]), double(lowest),
                     double(highest));
            logRefused(key, why);
            return 0;
        }
    }
    memcpy(out, read, sizeof(float) * static_cast<size_t>(count));
    return count;
}

void Profile::logRefused(const char* key, const char* why) const
{
    logError("[Profile] \"%s\" of %s %s", key ? key : "", sources.isEmpty() ? "the profile" : sources.toCStr(), why);
}

void Profile::addSource(const String& path)
{
    if (sources == path)
        return;
    if (!sources.isEmpty())
        sources += " and ";
    sources += path;
}

void Profile::setText(const char* key, const char* newText)
{
    if (!key || !newText)
        return;
    if (JSON* found = item(key))
        found->value = newText;
    else
        addValue(key, JSON::createString(newText));
}

void Profile::setBool(const char* key, bool b)
{
    if (!key)
        return;
    if (JSON* found = item(key))
        found->number = b ? 1.0 : 0.0;
    else
        addValue(key, JSON::createBool(b));
}

void Profile::setNumber(const char* key, double x)
{
    if (!key)
        return;
    if (JSON* found = item(key))
        found->number = x;
    else
        addValue(key, JSON::createNumber(x));
}

void Profile::setFloats(const char* key, const float* newValues, int n)
{
    if (!key || n < 0)
        return;
    JSON* found = item(key);
    if (!found)
    {
        JSON* array = JSON::createArray();
        for (int i = 0; i < n; ++i)
            array->addItem(JSON::createNumber(newValues[i]));
        addValue(key, array);
        return;
    }
    if (found->type != JSON_Array)
        return;
    while (found->arraySize() > n)
        found->removeLast();
    int i = 0;
    for (JSON* element = found->firstItem(); element; element = found->nextItem(element), ++i)
    {
        if (element->type == JSON_Number)
            element->number = newValues[i];
    }
    for (; i < n; ++i)
        found->addItem(JSON::createNumber(newValues[i]));
}

void Profile::setValue(const JSON* source)
{
    if (!source)
        return;
    const char* key = source->name.toCStr();
    // A layer whose value has another type than the one before replaces it whole: the value
    // then has the new layer's type (a number over a text would otherwise stay a text).
    if (JSON* found = item(key))
    {
        const bool scalar = source->type == JSON_Bool || source->type == JSON_Number || source->type == JSON_String;
        if (found->type != source->type && scalar)
        {
            JSON* replacement = source->copy();
            replacement->name = key;
            for (int i = 0; i < values.size(); ++i)
            {
                if (values[i] == found)
                {
                    values[i] = replacement;
                    break;
                }
            }
            index.set(String(key), replacement);
            found->release();
            return;
        }
    }
    switch (source->type)
    {
    case JSON_Bool:
        setBool(key, source->number != 0);
        break;
    case JSON_Number:
        setNumber(key, source->number);
        break;
    case JSON_String:
        setText(key, source->value.toCStr());
        break;
    case JSON_Array:
        // A new copy is indexed; an older value of the key stays in the list, unindexed.
        addValue(key, source->copy());
        break;
    default:
        break;
    }
}

void Profile::copyItems(const JSON* object)
{
    for (JSON* member = object->firstItem(); member; member = object->nextItem(member))
    {
        if (member->type == JSON_Object)
            copyItems(member);
        else
            setValue(member);
    }
}

bool Profile::loadDeviceFile(int productId, const char* serial)
{
    if (!serial || !serial[0])
        return false;
    String path = folderPath + "/Devices.json";
    Ptr<JSON> root = Ptr<JSON>::adopt(JSON::load(path.toCStr()));
    if (!root)
        return false;
    JSON* version = root->firstItem();
    if (!version || !(version->name == "Corvid Device Profile Version") || atoi(version->value.toCStr()) > 1)
        return false;
    for (JSON* member = root->nextItem(version); member; member = root->nextItem(member))
    {
        if (!(member->name == "Device"))
            continue;
        JSON* product = member->itemByName("ProductID");
        JSON* deviceSerial = member->itemByName("Serial");
        if (product && product->type == JSON_Number && product->number == productId && deviceSerial &&
            deviceSerial->value == serial)
        {
            addSource(path);
            copyItems(member);
            return true;
        }
    }
    return false;
}

JSON* findTaggedValues(const JSON* taggedData, const char* const* names, const char* const* tagValues, int n)
{
    if (!taggedData || !(taggedData->name == "TaggedData") || taggedData->type != JSON_Array)
        return nullptr;
    for (JSON* entry = taggedData->firstItem(); entry; entry = taggedData->nextItem(entry))
    {
        JSON* tags = entry->itemByName("tags");
        if (!tags || tags->type != JSON_Array || tags->arraySize() != n)
            continue;
        int matches = 0;
        for (int j = 0; j < n; ++j)
        {
            for (JSON* tag = tags->firstItem(); tag; tag = tags->nextItem(tag))
            {
                JSON* member = tag->firstItem();
                if (member && member->name == names[j])
                {
                    if (member->value == tagValues[j])
                        ++matches;
                    break; // the first element with that name decides
                }
            }
        }
        if (matches == n)
            return entry->itemByName("vals");
    }
    return nullptr;
}

bool Profile::loadUser(const JSON* database, const char* user, const char* product, const char* serial)
{
    if (!user || !database)
        return false;
    const JSON* taggedData = database->itemByName("TaggedData");
    if (!taggedData)
        return false;
    const char* names[3] = {"User", nullptr, nullptr};
    const char* tagValues[3] = {user, nullptr, nullptr};
    int k = 1;
    if (product)
    {
        names[k] = "Product";
        tagValues[k++] = product;
    }
    if (serial)
    {
        names[k] = "Serial";
        tagValues[k++] = serial;
    }
    bool userFound = false;
    for (int width = 1; width <= k; ++width)
    {
        for (int start = 0; start <= k - width; ++start)
        {
            JSON* vals = findTaggedValues(taggedData, names + start, tagValues + start, width);
            if (!vals)
                continue;
            for (JSON* member = vals->firstItem(); member; member = vals->nextItem(member))
                setValue(member);
            if (start == 0)
                userFound = true;
        }
    }
    if (!userFound)
        return false;
    setText("User", user);
    return true;
}

} // namespace CVR

#pragma once
// One entry of a settings screen's option list (graphics and sound): the value the setting takes
// and the text shown for it. For the full-screen list the value is the boolean.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct OptionEntry
{
    int32_t value = 0;
    std::string text;
};

namespace OptionList
{
// True when some entry has the value.
inline bool containsValue(const std::vector<OptionEntry>& options, int32_t value)
{
    return std::any_of(options.begin(), options.end(),
                       [value](const OptionEntry& entry) { return entry.value == value; });
}

// The index of the first entry with the value; 0 when none matches.
inline size_t indexOfValue(const std::vector<OptionEntry>& options, int32_t value)
{
    for (size_t i = 0; i < options.size(); ++i)
        if (options[i].value == value)
            return i;
    return 0;
}

// The entry at the index, or the last one past the end; null for an empty list.
inline const OptionEntry* optionAt(const std::vector<OptionEntry>& options, size_t index)
{
    if (options.empty())
        return nullptr;
    return &options[std::min(index, options.size() - 1)];
}
}

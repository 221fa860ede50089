#pragma once
// The names the play state reports to its trace hook while a test records them (one list for
// every test source of a binary, so that sources compiled together share it).

#include <string>
#include <vector>

namespace
{
std::vector<std::string> traced;

[[maybe_unused]] void recordStep(const char* step)
{
    traced.emplace_back(step);
}
} // namespace

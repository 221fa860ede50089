#pragma once
// One line of a score table: points, the date they were made, the signer's name and colour.

#include <cstdint>
#include <string>

struct ScoreEntry
{
    int64_t value = 0;
    std::string date = "0000-00-00";
    std::string name = " ";
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
};

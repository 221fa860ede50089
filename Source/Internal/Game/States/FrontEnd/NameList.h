#pragma once
// Lists of names the player types at the start (the sandbox's scenes): found whatever their case,
// and written out in one line for a message.

#include <string>
#include <vector>

// The listed name equal to wanted in any case; empty when none is.
std::string findName(const std::vector<std::string>& names, const std::string& wanted);
// "a, b, c".
std::string joinNames(const std::vector<std::string>& names);

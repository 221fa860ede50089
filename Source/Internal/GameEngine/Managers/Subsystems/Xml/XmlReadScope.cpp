/*
 * Keeps a stack of file paths per thread; scopes must end in reverse order of their creation,
 * since the destructor pops whichever path is last.
 */
#include "GameEngine/Managers/Subsystems/Xml/XmlReadScope.h"

#include <vector>

namespace
{
std::vector<std::string>& files()
{
    thread_local std::vector<std::string> stack;
    return stack;
}
}

XmlReadScope::XmlReadScope(const std::string& path)
{
    files().push_back(path);
}

XmlReadScope::~XmlReadScope()
{
    files().pop_back();
}

const std::string* XmlReadScope::current()
{
    return files().empty() ? nullptr : &files().back();
}

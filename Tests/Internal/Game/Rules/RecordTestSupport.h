#pragma once
// A scratch folder per test and a fixed local date and time for the records' stamps.

#include "Platform/LocalDateTime.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

class ScratchFolder
{
public:
    explicit ScratchFolder(const std::string& name)
        : path(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid())))
    {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~ScratchFolder() { std::filesystem::remove_all(path); }
    std::string operator/(const std::string& file) const { return (path / file).string(); }
    std::string folder() const { return path.string() + "/"; }

    std::filesystem::path path;
};

// Holds the local clock at a date and time; the real clock comes back at the end.
class FixedDateTime
{
public:
    FixedDateTime(int year, int month, int day, int hour, int minute, int second) { set(year, month, day, hour, minute, second); }
    ~FixedDateTime() { LocalDateTime::setSource(nullptr); }
    void set(int year, int month, int day, int hour, int minute, int second)
    {
        LocalDateTime value;
        value.year = year;
        value.month = month;
        value.day = day;
        value.hour = hour;
        value.minute = minute;
        value.second = second;
        LocalDateTime::setSource([value] { return value; });
    }
};

inline std::string readWholeFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

inline void writeWholeFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

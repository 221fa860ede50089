#pragma once
// Marks, for as long as it lives, the data file whose objects are being built on this thread, so
// that code with no XML element at hand (models, bodies, links and ropes built from the file's
// values) can name the file in its log lines (logReadLine, XmlReport.h). Scopes nest; the
// innermost names the file.

#include <string>

class XmlReadScope
{
public:
    explicit XmlReadScope(const std::string& path);
    ~XmlReadScope();
    XmlReadScope(const XmlReadScope&) = delete;
    XmlReadScope& operator=(const XmlReadScope&) = delete;

    // The innermost file of this thread; null outside every scope.
    static const std::string* current();
};

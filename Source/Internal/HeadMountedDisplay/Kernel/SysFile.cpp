/*
 * Opens a path as a FILEFile, behind a BufferedFile when openBuffered is set, and keeps the result
 * as the delegate. Constructor, failed open and close put an UnopenedFile in its place, so the
 * delegate is not left null.
 */
#include "HeadMountedDisplay/Kernel/SysFile.h"

#include "HeadMountedDisplay/Kernel/BufferedFile.h"
#include "HeadMountedDisplay/Kernel/FILEFile.h"

namespace CVR {

SysFile::SysFile() : DelegatedFile(nullptr)
{
    file = Ptr<File>::adopt(new UnopenedFile());
}

SysFile::SysFile(const String& path, int flags, int permissions) : SysFile()
{
    open(path, flags, permissions);
}

bool SysFile::open(const String& path, int flags, int)
{
    Ptr<File> opened = Ptr<File>::adopt(new FILEFile(path, flags));
    if (opened->isValid())
    {
        if (flags & openBuffered)
            opened = Ptr<File>::adopt(new BufferedFile(opened.get()));
        file = opened;
        return true;
    }
    // A failed open also lets go of the file held before.
    file = Ptr<File>::adopt(new UnopenedFile());
    return false;
}

int SysFile::errorCode()
{
    return file ? file->errorCode() : fileNotFound;
}

bool SysFile::close()
{
    if (!isValid())
        return false;
    const bool closed = file->close();
    file = Ptr<File>::adopt(new UnopenedFile());
    return closed;
}

} // namespace CVR

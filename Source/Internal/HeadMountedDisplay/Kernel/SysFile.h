#pragma once
// A file opened by path: wraps a FILEFile (or a BufferedFile over one) while open, and an
// UnopenedFile before, after a failed open and after close.

#include "HeadMountedDisplay/Kernel/DelegatedFile.h"
#include "HeadMountedDisplay/Kernel/String.h"

namespace CVR {

class SysFile : public DelegatedFile
{
public:
    SysFile();
    SysFile(const String& path, int flags, int permissions = 0644);

    // The permission bits are accepted and not used.
    bool open(const String& path, int flags, int permissions = 0644);

    int errorCode() override;
    bool close() override;
};

} // namespace CVR

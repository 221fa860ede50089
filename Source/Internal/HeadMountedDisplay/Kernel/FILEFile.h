#pragma once
// A file on a C run-time stream. Paths are UTF-8, which POSIX takes as they stand.

#include "HeadMountedDisplay/Kernel/File.h"
#include "HeadMountedDisplay/Kernel/String.h"

#include <stdio.h>

namespace CVR {

class FILEFile : public File
{
public:
    FILEFile(const String& path, int flags);
    ~FILEFile() override;

    const char* filePath() override { return path.toCStr(); }
    bool isValid() override { return opened; }
    bool isWritable() override { return opened && (flags & openWrite) != 0; }
    int tell() override;
    int64_t tell64() override;
    int length() override;
    int64_t length64() override;
    int errorCode() override { return error; }
    int write(const uint8_t* source, int count) override;
    int read(uint8_t* destination, int count) override;
    int skipBytes(int count) override;
    int bytesAvailable() override;
    bool flush() override;
    int seek(int offset, int origin) override;
    int64_t seek64(int64_t offset, int origin) override;
    int copyFrom(File* source, int count) override;
    bool close() override;

    // The error code of a C run-time errno value.
    static int errorFromErrno(int code);

private:
    enum LastOperation
    {
        lastNone = 0,
        lastRead = 1,
        lastWrite = 2
    };

    String path;
    bool opened = false;
    FILE* stream = nullptr;
    int flags;
    int error = 0;
    int lastOperation = lastNone;
};

} // namespace CVR

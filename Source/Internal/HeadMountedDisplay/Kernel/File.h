#pragma once
// The runtime's file interface: reference-counted file objects that report failures through
// results (-1, false) and error codes instead of exceptions. Sizes and positions are signed 32-bit
// unless the operation's name ends in 64.

#include "HeadMountedDisplay/Kernel/RefCount.h"

#include <stdint.h>

namespace CVR {

class FileConstants
{
public:
    enum OpenFlags
    {
        openRead = 0x01,
        openWrite = 0x02,
        openTruncate = 0x04,
        openAppend = 0x08,
        openBuffered = 0x20, // SysFile::open wraps the file in a BufferedFile
        openReadBuffered = openRead | openBuffered
    };
    enum SeekOrigin
    {
        seekStart = 0,
        seekCurrent = 1,
        seekEnd = 2
    };
    enum ErrorCodes
    {
        fileNotFound = 0x1001,
        accessDenied = 0x1002,
        ioFailure = 0x1003,
        diskFull = 0x1004
    };
};

class File : public RefCountBase<File>, public FileConstants
{
public:
    virtual const char* filePath() = 0;
    virtual bool isValid() = 0;
    virtual bool isWritable() = 0;
    virtual int tell() = 0;
    virtual int64_t tell64() = 0;
    virtual int length() = 0;
    virtual int64_t length64() = 0;
    virtual int errorCode() = 0;
    virtual int write(const uint8_t* source, int count) = 0;
    virtual int read(uint8_t* destination, int count) = 0;
    virtual int skipBytes(int count) = 0;
    virtual int bytesAvailable() = 0;
    virtual bool flush() = 0;
    virtual int seek(int offset, int origin = seekStart) = 0;
    virtual int64_t seek64(int64_t offset, int origin = seekStart) = 0;
    virtual int copyFrom(File* source, int count) = 0;
    virtual bool close() = 0;
};

// The placeholder of a file that is not open: every operation fails.
class UnopenedFile : public File
{
public:
    const char* filePath() override { return nullptr; }
    bool isValid() override { return false; }
    bool isWritable() override { return false; }
    int tell() override { return 0; }
    int64_t tell64() override { return 0; }
    int length() override { return 0; }
    int64_t length64() override { return 0; }
    int errorCode() override { return fileNotFound; }
    int write(const uint8_t*, int) override { return -1; }
    int read(uint8_t*, int) override { return -1; }
    int skipBytes(int) override { return 0; }
    int bytesAvailable() override { return 0; }
    bool flush() override { return false; }
    int seek(int, int) override { return -1; }
    int64_t seek64(int64_t, int) override { return -1; }
    int copyFrom(File*, int) override { return -1; }
    bool close() override { return false; }
};

} // namespace CVR

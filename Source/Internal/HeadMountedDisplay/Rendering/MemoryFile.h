#pragma once
// A read-only runtime file over a block of memory, through which the warning display hands its
// built-in picture to the picture decoder.

#include "HeadMountedDisplay/Kernel/File.h"
#include "HeadMountedDisplay/Kernel/String.h"

namespace CVR {

class MemoryFile : public File
{
public:
    // Valid when the data is not null and at least one byte long. The data is not copied.
    MemoryFile(const uint8_t* data, int length);

    const char* filePath() override { return path.toCStr(); }
    bool isValid() override { return valid; }
    bool isWritable() override { return false; }
    int tell() override { return position; }
    int64_t tell64() override { return position; }
    int length() override { return dataLength; }
    int64_t length64() override { return dataLength; }
    int errorCode() override { return 0; }
    int write(const uint8_t*, int) override { return 0; }
    // Copies up to count bytes from the position; returns the count copied (0 at the end).
    int read(uint8_t* destination, int count) override;
    int skipBytes(int count) override;
    int bytesAvailable() override { return dataLength - position; }
    bool flush() override { return true; }
    // The position is held to 0..length, so that no seek can make a later read leave the block.
    int seek(int offset, int origin = seekStart) override;
    int64_t seek64(int64_t offset, int origin = seekStart) override;
    int copyFrom(File*, int) override { return 0; }
    bool close() override;

private:
    String path;
    const uint8_t* data;
    int dataLength;
    int position = 0;
    bool valid;
};

}  // namespace CVR

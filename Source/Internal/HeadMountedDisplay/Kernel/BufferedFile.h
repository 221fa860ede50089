#pragma once
// A file with an 8184-byte buffer in front of the file it wraps: reads ahead and collects writes,
// switching between reading and writing on demand. Transfers above 4096 bytes bypass the buffer.

#include "HeadMountedDisplay/Kernel/DelegatedFile.h"

namespace CVR {

class BufferedFile : public DelegatedFile
{
public:
    static const int bufferSize = 8184;
    static const int directTransfer = 4096;

    explicit BufferedFile(File* wrapped);
    ~BufferedFile() override;

    int tell() override { return static_cast<int>(tell64()); }
    int64_t tell64() override;
    int length() override { return static_cast<int>(length64()); }
    int64_t length64() override;
    int write(const uint8_t* source, int count) override;
    int read(uint8_t* destination, int count) override;
    int skipBytes(int count) override;
    int bytesAvailable() override;
    bool flush() override;
    int seek(int offset, int origin) override { return static_cast<int>(seek64(offset, origin)); }
    int64_t seek64(int64_t offset, int origin) override;
    bool close() override;

private:
    enum Mode
    {
        modeNone = 0,
        modeReading = 1,
        modeWriting = 2
    };

    void flushBuffer();
    void emptyBuffer() { position = data = 0; }

    uint8_t* buffer;
    int mode = modeNone;
    int position = 0;     // in the buffer
    int data = 0;         // bytes in the buffer (reading)
    int64_t filePosition; // where the wrapped file stands: behind the buffered data when reading
};

} // namespace CVR

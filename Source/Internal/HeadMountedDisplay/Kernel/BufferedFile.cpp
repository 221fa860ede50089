/*
 * Puts one buffer between the caller and a wrapped file, holding either bytes read ahead or bytes
 * waiting to be written, as mode says. When reading, data counts the bytes in the buffer, position
 * is the next one to hand out, and filePosition is where the wrapped file stands, past the whole
 * buffer. When writing, position counts the waiting bytes. A change of direction goes through
 * flushBuffer first, so that the wrapped file's position agrees with the caller's again.
 */
#include "HeadMountedDisplay/Kernel/BufferedFile.h"

#include "HeadMountedDisplay/Kernel/Allocator.h"

#include <string.h>

namespace CVR {

// The wrapped file may already be part way through, so counting starts from its present position.
BufferedFile::BufferedFile(File* wrapped) : DelegatedFile(wrapped)
{
    buffer = static_cast<uint8_t*>(Allocator::current()->allocate(bufferSize));
    filePosition = file ? file->tell64() : 0;
}

BufferedFile::~BufferedFile()
{
    // Waiting bytes must go out before the buffer is freed, so the wrapped file has to be still
    // usable here.
    if (file)
        flushBuffer();
    Allocator::current()->free(buffer);
}

void BufferedFile::flushBuffer()
{
    if (!file)
        return;
    if (mode == modeReading)
    {
        // Steps the wrapped file back over what was read ahead but not handed out: data 100 and
        // position 30 seek by -70.
        if (position != data)
            filePosition = file->seek64(-static_cast<int64_t>(data - position), seekCurrent);
        emptyBuffer();
    }
    else if (mode == modeWriting)
    {
        const int written = position > 0 ? file->write(buffer, position) : 0;
        if (written > 0)
            filePosition += written;
        position = 0;
    }
}

int BufferedFile::read(uint8_t* destination, int count)
{
    if (!file || count < 0)
        return -1;
    if (mode != modeReading)
    {
        // Without a buffer the reads go straight through and mode is left alone.
        if (!buffer)
        {
            const int got = file->read(destination, count);
            if (got > 0)
                filePosition += got;
            return got;
        }
        flushBuffer();
        mode = modeReading;
        emptyBuffer();
    }
    if (data - position >= count)
    {
        memcpy(destination, buffer + position, static_cast<size_t>(count));
        position += count;
        return count;
    }
    // With 10 bytes left and 30 wanted, the 10 are copied first; if a refill then brings 50, 20
    // more follow, position becomes 20 and 30 is returned.
    const int buffered = data - position;
    if (buffered > 0)
        memcpy(destination, buffer + position, static_cast<size_t>(buffered));
    emptyBuffer();
    const int remaining = count - buffered;
    // A large remainder goes directly to the caller, which saves a copy through the buffer.
    if (remaining > directTransfer)
    {
        const int got = file->read(destination + buffered, remaining);
        if (got == -1)
            return buffered;
        filePosition += got;
        return buffered + got;
    }
    int got = file->read(buffer, bufferSize);
    // A failed refill counts as no data, so the caller still gets the bytes already copied.
    if (got < 0)
        got = 0;
    data = got;
    filePosition += got;
    const int more = remaining < data ? remaining : data;
    memcpy(destination + buffered, buffer, static_cast<size_t>(more));
    position = more;
    return buffered + more;
}

int BufferedFile::write(const uint8_t* source, int count)
{
    if (!file || count < 0)
        return -1;
    if (mode != modeWriting)
    {
        // Unread bytes are given back first, or the write would land after the read-ahead instead
        // of at the caller's position.
        flushBuffer();
        if (!file->isWritable() || !buffer)
        {
            const int written = file->write(source, count);
            if (written > 0)
                filePosition += written;
            return written;
        }
        mode = modeWriting;
        emptyBuffer();
    }
    if (bufferSize - position < count)
        flushBuffer();
    if (count > directTransfer)
    {
        const int written = file->write(source, count);
        if (written > 0)
            filePosition += written;
        return written;
    }
    memcpy(buffer + position, source, static_cast<size_t>(count));
    position += count;
    return count;
}

int64_t BufferedFile::tell64()
{
    if (!file)
        return -1;
    // With filePosition 4096, data 4096 and position 100, the caller is at 100.
    if (mode == modeReading)
        return filePosition - data + position;
    const int64_t wrapped = file->tell64();
    if (mode == modeWriting && wrapped != -1)
        return wrapped + position;
    return wrapped;
}

int64_t BufferedFile::length64()
{
    if (!file)
        return -1;
    int64_t wrapped = file->length64();
    if (wrapped != -1 && mode == modeWriting)
    {
        // Waiting bytes may reach past the present end: length 1000, wrapped position 990 and 50
        // waiting give 1040.
        const int64_t end = file->tell64() + position;
        if (end > wrapped)
            wrapped = end;
    }
    return wrapped;
}

int BufferedFile::bytesAvailable()
{
    if (!file)
        return 0;
    int available = file->bytesAvailable();
    if (mode == modeReading)
        available += data - position;
    else if (mode == modeWriting)
    {
        // Waiting bytes will take up part of what the wrapped file still reports ahead of it; past
        // its end nothing is left, hence the floor at 0.
        available -= position;
        if (available < 0)
            available = 0;
    }
    return available;
}

int BufferedFile::skipBytes(int count)
{
    if (!file)
        return -1;
    int skipped = 0;
    if (mode == modeReading)
    {
        const int unread = data - position;
        skipped = count < unread ? count : unread;
        position += skipped;
        count -= skipped;
    }
    else if (mode == modeWriting)
    {
        flushBuffer();
    }
    if (count > 0)
    {
        const int more = file->skipBytes(count);
        // Bytes already skipped inside the buffer still count when the wrapped file fails; -1 is
        // returned only if there were none.
        if (more == -1)
            return skipped > 0 ? skipped : -1;
        emptyBuffer();
        filePosition += more;
        skipped += more;
    }
    return skipped;
}

int64_t BufferedFile::seek64(int64_t offset, int origin)
{
    if (!file)
        return -1;
    if (mode != modeReading)
    {
        // Waiting bytes belong at the old position, so they are written before the wrapped file
        // moves.
        flushBuffer();
        filePosition = file->seek64(offset, origin);
        return filePosition;
    }
    if (origin == seekCurrent)
    {
        const int64_t inBuffer = position + offset;
        // Landing exactly on data is allowed: the buffer is then used up and the next read refills
        // it.
        if (inBuffer >= 0 && inBuffer <= data)
        {
            position = static_cast<int>(inBuffer);
            return filePosition - data + position;
        }
        // The wrapped file stands at the buffer's end, not at the caller's position, so a relative
        // seek is made absolute. From position 100 in a first buffer of 4096, offset 5000 must
        // reach 5100, not 9096.
        const int64_t target = filePosition - data + position + offset;
        emptyBuffer();
        filePosition = file->seek64(target, seekStart);
        return filePosition;
    }
    if (origin == seekEnd)
    {
        flushBuffer();
        filePosition = file->seek64(offset, seekEnd);
        return filePosition;
    }
    // An origin other than the two above is taken as the start. With filePosition 8192 and data
    // 4096 the buffer covers 4096 to 8192, so offset 5000 only sets position to 904.
    const int64_t bufferStart = filePosition - data;
    if (offset >= bufferStart && offset <= filePosition)
    {
        position = static_cast<int>(offset - bufferStart);
        return offset;
    }
    emptyBuffer();
    filePosition = file->seek64(offset, seekStart);
    return filePosition;
}

bool BufferedFile::flush()
{
    // When reading, this also drops the read-ahead and moves the wrapped file back to the caller's
    // position.
    flushBuffer();
    return file && file->flush();
}

bool BufferedFile::close()
{
    if (mode == modeReading)
    {
        // Read-ahead is dropped without seeking back, as the file is about to close. Leaving
        // modeReading also keeps the destructor's flushBuffer from seeking in the closed file.
        mode = modeNone;
        emptyBuffer();
    }
    else if (mode == modeWriting)
    {
        // This leaves position at 0, so the destructor's later flushBuffer has nothing to write.
        flushBuffer();
    }
    return file && file->close();
}

} // namespace CVR

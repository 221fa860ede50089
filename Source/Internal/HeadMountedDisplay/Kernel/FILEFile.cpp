/*
 * Implements the file interface on a C stream that the constructor opens through a checked
 * descriptor. While the stream is open, reads, writes and seeks go through it; once close has set
 * it to null, they answer -1. The 32-bit position calls narrow the results of their 64-bit twins.
 * The kind of the last transfer is kept because a stream open for both directions needs a flush
 * when it turns from writing to reading.
 */
#include "HeadMountedDisplay/Kernel/FILEFile.h"

#include "HeadMountedDisplay/Kernel/Allocator.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace CVR {

// Codes without a case of their own become ioFailure, and so does 0. A caller must therefore
// decide by itself that an operation succeeded, as the constructor does when it stores 0.
int FILEFile::errorFromErrno(int code)
{
    switch (code)
    {
    case ENOENT:
        return fileNotFound;
    case EACCES:
    case EPERM:
        return accessDenied;
    case ENOSPC:
        return diskFull;
    default:
        return ioFailure;
    }
}

// Truncating wins over appending, and appending over plain writing. Plain writing has no O_CREAT,
// so a missing file fails with fileNotFound; the other two writing modes create it.
FILEFile::FILEFile(const String& path, int flags) : path(path), flags(flags)
{
    const char* mode = "rb";
    int access = O_RDONLY;
    if (flags & openTruncate)
    {
        // The emptying is done by O_TRUNC in open: fdopen does not truncate, whatever its mode
        // says. Mode and access must still agree, or fdopen can refuse the descriptor.
        mode = (flags & openRead) ? "w+b" : "wb";
        access = ((flags & openRead) ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
    }
    else if (flags & openAppend)
    {
        mode = (flags & openRead) ? "a+b" : "ab";
        access = ((flags & openRead) ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
    }
    else if (flags & openWrite)
    {
        mode = "r+b";
        access = O_RDWR;
    }
    // Opened without blocking and checked before use: a FIFO (or a device) named as a profile
    // would otherwise hold the opening thread until a writer comes, for good. Only regular files
    // are files here; a folder opens for reading but has no length and no bytes.
    errno = 0;
    stream = nullptr;
    int openError = 0;
    const int descriptor = ::open(path.toCStr(), access | O_NONBLOCK | O_CLOEXEC, 0666);
    if (descriptor < 0)
        openError = errno;
    else
    {
        struct stat info;
        // Each failure is noted in openError at once, since the close of the descriptor further
        // down may change errno. A folder (EISDIR) or a device (EINVAL) ends up as ioFailure.
        if (fstat(descriptor, &info) != 0)
            openError = errno;
        else if (S_ISDIR(info.st_mode))
            openError = EISDIR;
        else if (!S_ISREG(info.st_mode))
            openError = EINVAL;
        else if (fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) != 0)
            openError = errno;
        else
        {
            stream = fdopen(descriptor, mode);
            if (!stream)
                openError = errno;
        }
        // The stream owns the descriptor only after fdopen succeeds, and fclose then closes it. On
        // the other paths it must be closed here or it would leak.
        if (!stream)
            ::close(descriptor);
    }
    if (stream)
        rewind(stream);
    opened = stream != nullptr;
    error = opened ? 0 : errorFromErrno(openError);
    lastOperation = lastNone;
}

FILEFile::~FILEFile()
{
    if (opened)
        close();
}

int FILEFile::read(uint8_t* destination, int count)
{
    if (!stream || count < 0)
        return -1;
    // C demands a flush or a seek between output and the input that follows it on the same stream.
    if (lastOperation == lastWrite)
        fflush(stream);
    lastOperation = lastRead;
    errno = 0;
    const size_t got = fread(destination, 1, static_cast<size_t>(count), stream);
    if (got < static_cast<size_t>(count))
        error = errorFromErrno(errno);
    return static_cast<int>(got);
}

int FILEFile::write(const uint8_t* source, int count)
{
    if (!stream || count < 0)
        return -1;
    if (lastOperation == lastRead)
        fflush(stream);
    lastOperation = lastWrite;
    errno = 0;
    const size_t put = fwrite(source, 1, static_cast<size_t>(count), stream);
    if (put < static_cast<size_t>(count))
        error = errorFromErrno(errno);
    return static_cast<int>(put);
}

int FILEFile::tell()
{
    return static_cast<int>(tell64());
}

int64_t FILEFile::tell64()
{
    if (!stream)
        return -1;
    const int64_t position = ftello(stream);
    if (position < 0)
        error = errorFromErrno(errno);
    return position;
}

int FILEFile::seek(int offset, int origin)
{
    return static_cast<int>(seek64(offset, origin));
}

int64_t FILEFile::seek64(int64_t offset, int origin)
{
    if (!stream)
        return -1;
    int whence = SEEK_SET;
    if (origin == seekCurrent)
        whence = SEEK_CUR;
    else if (origin == seekEnd)
        whence = SEEK_END;
    else if (offset == ftello(stream))
        return offset; // already there: no seek, the stream's buffer stays
    if (fseeko(stream, offset, whence) != 0)
        return -1;
    return ftello(stream);
}

int FILEFile::length()
{
    return static_cast<int>(length64());
}

// Found by seeking to the end and back, so the position is the same afterwards if both seeks
// succeed. The call does move the stream meanwhile.
int64_t FILEFile::length64()
{
    const int64_t position = tell64();
    if (position < 0)
        return -1;
    const int64_t end = seek64(0, seekEnd);
    seek64(position, seekStart);
    return end;
}

// Returns the distance really moved, taken from the positions before and after; a negative count
// moves back.
int FILEFile::skipBytes(int count)
{
    const int64_t before = tell64();
    const int64_t after = seek64(count, seekCurrent);
    if (before == -1 || after == -1)
        return -1;
    return static_cast<int>(after - before);
}

int FILEFile::bytesAvailable()
{
    const int64_t position = tell64();
    const int64_t end = length64();
    if (position >= 0 && end >= 0)
    {
        // For example, position 100 in a file of 250 bytes gives 150 and clears an earlier error.
        error = 0;
        return static_cast<int>(end - position);
    }
    error = errorFromErrno(errno);
    return 0;
}

bool FILEFile::flush()
{
    return stream && fflush(stream) == 0;
}

// Copies in chunks of at most 16384 bytes: a count of 40000 goes as 16384, 16384 and 7232. A
// source that ends early or a short write ends the loop, and the result is what was written until
// then.
int FILEFile::copyFrom(File* source, int count)
{
    const int chunkSize = 16384;
    uint8_t* buffer = static_cast<uint8_t*>(Allocator::current()->allocate(chunkSize));
    if (!buffer || !source)
    {
        Allocator::current()->free(buffer);
        return -1;
    }
    int total = 0;
    while (count > 0)
    {
        const int chunk = count < chunkSize ? count : chunkSize;
        const int got = source->read(buffer, chunk);
        const int written = got >= 1 ? write(buffer, got) : 0;
        total += written;
        count -= written;
        if (written < chunk)
            break;
    }
    Allocator::current()->free(buffer);
    return total;
}

bool FILEFile::close()
{
    if (!stream)
        return false;
    // fclose writes out what the stream still holds, so a full disk may show up only here, as
    // diskFull.
    if (fclose(stream) != 0)
    {
        error = errorFromErrno(errno);
        stream = nullptr; // the stream is gone whatever fclose reported
        opened = false;
        return false;
    }
    opened = false;
    stream = nullptr;
    error = 0;
    return true;
}

} // namespace CVR

/*
 * Passes each file operation on to one wrapped file, so that a derived class overrides just the
 * operations it changes. Without a wrapped file, positions, lengths and transfers answer -1, the
 * yes-or-no calls false, the path null and the error code fileNotFound.
 */
#pragma once
// A file that forwards every operation to the file it wraps.

#include "HeadMountedDisplay/Kernel/File.h"

namespace CVR {

class DelegatedFile : public File
{
public:
    explicit DelegatedFile(File* wrapped = nullptr) : file(wrapped) {}

    const char* filePath() override { return file ? file->filePath() : nullptr; }
    bool isValid() override { return file && file->isValid(); }
    bool isWritable() override { return file && file->isWritable(); }
    int tell() override { return file ? file->tell() : -1; }
    int64_t tell64() override { return file ? file->tell64() : -1; }
    int length() override { return file ? file->length() : -1; }
    int64_t length64() override { return file ? file->length64() : -1; }
    int errorCode() override { return file ? file->errorCode() : fileNotFound; }
    int write(const uint8_t* source, int count) override { return file ? file->write(source, count) : -1; }
    int read(uint8_t* destination, int count) override { return file ? file->read(destination, count) : -1; }
    int skipBytes(int count) override { return file ? file->skipBytes(count) : -1; }
    // With no file this is 0, not -1: the result is a number of bytes ready to read, and FILEFile
    // reports its own failure here as 0 too.
    int bytesAvailable() override { return file ? file->bytesAvailable() : 0; }
    bool flush() override { return file && file->flush(); }
    int seek(int offset, int origin) override { return file ? file->seek(offset, origin) : -1; }
    int64_t seek64(int64_t offset, int origin) override { return file ? file->seek64(offset, origin) : -1; }
    int copyFrom(File* source, int count) override { return file ? file->copyFrom(source, count) : -1; }
    bool close() override { return file && file->close(); }

    // Hands out the bare pointer; this object's own reference stays in place.
    File* wrappedFile() const { return file.get(); }

protected:
    Ptr<File> file;
};

} // namespace CVR

/*
 * Checks the runtime's file classes against real files in a temporary folder: opening, error
 * codes, positions, copying and buffering. A recording file placed between a buffer or a copy and
 * the real file notes which reads and seeks get through, which shows what was served from memory.
 * The size on disk shows when written bytes have left the buffers. File objects are reference
 * counted, and a wrapper holds its own reference to the file it wraps, so the creator's is
 * released after wrapping.
 */
#include "HeadMountedDisplay/Kernel/BufferedFile.h"
#include "HeadMountedDisplay/Kernel/FILEFile.h"
#include "HeadMountedDisplay/Kernel/SysFile.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

// A file folder of its own per test, removed afterwards.
class RuntimeFileTest : public ::testing::Test
{
protected:
    // mkdtemp replaces the X characters in place, so the pattern must be a writable array, and the
    // folder's name is known only after the call.
    void SetUp() override
    {
        char pattern[] = "/tmp/runtime-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    // rmdir removes only an empty folder, so a file a test makes has to get its name from path().
    // Unlinking a name that was never created merely fails, and that result is ignored.
    void TearDown() override
    {
        for (const std::string& path : created)
            unlink(path.c_str());
        rmdir(folder.c_str());
    }
    // Only notes the name for the later removal. The file itself need not exist, which the
    // missing-file test relies on.
    std::string path(const char* name)
    {
        created.push_back(folder + "/" + name);
        return created.back();
    }
    std::string writeFile(const char* name, const std::string& content)
    {
        const std::string full = path(name);
        FILE* file = fopen(full.c_str(), "wb");
        fwrite(content.data(), 1, content.size(), file);
        fclose(file);
        return full;
    }
    // Asks the file system, not the stream, so bytes still waiting in a buffer are not counted. A
    // file that cannot be reached gives -1, distinct from the 0 of an empty one.
    static long sizeOnDisk(const std::string& path)
    {
        struct stat info;
        return stat(path.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : -1;
    }

    std::string folder;
    std::vector<std::string> created;
};

// Passes everything to the wrapped file and notes the reads, writes and seeks that reach it.
class RecordingFile : public CVR::DelegatedFile
{
public:
    explicit RecordingFile(CVR::File* wrapped) : DelegatedFile(wrapped) {}
    int read(uint8_t* destination, int count) override
    {
        // Notes the count asked for, not the count delivered, so a read that comes back short
        // still shows the size of the request.
        reads.push_back(count);
        return DelegatedFile::read(destination, count);
    }
    int write(const uint8_t* source, int count) override
    {
        writes.push_back(count);
        return DelegatedFile::write(source, count);
    }
    int64_t seek64(int64_t offset, int origin) override
    {
        ++seeks;
        return DelegatedFile::seek64(offset, origin);
    }
    int seek(int offset, int origin) override
    {
        ++seeks;
        return DelegatedFile::seek(offset, origin);
    }
    std::vector<int> reads;
    std::vector<int> writes;
    int seeks = 0;
};

// The letters repeat every 26 bytes, so the content at an offset can be predicted: offset 5000
// holds 'i', as 5000 % 26 is 8.
std::string pattern(size_t length)
{
    std::string text(length, 0);
    for (size_t i = 0; i < length; ++i)
        text[i] = static_cast<char>('a' + i % 26);
    return text;
}

} // namespace

TEST_F(RuntimeFileTest, OpeningAMissingFileLeavesItUnopenedWithFileNotFound)
{
    CVR::Ptr<CVR::SysFile> file = CVR::Ptr<CVR::SysFile>::adopt(new CVR::SysFile());
    // After the failed open the object stays usable for calls, but they report failure: -1 from
    // read and seek, 0 as the length, false from close.
    EXPECT_FALSE(file->open(CVR::String(path("missing.json").c_str()), CVR::FileConstants::openRead));
    EXPECT_FALSE(file->isValid());
    EXPECT_EQ(file->errorCode(), CVR::FileConstants::fileNotFound);
    EXPECT_EQ(file->filePath(), nullptr);
    uint8_t byte;
    EXPECT_EQ(file->read(&byte, 1), -1);
    EXPECT_EQ(file->seek(0, 0), -1);
    EXPECT_EQ(file->length(), 0);
    EXPECT_FALSE(file->close());
}

TEST_F(RuntimeFileTest, ErrnoValuesMapToTheFileCodes)
{
    // The numbers are the Linux values of ENOENT, EACCES, EPERM, ENOSPC and EIO. Both permission
    // errors share one code.
    EXPECT_EQ(CVR::FILEFile::errorFromErrno(2), CVR::FileConstants::fileNotFound);
    EXPECT_EQ(CVR::FILEFile::errorFromErrno(13), CVR::FileConstants::accessDenied);
    EXPECT_EQ(CVR::FILEFile::errorFromErrno(1), CVR::FileConstants::accessDenied);
    EXPECT_EQ(CVR::FILEFile::errorFromErrno(28), CVR::FileConstants::diskFull);
    EXPECT_EQ(CVR::FILEFile::errorFromErrno(5), CVR::FileConstants::ioFailure);
}

TEST_F(RuntimeFileTest, ReadsPositionsAndLengthOfAnOpenFile)
{
    const std::string content = pattern(100);
    const std::string full = writeFile("data.bin", content);
    CVR::Ptr<CVR::SysFile> file = CVR::Ptr<CVR::SysFile>::adopt(new CVR::SysFile(CVR::String(full.c_str()), CVR::FileConstants::openRead));
    ASSERT_TRUE(file->isValid());
    EXPECT_FALSE(file->isWritable());
    EXPECT_STREQ(file->filePath(), full.c_str());
    EXPECT_EQ(file->length(), 100);
    uint8_t bytes[40];
    EXPECT_EQ(file->read(bytes, 10), 10);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 10), content.substr(0, 10));
    EXPECT_EQ(file->tell(), 10);
    EXPECT_EQ(file->bytesAvailable(), 90);
    // Moves from 10 to 30. The next seek counts from the end instead, 100 - 5 = 95, which leaves 5
    // bytes for a request of 40.
    EXPECT_EQ(file->skipBytes(20), 20);
    EXPECT_EQ(file->seek(-5, CVR::FileConstants::seekEnd), 95);
    EXPECT_EQ(file->read(bytes, 40), 5) << "a short read at the end";
    EXPECT_EQ(file->seek64(50, CVR::FileConstants::seekStart), 50);
    EXPECT_TRUE(file->close());
    EXPECT_FALSE(file->isValid());
}

TEST_F(RuntimeFileTest, ReadingAfterWritingFlushesTheStreamFirst)
{
    const std::string full = path("rw.bin");
    CVR::Ptr<CVR::SysFile> file = CVR::Ptr<CVR::SysFile>::adopt(new CVR::SysFile(
        CVR::String(full.c_str()), CVR::FileConstants::openRead | CVR::FileConstants::openWrite | CVR::FileConstants::openTruncate));
    ASSERT_TRUE(file->isWritable());
    EXPECT_EQ(file->write(reinterpret_cast<const uint8_t*>("abc"), 3), 3);
    EXPECT_EQ(sizeOnDisk(full), 0) << "still in the stream's buffer";
    uint8_t bytes[10];
    // The position is behind the three written bytes, so there is nothing to read. C streams need
    // a flush or a seek between a write and a read, and the flush is what makes the size on disk
    // change.
    EXPECT_EQ(file->read(bytes, 10), 0);
    EXPECT_EQ(sizeOnDisk(full), 3) << "the read flushed the written bytes";
}

TEST_F(RuntimeFileTest, CopyFromMovesTheCountInChunksOf16384)
{
    const std::string source = writeFile("source.bin", pattern(50000));
    CVR::Ptr<RecordingFile> from = CVR::Ptr<RecordingFile>::adopt(new RecordingFile(
        new CVR::FILEFile(CVR::String(source.c_str()), CVR::FileConstants::openRead)));
    from->wrappedFile()->release(); // the recording file holds the only reference
    CVR::Ptr<CVR::FILEFile> to = CVR::Ptr<CVR::FILEFile>::adopt(new CVR::FILEFile(
        CVR::String(path("copy.bin").c_str()), CVR::FileConstants::openWrite | CVR::FileConstants::openTruncate));
    EXPECT_EQ(to->copyFrom(from.get(), 40000), 40000);
    // 40000 is 2 * 16384 + 7232. The last request is cut to what remains of the count, although
    // the source has 10000 bytes more.
    const std::vector<int> expected = {16384, 16384, 7232};
    EXPECT_EQ(from->reads, expected);
    // Closing writes out what the stream still holds, so the size may only be checked afterwards.
    // The last name handed out by path() is the copy's.
    to->close();
    EXPECT_EQ(sizeOnDisk(created.back()), 40000);
}

TEST_F(RuntimeFileTest, BufferedReadsFillTheBufferOrBypassIt)
{
    const std::string content = pattern(20000);
    const std::string full = writeFile("buffered.bin", content);
    CVR::FILEFile* plain = new CVR::FILEFile(CVR::String(full.c_str()), CVR::FileConstants::openRead);
    RecordingFile* recording = new RecordingFile(plain);
    plain->release();
    CVR::Ptr<CVR::BufferedFile> file = CVR::Ptr<CVR::BufferedFile>::adopt(new CVR::BufferedFile(recording));
    recording->release();

    std::vector<uint8_t> bytes(6000);
    EXPECT_EQ(file->read(bytes.data(), 5000), 5000);
    EXPECT_EQ(recording->reads, std::vector<int>({5000})) << "large reads go straight through";
    // The request for 100 bytes becomes one of 8184, so the buffer now covers offsets 5000 to
    // 13184 and the wrapped file stands at its end, while tell() still reports the reader's own
    // position, 5100.
    EXPECT_EQ(file->read(bytes.data(), 100), 100);
    EXPECT_EQ(recording->reads, std::vector<int>({5000, 8184})) << "a small read fills the buffer";
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 100), content.substr(5000, 100));
    EXPECT_EQ(file->tell(), 5100);

    const int seeksBefore = recording->seeks;
    // Both targets, 5090 and 5050, lie within the buffered range, so only the position in the
    // buffer changes.
    EXPECT_EQ(file->seek(-10, CVR::FileConstants::seekCurrent), 5090);
    EXPECT_EQ(file->seek(5050, CVR::FileConstants::seekStart), 5050);
    EXPECT_EQ(recording->seeks, seeksBefore) << "moving inside the buffer does not touch the file";
    EXPECT_EQ(file->read(bytes.data(), 10), 10);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 10), content.substr(5050, 10));
    // Ten bytes were read from 5050, so the count starts at 5060 and includes bytes that are
    // already buffered.
    EXPECT_EQ(file->bytesAvailable(), 20000 - 5060);
    EXPECT_EQ(file->skipBytes(40), 40);
    EXPECT_EQ(file->tell(), 5100);

    EXPECT_EQ(file->seek(19990, CVR::FileConstants::seekStart), 19990) << "outside the buffer: the file seeks";
    EXPECT_GT(recording->seeks, seeksBefore);
    // Only the bytes from 19990 to 20000 are left, so 10 of the 100 arrive.
    EXPECT_EQ(file->read(bytes.data(), 100), 10);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 10), content.substr(19990, 10));
}

TEST_F(RuntimeFileTest, BufferedWritesCollectUntilFlushedAndLargeOnesGoStraightThrough)
{
    const std::string full = path("written.bin");
    CVR::Ptr<CVR::SysFile> file = CVR::Ptr<CVR::SysFile>::adopt(new CVR::SysFile(
        CVR::String(full.c_str()),
        CVR::FileConstants::openRead | CVR::FileConstants::openWrite | CVR::FileConstants::openTruncate | CVR::FileConstants::openBuffered));
    ASSERT_TRUE(file->isValid());
    const std::string small = pattern(300);
    EXPECT_EQ(file->write(reinterpret_cast<const uint8_t*>(small.data()), 300), 300);
    EXPECT_EQ(file->tell(), 300);
    // Nothing has been flushed yet, so the length has to add the 300 waiting bytes to what the
    // file holds.
    EXPECT_EQ(file->length(), 300) << "the length counts the buffered bytes";
    const std::string large = pattern(5000);
    EXPECT_EQ(file->write(reinterpret_cast<const uint8_t*>(large.data()), 5000), 5000);
    // The size on disk is complete only after the flush: 300 + 5000 = 5300.
    EXPECT_TRUE(file->flush());
    EXPECT_EQ(sizeOnDisk(full), 5300);

    // Reading after writing: back to the start through the buffer.
    EXPECT_EQ(file->seek(0, CVR::FileConstants::seekStart), 0);
    uint8_t bytes[300];
    EXPECT_EQ(file->read(bytes, 300), 300);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 300), small);
    EXPECT_TRUE(file->close());
    EXPECT_FALSE(file->isValid());
}

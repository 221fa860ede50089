/*
 * Maps named POSIX shared memory into the process and hands it out as reference-counted objects
 * that unmap it when destroyed. A request passes the size and name checks, then tries an existing
 * block, a new one, or both in turn, as its open mode says. Only a block that was opened, not
 * created, carries its descriptor along. The focus reader at the end depends on that: it maps a
 * small record through the factory but reads it through the descriptor, and opens it again after a
 * failed read.
 */
#include "HeadMountedDisplay/Service/SharedMemory.h"

#include "HeadMountedDisplay/Kernel/Log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace CVR
{
namespace
{
constexpr int openAttempts = 3;
constexpr uint32_t maximumNameLength = 200;

// The POSIX object name: one leading '/', then the name.
void objectName(const char* name, char* buffer, size_t bufferSize)
{
    std::snprintf(buffer, bufferSize, "%s%s", name[0] == '/' ? "" : "/", name);
}

void* mapObject(int descriptor, uint32_t size, int32_t access)
{
    int protection = access == SharedMemoryReadOnly ? PROT_READ : PROT_READ | PROT_WRITE;
    void* view = mmap(nullptr, size, protection, MAP_SHARED, descriptor, 0);
    return view == MAP_FAILED ? nullptr : view;
}

// Opens an existing block; it must hold at least size bytes, or reading past its end would
// fault (SIGBUS) rather than fail. The descriptor stays open on success (keptDescriptor) so that
// readers can check the block again later: its owner may shrink it at any time.
void* openExisting(const char* name, uint32_t size, int32_t access, int& keptDescriptor, bool& tooSmall)
{
    int descriptor = shm_open(name, (access == SharedMemoryReadOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC, 0);
    if(descriptor < 0)
        return nullptr;
    struct stat status{};
    void* view = nullptr;
    tooSmall = false;
    // A larger object is accepted too, but only the first size bytes get mapped.
    if(fstat(descriptor, &status) == 0 && status.st_size >= off_t(size))
        view = mapObject(descriptor, size, access);
    else
        tooSmall = true;
    if(view == nullptr)
        ::close(descriptor);
    else
        keptDescriptor = descriptor;
    return view;
}

void* createNew(const char* name, uint32_t size, int32_t rights, int32_t access)
{
    mode_t mode = rights == 1 ? 0666 : 0644;
    // Opened for writing even if the caller wants a read-only view, because ftruncate needs it.
    // O_EXCL makes sure that a block another process has made is never resized here.
    int descriptor = shm_open(name, O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, mode);
    if(descriptor < 0)
        return nullptr; // an existing block counts as failure
    // The mode given to shm_open is cut by the umask (0666 under 022 becomes 0644), so it is set
    // again explicitly.
    fchmod(descriptor, mode);
    void* view = nullptr;
    if(ftruncate(descriptor, off_t(size)) == 0)
        view = mapObject(descriptor, size, access);
    ::close(descriptor);
    // Without this, a block that could not be sized or mapped would keep its name, and later
    // creations would fail on it.
    if(view == nullptr)
        shm_unlink(name);
    return view;
}
} // namespace

SharedMemory::SharedMemory(uint32_t size, void* data, uint64_t mappedBytes, int descriptor)
    : size(size), data(data), mappedBytes(mappedBytes), descriptor(descriptor)
{
}

SharedMemory::~SharedMemory()
{
    if(data != nullptr)
        munmap(data, size_t(mappedBytes));
    if(descriptor >= 0)
        ::close(descriptor);
}

SharedMemoryFactory::SharedMemoryFactory() { registerForStop(); }
SharedMemoryFactory::~SharedMemoryFactory() = default;
// The instance frees itself, so it must come from new and must not be touched after the stop.
void SharedMemoryFactory::onSystemStop() { delete this; }

bool SharedMemoryFactory::isValidName(const char* name, uint32_t length)
{
    if(name == nullptr)
        return false;
    uint32_t start = length > 0 && name[0] == '/' ? 1 : 0;
    // Catches both the empty name and a lone "/" (length 1, start 1). The slash does not count
    // towards the 200.
    if(length <= start || length - start > maximumNameLength)
        return false;
    for(uint32_t i = start; i < length; ++i)
    {
        char c = name[i];
        bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                       c == '-' || c == '.';
        if(!allowed)
            return false;
    }
    // Refuses "." and "..", and with them any other one- or two-character name that begins with a
    // dot, such as ".a".
    return !(length - start <= 2 && name[start] == '.');
}

Ptr<SharedMemory> SharedMemoryFactory::open(const SharedMemoryParameters& parameters)
{
    if(parameters.name == nullptr || parameters.size == 0 || parameters.size > maximumSize)
        return Ptr<SharedMemory>();
    if(!isValidName(parameters.name, uint32_t(std::strlen(parameters.name))))
    {
        logError("[SharedMemory] Refusing the block name \"%s\"", parameters.name);
        return Ptr<SharedMemory>();
    }
    // Room for the slash, 200 characters and the terminator; the name check above keeps objectName
    // from truncating.
    char name[maximumNameLength + 2];
    objectName(parameters.name, name, sizeof name);
    bool tooSmall = false;
    // With open-or-create, another process may create the block between our failed open and our
    // exclusive create. The create then fails, and the next attempt can open that block. The
    // attempts follow each other without a pause.
    for(int attempt = 0; attempt < openAttempts; ++attempt)
    {
        void* view = nullptr;
        int descriptor = -1;
        if(parameters.openMode != SharedMemoryCreateOnly)
            view = openExisting(name, parameters.size, parameters.access, descriptor, tooSmall);
        if(view == nullptr && parameters.openMode != SharedMemoryOpenOnly)
            view = createNew(name, parameters.size, parameters.rights, parameters.access);
        if(view != nullptr)
            return Ptr<SharedMemory>::adopt(new SharedMemory(parameters.size, view, parameters.size, descriptor));
    }
    if(tooSmall)
        logError("[SharedMemory] \"%s\" is smaller than the %u bytes expected", name, unsigned(parameters.size));
    return Ptr<SharedMemory>();
}

namespace Win32
{
RenderFocusReader::RenderFocusReader() { registerForStop(); }
RenderFocusReader::~RenderFocusReader() = default;
void RenderFocusReader::onSystemStop() { delete this; }

uint32_t RenderFocusReader::getFocusWindow()
{
    if(!mapping || mapping->getData() == nullptr || needsReopen)
    {
        SharedMemoryParameters parameters;
        parameters.name = "CVRAppFocus";
        parameters.size = 16;
        parameters.openMode = SharedMemoryOpenOnly;
        parameters.rights = 1;
        parameters.access = SharedMemoryReadOnly;
        mapping = SharedMemoryFactory::instance()->open(parameters);
        if(!mapping || mapping->getData() == nullptr || mapping->getSize() < 16)
        {
            needsReopen = true;
            return 0;
        }
        needsReopen = false;
    }
    // Read through the descriptor: the service may shrink the record while we hold it.
    uint32_t value = 0;
    // Takes the four bytes at offset 8 of the 16-byte record. If the object has shrunk to 8 bytes,
    // pread returns 0 rather than 4, so this call yields 0 and the next one opens the record
    // afresh.
    if(mapping->getDescriptor() < 0 || pread(mapping->getDescriptor(), &value, sizeof value, 8) != ssize_t(sizeof value))
    {
        needsReopen = true;
        return 0;
    }
    return value;
}
} // namespace Win32

} // namespace CVR

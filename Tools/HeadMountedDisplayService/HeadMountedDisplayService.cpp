// A stand-in for the display vendor's local service. It listens on [::1] only (port 30322 unless
// told otherwise), answers the version handshake, answers every remote call in the order the
// calls arrive (device creation with a shared-memory name, device information, tracking set-up,
// number properties, release), sends the service's signals, and publishes each created device's
// sensor state in shared memory through the two-counter sequence lock, with a head that turns
// slowly about the vertical axis.
//
//   HeadMountedDisplayService [--port N] [--devices N] [--exit-with-stdin] [--broken-pose nan|infinite|zero]
//                             [--fault shrunk-block|unusable-device|refused-handshake|silent|dripping]
//
// --port 0 takes any free port. The line "HeadMountedDisplayService listening on [::1]:<port>" on
// the standard output says it is ready. --exit-with-stdin ends the program when its standard
// input reaches its end (a test that starts it and dies takes it along). SIGINT or SIGTERM end
// it; the shared-memory blocks are removed on the way out. --broken-pose publishes a head whose
// orientation is NaN, infinite or all zero (a broken or hostile service, for the runtime's tests).
// --fault makes it a broken or hostile service another way: shrunk-block cuts a device's sensor
// block to 64 bytes once the client has configured its tracking; unusable-device names a block
// with path characters for every device; refused-handshake refuses every client's hello;
// silent takes connections and never answers; dripping answers the hello one byte every 400 ms.

#include "HeadMountedDisplay/Device/PublishedSensorState.h"
#include "HeadMountedDisplay/Service/ServiceProtocol.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace CVR::Net;

std::atomic<bool> quitRequested{false};

void onQuitSignal(int) { quitRequested = true; }

double monotonicSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Big-endian (network order) writer of a message payload.
class Writer
{
public:
    void u8(uint8_t value) { bytes.push_back(value); }
    void u16(uint16_t value)
    {
        u8(uint8_t(value >> 8));
        u8(uint8_t(value));
    }
    void u32(uint32_t value)
    {
        for(int shift = 24; shift >= 0; shift -= 8)
            u8(uint8_t(value >> shift));
    }
    void s32(int32_t value) { u32(uint32_t(value)); }
    void f32(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        u32(bits);
    }
    void f64(double value)
    {
        uint64_t bits;
        std::memcpy(&bits, &value, 8);
        for(int shift = 56; shift >= 0; shift -= 8)
            u8(uint8_t(bits >> shift));
    }
    void string(const std::string& text)
    {
        size_t length = text.size() > 0xFFFF ? 0xFFFF : text.size();
        u16(uint16_t(length));
        bytes.insert(bytes.end(), text.begin(), text.begin() + long(length));
    }
    std::vector<uint8_t> bytes;
};

// Bounds-checked reader of a received payload.
class Reader
{
public:
    Reader(const uint8_t* data, size_t size) : data(data), size(size) {}
    bool u8(uint8_t& value)
    {
        if(offset + 1 > size)
            return false;
        value = data[offset++];
        return true;
    }
    bool u16(uint16_t& value)
    {
        if(offset + 2 > size)
            return false;
        value = uint16_t(data[offset] << 8 | data[offset + 1]);
        offset += 2;
        return true;
    }
    bool u32(uint32_t& value)
    {
        if(offset + 4 > size)
            return false;
        value = uint32_t(data[offset]) << 24 | uint32_t(data[offset + 1]) << 16 | uint32_t(data[offset + 2]) << 8 |
                uint32_t(data[offset + 3]);
        offset += 4;
        return true;
    }
    bool f64(double& value)
    {
        if(offset + 8 > size)
            return false;
        uint64_t bits = 0;
        for(int i = 0; i < 8; ++i)
            bits = bits << 8 | data[offset + size_t(i)];
        offset += 8;
        std::memcpy(&value, &bits, 8);
        return true;
    }
    bool string(std::string& text)
    {
        uint16_t length = 0;
        size_t start = offset;
        if(!u16(length))
            return false;
        if(offset + length > size)
        {
            offset = start;
            return false;
        }
        text.assign(reinterpret_cast<const char*>(data + offset), length);
        offset += length;
        return true;
    }

private:
    const uint8_t* data;
    size_t size;
    size_t offset = 0;
};

// One device's shared-memory block with its sensor state.
struct Device
{
    std::string sharedMemoryName;
    CVR::SensorStateBlock* block = nullptr;
    uint32_t updates = 0;
};

class Service
{
public:
    Service(uint16_t port, int deviceCount, bool exitWithStdin, double brokenOrientation, std::string fault)
        : requestedPort(port), deviceCount(deviceCount), exitWithStdin(exitWithStdin),
          brokenOrientation(brokenOrientation), fault(std::move(fault))
    {
    }

    ~Service()
    {
        for(auto& connection : connections)
            ::close(connection.fd);
        if(listener >= 0)
            ::close(listener);
        for(auto& entry : devices)
        {
            if(entry.second.block != nullptr)
                munmap(entry.second.block, CVR::sensorStateBlockSize);
            shm_unlink(entry.second.sharedMemoryName.c_str());
        }
    }

    bool listen()
    {
        addrinfo hints{};
        hints.ai_family = AF_INET6;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST | AI_NUMERICSERV;
        addrinfo* results = nullptr;
        std::string portText = std::to_string(requestedPort);
        int error = getaddrinfo(serviceHost, portText.c_str(), &hints, &results);
        if(error != 0)
        {
            std::fprintf(stderr, "HeadMountedDisplayService: getaddrinfo error: %s\n", gai_strerror(error));
            return false;
        }
        for(addrinfo* result = results; result != nullptr && listener < 0; result = result->ai_next)
        {
            int fd = ::socket(result->ai_family, result->ai_socktype | SOCK_CLOEXEC, result->ai_protocol);
            if(fd < 0)
                continue;
            int yes = 1;
            setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
            if(::bind(fd, result->ai_addr, result->ai_addrlen) == 0 && ::listen(fd, 16) == 0)
                listener = fd;
            else
            {
                std::fprintf(stderr, "HeadMountedDisplayService: cannot listen on [::1]:%s: %s\n", portText.c_str(),
                             std::strerror(errno));
                ::close(fd);
            }
        }
        freeaddrinfo(results);
        if(listener < 0)
            return false;
        sockaddr_in6 bound{};
        socklen_t length = sizeof bound;
        getsockname(listener, reinterpret_cast<sockaddr*>(&bound), &length);
        std::printf("HeadMountedDisplayService listening on [::1]:%u\n", unsigned(ntohs(bound.sin6_port)));
        std::fflush(stdout);
        return true;
    }

    void run()
    {
        std::thread publisher([this] { publishSensorStates(); });
        while(!quitRequested)
        {
            std::vector<pollfd> polled;
            polled.push_back({listener, POLLIN, 0});
            if(exitWithStdin)
                polled.push_back({STDIN_FILENO, POLLIN, 0});
            size_t firstConnection = polled.size();
            for(auto& connection : connections)
                polled.push_back({connection.fd, short(POLLIN | (connection.outgoing.empty() ? 0 : POLLOUT)), 0});
            int ready = ::poll(polled.data(), nfds_t(polled.size()), fault == "dripping" ? 50 : 200);
            drip();
            if(ready <= 0)
                continue;
            if(exitWithStdin && (polled[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0)
            {
                char scratch[256];
                if(::read(STDIN_FILENO, scratch, sizeof scratch) <= 0)
                    quitRequested = true;
            }
            if((polled[0].revents & POLLIN) != 0)
                accept();
            std::vector<int> closed;
            for(size_t i = firstConnection; i < polled.size(); ++i)
            {
                const short events = polled[i].revents;
                bool open = true;
                if((events & POLLOUT) != 0)
                    open = flush(*find(polled[i].fd));
                if(open && (events & ~POLLOUT) != 0)
                    open = receive(polled[i].fd);
                if(!open)
                    closed.push_back(polled[i].fd);
            }
            for(int fd : closed)
                drop(fd);
        }
        quitRequested = true;
        publisher.join();
    }

private:
    // Each client's socket is non-blocking, with its own outgoing buffer: a client that stops
    // reading holds only its own answers, never the service (and is dropped once its buffer
    // passes largestOutgoing).
    struct Connection
    {
        int fd = -1;
        bool ready = false;
        std::vector<uint8_t> pending;
        std::vector<uint8_t> outgoing;
        std::vector<uint8_t> dripping; // what a dripping service has yet to send, a byte at a time
        double lastDrip = 0.0;
    };
    static constexpr size_t largestOutgoing = 4 * 1024 * 1024;

    void accept()
    {
        sockaddr_in6 peer{};
        socklen_t length = sizeof peer;
        int fd = ::accept4(listener, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if(fd < 0)
            return;
        if(peer.sin6_family != AF_INET6 || !IN6_IS_ADDR_LOOPBACK(&peer.sin6_addr))
        {
            ::close(fd);
            return;
        }
        connections.push_back({fd, false, {}, {}, {}, 0.0});
    }

    Connection* find(int fd)
    {
        for(auto& connection : connections)
            if(connection.fd == fd)
                return &connection;
        return nullptr;
    }

    void drop(int fd)
    {
        for(auto it = connections.begin(); it != connections.end(); ++it)
        {
            if(it->fd == fd)
            {
                ::close(fd);
                connections.erase(it);
                return;
            }
        }
    }

    // False when the connection ends.
    bool receive(int fd)
    {
        Connection* connection = find(fd);
        uint8_t chunk[8096];
        ssize_t count = ::recv(fd, chunk, sizeof chunk, 0);
        if(count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return true;
        if(count <= 0)
            return false;
        connection->pending.insert(connection->pending.end(), chunk, chunk + count);
        size_t offset = 0;
        std::vector<uint8_t>& pending = connection->pending;
        while(pending.size() - offset >= 4)
        {
            uint64_t length = uint64_t(pending[offset]) | uint64_t(pending[offset + 1]) << 8 |
                              uint64_t(pending[offset + 2]) << 16 | uint64_t(pending[offset + 3]) << 24;
            if(length > maximumMessageBytes)
                return false;
            if(pending.size() - offset < length + 4)
                break;
            std::vector<uint8_t> message(pending.begin() + long(offset) + 4,
                                         pending.begin() + long(offset) + 4 + long(length));
            offset += size_t(length) + 4;
            if(!handle(*connection, message))
                return false;
            connection = find(fd);
        }
        connection->pending.erase(connection->pending.begin(), connection->pending.begin() + long(offset));
        return true;
    }

    // Queues the framed message and sends what the socket takes now; false when the client is
    // gone or has left too much unread.
    bool sendMessage(Connection& connection, const std::vector<uint8_t>& payload)
    {
        uint32_t length = uint32_t(payload.size());
        for(int i = 0; i < 4; ++i)
            connection.outgoing.push_back(uint8_t(length >> (8 * i)));
        connection.outgoing.insert(connection.outgoing.end(), payload.begin(), payload.end());
        return flush(connection);
    }

    bool flush(Connection& connection)
    {
        size_t sent = 0;
        while(sent < connection.outgoing.size())
        {
            ssize_t result =
                ::send(connection.fd, connection.outgoing.data() + sent, connection.outgoing.size() - sent, MSG_NOSIGNAL);
            if(result < 0 && errno == EINTR)
                continue;
            if(result < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            if(result <= 0)
                return false;
            sent += size_t(result);
        }
        connection.outgoing.erase(connection.outgoing.begin(), connection.outgoing.begin() + long(sent));
        return connection.outgoing.size() <= largestOutgoing;
    }

    bool handle(Connection& connection, const std::vector<uint8_t>& message)
    {
        Reader reader(message.data(), message.size());
        if(!connection.ready)
            return handshake(connection, reader);
        uint8_t identifier = 0, kind = 0;
        if(!reader.u8(identifier) || identifier != rpcMessageIdentifier || !reader.u8(kind))
            return true;
        std::string name;
        if((kind != Signal && kind != BlockingCall) || !reader.string(name))
            return true;
        if(kind == Signal)
        {
            takeSignal(name, reader);
            return true;
        }
        Writer reply;
        reply.u8(rpcMessageIdentifier);
        if(answer(name, reader, reply))
            return sendMessage(connection, reply.bytes);
        Writer noHandler;
        noHandler.u8(rpcMessageIdentifier);
        noHandler.u8(NoHandler);
        return sendMessage(connection, noHandler.bytes);
    }

    // A dripping service's next byte to each client that waits for one.
    void drip()
    {
        const double now = monotonicSeconds();
        for(auto& connection : connections)
        {
            if(connection.dripping.empty() || now - connection.lastDrip < 0.4)
                continue;
            connection.lastDrip = now;
            ::send(connection.fd, connection.dripping.data(), 1, MSG_NOSIGNAL);
            connection.dripping.erase(connection.dripping.begin());
        }
    }

    bool handshake(Connection& connection, Reader& reader)
    {
        if(fault == "silent")
            return true;
        std::string text;
        uint16_t major = 0, minor = 0, patch = 0;
        bool compatible = reader.string(text) && reader.u16(major) && reader.u16(minor) && reader.u16(patch) &&
                          text == helloText && major == protocolMajor && minor <= protocolMinor &&
                          fault != "refused-handshake";
        Writer answer;
        answer.string(compatible ? acceptText : refusalText);
        answer.u16(protocolMajor);
        answer.u16(protocolMinor);
        answer.u16(protocolPatch);
        if(fault == "dripping")
        {
            const uint32_t length = uint32_t(answer.bytes.size());
            for(int i = 0; i < 4; ++i)
                connection.dripping.push_back(uint8_t(length >> (8 * i)));
            connection.dripping.insert(connection.dripping.end(), answer.bytes.begin(), answer.bytes.end());
            connection.ready = true;
            return true;
        }
        // A refused client is closed once the refusal has gone out (or could not).
        if(!sendMessage(connection, answer.bytes) || !compatible)
            return false;
        connection.ready = true;
        // The state a new client learns at once: no latency tester, the device count, a log line.
        sendSignal(connection, signalInitialServerState, [](Writer& w) { w.u8(0); });
        sendSignal(connection, signalHmdCountUpdate, [this](Writer& w) { w.s32(deviceCount); });
        sendSignal(connection, signalDefaultLogOutput, [](Writer& w) {
            w.u32(0x100);
            w.string("Stand-in service ready\n");
        });
        return true;
    }

    template <typename Parameters> void sendSignal(Connection& connection, const char* name, Parameters parameters)
    {
        Writer signal;
        signal.u8(rpcMessageIdentifier);
        signal.u8(Signal);
        signal.string(name);
        parameters(signal);
        sendMessage(connection, signal.bytes);
    }

    void takeSignal(const std::string& name, Reader& reader)
    {
        uint32_t netId = 0;
        std::string key;
        if(!reader.u32(netId) || !reader.string(key))
            return;
        std::lock_guard<std::mutex> guard(numbersLock);
        if(name == callSetNumberValue)
        {
            double value = 0.0;
            if(reader.f64(value))
                numbers[key] = value;
        }
        else if(name == callSetNumberValues)
        {
            // Every value is kept (as many as the message holds); the first also answers
            // GetNumberValue_1 for the key.
            uint32_t count = 0;
            if(!reader.u32(count))
                return;
            std::vector<double> values;
            double value = 0.0;
            while(values.size() < count && reader.f64(value))
                values.push_back(value);
            if(values.empty())
                return;
            numbers[key] = values.front();
            numberLists[key] = std::move(values);
        }
    }

    // Writes the result packet of a known call into reply; false for a name without a handler.
    bool answer(const std::string& name, Reader& reader, Writer& reply)
    {
        reply.u8(Result);
        if(name == callCreateHmd)
        {
            uint32_t index = 0, processId = 0;
            reader.u32(index);
            reader.u32(processId);
            Device* device = index < uint32_t(deviceCount) ? createDevice(index) : nullptr;
            reply.s32(device != nullptr ? int32_t(index + 1) : -1);
            if(device != nullptr && fault == "unusable-device")
                reply.string("../../dev/shm/" + device->sharedMemoryName.substr(1));
            else
                reply.string(device != nullptr ? device->sharedMemoryName : "");
            return true;
        }
        if(name == callReleaseHmd)
            return true;
        if(name == callGetHmdInfo)
        {
            uint32_t netId = 0;
            reader.u32(netId);
            writeDeviceInfo(reply);
            return true;
        }
        if(name == callConfigureTracking)
        {
            uint32_t netId = 0;
            reader.u32(netId);
            reply.u8(netId >= 1 && netId <= uint32_t(deviceCount) ? 1 : 0);
            if(fault == "shrunk-block" && netId >= 1)
                shrinkBlock(netId - 1);
            return true;
        }
        if(name == callGetNumberValue)
        {
            uint32_t netId = 0;
            std::string key;
            double value = 0.0;
            reader.u32(netId);
            reader.string(key);
            reader.f64(value);
            // A key the service has no number for is answered with an empty result.
            if(key == "server:NoValue")
                return true;
            std::lock_guard<std::mutex> guard(numbersLock);
            auto known = numbers.find(key);
            reply.f64(known != numbers.end() ? known->second : value);
            return true;
        }
        return false;
    }

    void writeDeviceInfo(Writer& w)
    {
        w.string("Stand-in Headset");
        w.string("Corvid");
        w.u32(0);
        w.u32(3); // device type
        w.u32(1920);
        w.u32(1080);
        for(int i = 0; i < 4; ++i)
            w.s32(-1); // display shim block
        w.f32(0.12576f);
        w.f32(0.07074f);
        w.f32(0.0f);
        w.f32(0.03537f);
        w.f32(0.0635f);
        w.s32(0);
        w.s32(0);
        w.u32(2); // shutter type: rolling, left eye first
        w.f32(1.0f / 75.0f);
        w.f32(0.0f);
        w.f32(0.0f);
        w.f32(0.0059f);
        w.f32(0.0022f);
        w.string("StandIn0");
        w.s32(0);
        w.string("STANDIN000001");
        w.u8(1);
        w.s32(0x2833);
        w.s32(0x0021);
        w.f32(2.5f);
        w.f32(1.29154f);
        w.f32(0.4f);
        w.f32(0.942478f);
        w.s32(2);
        w.s32(12);
        for(int i = 0; i < 4; ++i)
            w.f32(0.0f);
    }

    Device* createDevice(uint32_t index)
    {
        std::lock_guard<std::mutex> guard(devicesLock);
        Device& device = devices[index];
        if(device.block != nullptr)
            return &device;
        device.sharedMemoryName =
            "/CorvidVR_Sensor_" + std::to_string(getpid()) + "_" + std::to_string(index);
        int fd = shm_open(device.sharedMemoryName.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
        if(fd < 0)
            return nullptr;
        void* mapped = MAP_FAILED;
        if(ftruncate(fd, CVR::sensorStateBlockSize) == 0)
            mapped = mmap(nullptr, CVR::sensorStateBlockSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        ::close(fd);
        if(mapped == MAP_FAILED)
        {
            shm_unlink(device.sharedMemoryName.c_str());
            return nullptr;
        }
        device.block = static_cast<CVR::SensorStateBlock*>(mapped);
        return &device;
    }

    // The device's block is cut to 64 bytes under the reader's feet; the service stops writing it.
    void shrinkBlock(uint32_t index)
    {
        std::lock_guard<std::mutex> guard(devicesLock);
        auto found = devices.find(index);
        if(found == devices.end() || found->second.block == nullptr)
            return;
        munmap(found->second.block, CVR::sensorStateBlockSize);
        found->second.block = nullptr;
        int fd = shm_open(found->second.sharedMemoryName.c_str(), O_RDWR | O_CLOEXEC, 0600);
        if(fd >= 0)
        {
            if(ftruncate(fd, 64) != 0)
                std::fprintf(stderr, "HeadMountedDisplayService: cannot shrink the block: %s\n", std::strerror(errno));
            ::close(fd);
        }
    }

    // The head turns about the vertical axis at a fixed rate; the state is written with the
    // sequence lock: updateBegin before the slot, updateEnd after it.
    void publishSensorStates()
    {
        const double turnRate = 0.3; // radians per second
        const double start = monotonicSeconds();
        while(!quitRequested)
        {
            double now = monotonicSeconds();
            double yaw = turnRate * (now - start);
            CVR::PublishedSensorState state;
            state.worldFromSensor.pose.orientation[1] = std::sin(yaw / 2);
            state.worldFromSensor.pose.orientation[3] = std::cos(yaw / 2);
            if(brokenOrientation != 1.0)
                for(double& part : state.worldFromSensor.pose.orientation)
                    part = brokenOrientation;
            state.worldFromSensor.angularVelocity[1] = turnRate;
            state.worldFromSensor.timeSeconds = now;
            state.accelerometer[1] = 9.81f;
            state.gyro[1] = float(turnRate);
            state.temperature = 30.0f;
            state.rawSampleSeconds = now;
            state.worldFromCamera.position[2] = -1.0;
            state.statusFlags = CVR::statusOrientationTracked | CVR::statusPositionConnected | CVR::statusHmdConnected;
            state.sensorToHeadCentre.position[1] = -0.01;
            state.sensorToHeadCentre.position[2] = 0.03;
            {
                std::lock_guard<std::mutex> guard(devicesLock);
                for(auto& entry : devices)
                    if(entry.second.block != nullptr)
                        publish(entry.second, state);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    // The begin mark, the slot's words (release stores, no fence: a reader that sees one of them
    // sees the begin mark too) and the end mark.
    static void publish(Device& device, const CVR::PublishedSensorState& state)
    {
        uint32_t update = ++device.updates;
        __atomic_store_n(&device.block->updateBegin, update, __ATOMIC_RELAXED);
        uint32_t words[sizeof(CVR::PublishedSensorState) / 4];
        std::memcpy(words, &state, sizeof words);
        auto* slot = reinterpret_cast<uint32_t*>(device.block->slots[update & 1]);
        for(size_t i = 0; i < sizeof words / 4; ++i)
            __atomic_store_n(&slot[i], words[i], __ATOMIC_RELEASE);
        __atomic_store_n(&device.block->updateEnd, update, __ATOMIC_RELEASE);
    }

    uint16_t requestedPort;
    int deviceCount;
    bool exitWithStdin;
    double brokenOrientation; // every part of the published orientation; 1: a sound turning head
    std::string fault; // "" for a sound service, else one of --fault's names
    int listener = -1;
    std::vector<Connection> connections;
    std::mutex devicesLock; // guards devices (the publisher walks them)
    std::map<uint32_t, Device> devices;
    std::mutex numbersLock;
    std::map<std::string, double> numbers{{"CenterPupilDepth", 0.0}, {"LoggingMask", 0.0}};
    std::map<std::string, std::vector<double>> numberLists; // every value of SetNumberValues_1, by key
};

} // namespace

int main(int argc, char** argv)
{
    long port = servicePort;
    long deviceCount = 1;
    bool exitWithStdin = false;
    double brokenOrientation = 1.0;
    std::string fault;
    for(int i = 1; i < argc; ++i)
    {
        std::string option = argv[i];
        if(option == "--port" && i + 1 < argc)
            port = std::strtol(argv[++i], nullptr, 10);
        else if(option == "--devices" && i + 1 < argc)
            deviceCount = std::strtol(argv[++i], nullptr, 10);
        else if(option == "--exit-with-stdin")
            exitWithStdin = true;
        else if(option == "--broken-pose" && i + 1 < argc && std::string(argv[i + 1]) == "nan")
            brokenOrientation = (++i, std::nan(""));
        else if(option == "--broken-pose" && i + 1 < argc && std::string(argv[i + 1]) == "infinite")
            brokenOrientation = (++i, HUGE_VAL);
        else if(option == "--broken-pose" && i + 1 < argc && std::string(argv[i + 1]) == "zero")
            brokenOrientation = (++i, 0.0);
        else if(option == "--fault" && i + 1 < argc &&
                (std::string(argv[i + 1]) == "shrunk-block" || std::string(argv[i + 1]) == "unusable-device" ||
                 std::string(argv[i + 1]) == "refused-handshake" || std::string(argv[i + 1]) == "silent" ||
                 std::string(argv[i + 1]) == "dripping"))
            fault = argv[++i];
        else
        {
            std::fprintf(stderr,
                         "usage: %s [--port N] [--devices N] [--exit-with-stdin] [--broken-pose nan|infinite|zero]\n"
                         "       [--fault shrunk-block|unusable-device|refused-handshake|silent|dripping]\n",
                         argv[0]);
            return 2;
        }
    }
    if(port < 0 || port > 65535 || deviceCount < 0 || deviceCount > 16)
    {
        std::fprintf(stderr, "HeadMountedDisplayService: port 0-65535 and 0-16 devices\n");
        return 2;
    }
    struct sigaction quit{};
    quit.sa_handler = onQuitSignal;
    sigaction(SIGINT, &quit, nullptr);
    sigaction(SIGTERM, &quit, nullptr);
    signal(SIGPIPE, SIG_IGN);
    Service service(uint16_t(port), int(deviceCount), exitWithStdin, brokenOrientation, fault);
    if(!service.listen())
        return 1;
    service.run();
    return 0;
}

#pragma once
// Loopback helpers of the service-link tests: a bare peer socket that sends and reads framed
// bytes as the tests spell them out, a thread that polls a session, and the stand-in service
// program started on a port of its own.

#include "HeadMountedDisplay/Device/DeviceInfo.h"
#include "HeadMountedDisplay/Service/BitStream.h"
#include "HeadMountedDisplay/Service/ServiceProtocol.h"
#include "HeadMountedDisplay/Service/Session.h"
#include "Support/TestPaths.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ServiceTest
{
// The longest any helper waits for a peer: only a broken test ever reaches it.
constexpr int patienceMs = 20000;

inline std::vector<uint8_t> bytes(std::initializer_list<int> values)
{
    std::vector<uint8_t> result;
    for(int value : values)
        result.push_back(uint8_t(value));
    return result;
}

inline std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline std::vector<uint8_t> text(const char* characters)
{
    return std::vector<uint8_t>(characters, characters + std::strlen(characters));
}

inline std::vector<uint8_t> framed(const std::vector<uint8_t>& payload)
{
    uint32_t n = uint32_t(payload.size());
    return bytes({int(n & 0xFF), int(n >> 8 & 0xFF), int(n >> 16 & 0xFF), int(n >> 24 & 0xFF)}) + payload;
}

// A string as the protocol writes it: 16-bit length, most significant byte first, then the text.
inline std::vector<uint8_t> wireString(const char* characters)
{
    size_t n = std::strlen(characters);
    return bytes({int(n >> 8), int(n & 0xFF)}) + text(characters);
}

inline std::vector<uint8_t> handshake(const char* words, int major, int minor, int patch)
{
    return wireString(words) + bytes({major >> 8, major & 0xFF, minor >> 8, minor & 0xFF, patch >> 8, patch & 0xFF});
}

// Binds the socket to a free port on [::1] and answers that port.
inline uint16_t bindToFreeLoopbackPort(int socket)
{
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    EXPECT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin6_port);
}

inline CVR::Net::SocketAddress loopbackAddress(uint16_t port)
{
    CVR::Net::SocketAddress result;
    result.set("::1", port, SOCK_STREAM);
    return result;
}

// A port on [::1] that refuses every connection for as long as this lives: bound, never listening.
// Held, not just found and closed: a port given back can go to a stand-in service that another
// test starts at the same moment, which would then answer the "missing" service.
class ClosedPort
{
public:
    ClosedPort() { port = bindToFreeLoopbackPort(socket); }
    ~ClosedPort() { ::close(socket); }
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;

    CVR::Net::SocketAddress address() const { return loopbackAddress(port); }

    uint16_t port = 0;

private:
    int socket = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
};

// A plain socket on [::1] that accepts one connection at a time and speaks raw bytes.
class LoopbackPeer
{
public:
    LoopbackPeer()
    {
        listener = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int yes = 1;
        setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        port = bindToFreeLoopbackPort(listener);
        EXPECT_EQ(::listen(listener, 4), 0);
    }
    ~LoopbackPeer()
    {
        closeConnection();
        ::close(listener);
    }

    CVR::Net::SocketAddress address() const { return loopbackAddress(port); }

    bool accept()
    {
        pollfd waiting{listener, POLLIN, 0};
        if(::poll(&waiting, 1, patienceMs) != 1)
            return false;
        connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        return connection >= 0;
    }

    bool readExactly(uint8_t* out, size_t count)
    {
        size_t got = 0;
        while(got < count)
        {
            pollfd waiting{connection, POLLIN, 0};
            if(::poll(&waiting, 1, patienceMs) != 1)
                return false;
            ssize_t n = ::recv(connection, out + got, count - got, 0);
            if(n <= 0)
                return false;
            got += size_t(n);
        }
        return true;
    }

    // One framed message's payload; false when the connection ended first.
    bool readMessage(std::vector<uint8_t>& payload)
    {
        uint8_t prefix[4];
        if(!readExactly(prefix, 4))
            return false;
        uint32_t n = uint32_t(prefix[0]) | uint32_t(prefix[1]) << 8 | uint32_t(prefix[2]) << 16 |
                     uint32_t(prefix[3]) << 24;
        payload.resize(n);
        return n == 0 || readExactly(payload.data(), n);
    }

    // True when the peer closed its end (reads until the end of the stream).
    bool waitForClose()
    {
        uint8_t scratch[256];
        for(;;)
        {
            pollfd waiting{connection, POLLIN, 0};
            if(::poll(&waiting, 1, patienceMs) != 1)
                return false;
            if(::recv(connection, scratch, sizeof scratch, 0) <= 0)
                return true;
        }
    }

    void sendRaw(const std::vector<uint8_t>& raw)
    {
        ASSERT_EQ(::send(connection, raw.data(), raw.size(), MSG_NOSIGNAL), ssize_t(raw.size()));
    }
    void sendMessage(const std::vector<uint8_t>& payload) { sendRaw(framed(payload)); }

    // Reads the hello and answers it.
    void answerHello(const char* words = "KsnvqeBB_Hruqbxhhkd", int major = 1, int minor = 2, int patch = 0)
    {
        ASSERT_TRUE(accept());
        std::vector<uint8_t> hello;
        ASSERT_TRUE(readMessage(hello));
        sendMessage(handshake(words, major, minor, patch));
    }

    void closeConnection()
    {
        if(connection >= 0)
            ::close(connection);
        connection = -1;
    }

    uint16_t port = 0;
    int listener = -1;
    int connection = -1;
};

// Polls a session on a thread of its own, as the service client's thread does.
class SessionPoller
{
public:
    explicit SessionPoller(CVR::Net::Session& session, bool includeListening = false) : session(session)
    {
        thread = std::thread([this, includeListening] {
            while(!stopRequested)
            {
                this->session.poll(includeListening);
                if(!this->session.hasActiveSockets())
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    ~SessionPoller() { stop(); }
    void stop()
    {
        if(!thread.joinable())
            return;
        stopRequested = true;
        session.shutdown();
        thread.join();
    }

private:
    CVR::Net::Session& session;
    std::atomic<bool> stopRequested{false};
    std::thread thread;
};

// Waits (bounded by patienceMs) until the condition holds.
template <typename Condition> bool waitForCondition(Condition condition)
{
    for(int waited = 0; waited < patienceMs; waited += 2)
    {
        if(condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return condition();
}

// The stand-in service on a free port, ended with the test.
class StandInService
{
public:
    StandInService()
    {
        int output[2];
        int input[2];
        if(pipe2(output, O_CLOEXEC) != 0 || pipe2(input, O_CLOEXEC) != 0)
            return;
        const char* service = testPath(HMD_STANDIN_SERVICE);
        process = fork();
        if(process == 0)
        {
            dup2(output[1], STDOUT_FILENO);
            dup2(input[0], STDIN_FILENO);
            execl(service, service, "--port", "0", "--exit-with-stdin", nullptr);
            _exit(127);
        }
        ::close(output[1]);
        ::close(input[0]);
        keepAlive = input[1];
        std::string line;
        char c = 0;
        pollfd waiting{output[0], POLLIN, 0};
        while(::poll(&waiting, 1, patienceMs) == 1 && ::read(output[0], &c, 1) == 1 && c != '\n')
            line += c;
        ::close(output[0]);
        size_t colon = line.rfind(':');
        if(colon != std::string::npos)
            port = uint16_t(std::stoi(line.substr(colon + 1)));
    }
    ~StandInService()
    {
        if(process > 0)
        {
            kill(process, SIGTERM);
            int status = 0;
            waitpid(process, &status, 0);
        }
        if(keepAlive >= 0)
            ::close(keepAlive);
    }

    uint16_t port = 0;
    pid_t process = -1;
    int keepAlive = -1;
};

// The device information reply as the service writes it, field by field in the reply's order.
inline std::vector<uint8_t> deviceInfoReply(const CVR::DeviceInfo& info)
{
    CVR::Net::BitStream w;
    auto word = [&](const void* field) {
        uint32_t bits = 0;
        std::memcpy(&bits, field, 4);
        w.writeUInt32(bits);
    };
    w.writeString(info.productName);
    w.writeString(info.manufacturer);
    word(&info.unusedNumber);
    word(&info.deviceType);
    word(&info.resolution[0]);
    word(&info.resolution[1]);
    for(int i = 0; i < 4; ++i)
        word(&info.displayShim[i]);
    word(&info.screenSize[0]);
    word(&info.screenSize[1]);
    word(&info.screenGap);
    word(&info.centreFromTop);
    word(&info.lensSeparation);
    word(&info.desktopPosition[0]);
    word(&info.desktopPosition[1]);
    word(&info.shutterType);
    for(int i = 0; i < 5; ++i)
        word(&info.displayTiming[i]);
    w.writeString(info.displayDeviceName);
    word(&info.displayId);
    w.writeString(info.serial);
    w.writeByte(info.desktopFlag);
    word(&info.vendorId);
    word(&info.productId);
    word(&info.cameraFrustum[3]);
    word(&info.cameraFrustum[0]);
    word(&info.cameraFrustum[2]);
    word(&info.cameraFrustum[1]);
    word(&info.firmwareMajor);
    word(&info.firmwareMinor);
    for(int i = 0; i < 4; ++i)
        word(&info.displayValues[i]);
    return std::vector<uint8_t>(w.getData(), w.getData() + w.getNumberOfBytesUsed());
}

// The stand-in's headset, as a hostile service would start from.
inline CVR::DeviceInfo usableDeviceInfo()
{
    CVR::DeviceInfo info;
    info.productName = "Scripted Headset";
    info.manufacturer = "Corvid";
    info.deviceType = 3;
    info.resolution[0] = 1920;
    info.resolution[1] = 1080;
    info.screenSize[0] = 0.12576f;
    info.screenSize[1] = 0.07074f;
    info.centreFromTop = 0.03537f;
    info.lensSeparation = 0.0635f;
    info.shutterType = 2;
    info.displayTiming[0] = 1.0f / 75.0f;
    info.displayTiming[3] = 0.0059f;
    info.displayTiming[4] = 0.0022f;
    info.serial = "SCRIPTED0001";
    info.productId = 0x21;
    return info;
}

// A service on a free loopback port that follows a script: what it answers to each hello and to
// the device calls. It serves one connection after another (the runtime connects again after a
// refusal) until the test ends, and counts the device releases it is asked for.
class ScriptedService
{
public:
    struct Script
    {
        // The raw bytes answering a hello (framed by the script itself); empty: silence.
        std::vector<uint8_t> handshakeAnswer = framed(handshake("KsnvqeBB_Hruqbxhhkd", 1, 2, 0));
        // The result payloads of the device calls; "Hmd_Create_1" answered "no handler" when
        // createKnown is false.
        bool createKnown = true;
        std::vector<uint8_t> create;
        std::vector<uint8_t> info;
        // False: every call is read and left without an answer (a stalled service).
        bool answerCalls = true;
        // The calls answered before the service falls silent; -1: every one. With hangUp it then
        // ends the connection instead and takes no other.
        int answeredCalls = -1;
        bool hangUp = false;
        // The handshake answer sent one byte at a time, this far apart (0: at once).
        int dripMs = 0;
        // The connection closed as soon as the hello came, or at the first call of each connection.
        bool closeOnHello = false;
        bool closeOnCall = false;
        // When set, these raw bytes answer every call in place of a reply (framed or not, as given).
        std::vector<uint8_t> rawCallAnswer;
    };

    explicit ScriptedService(Script script) : script(std::move(script))
    {
        thread = std::thread([this] { serve(); });
    }
    ~ScriptedService()
    {
        stopRequested = true;
        thread.join();
    }

    int releases() const { return releaseCount.load(); }
    // The hellos and the calls read so far, over every connection.
    int hellos() const { return helloCount.load(); }
    int calls() const { return callCount.load(); }

    LoopbackPeer peer;
    uint16_t port = peer.port;

private:
    bool readSome(int descriptor, std::vector<uint8_t>& buffer)
    {
        while(!stopRequested)
        {
            pollfd waiting{descriptor, POLLIN, 0};
            if(::poll(&waiting, 1, 20) != 1)
                continue;
            uint8_t chunk[4096];
            ssize_t n = ::recv(descriptor, chunk, sizeof chunk, 0);
            if(n <= 0)
                return false;
            buffer.insert(buffer.end(), chunk, chunk + n);
            return true;
        }
        return false;
    }

    // The next framed message's payload from the connection; false when it ended.
    bool nextMessage(int descriptor, std::vector<uint8_t>& buffer, std::vector<uint8_t>& payload)
    {
        for(;;)
        {
            if(buffer.size() >= 4)
            {
                size_t n = size_t(buffer[0]) | size_t(buffer[1]) << 8 | size_t(buffer[2]) << 16 | size_t(buffer[3]) << 24;
                if(buffer.size() >= n + 4)
                {
                    payload.assign(buffer.begin() + 4, buffer.begin() + long(n) + 4);
                    buffer.erase(buffer.begin(), buffer.begin() + long(n) + 4);
                    return true;
                }
            }
            if(!readSome(descriptor, buffer))
                return false;
        }
    }

    void send(int descriptor, const std::vector<uint8_t>& raw)
    {
        if(!raw.empty())
            ::send(descriptor, raw.data(), raw.size(), MSG_NOSIGNAL);
    }

    void serveConnection(int descriptor)
    {
        std::vector<uint8_t> buffer;
        std::vector<uint8_t> payload;
        if(!nextMessage(descriptor, buffer, payload))
            return;
        ++helloCount;
        if(script.closeOnHello)
            return;
        if(script.dripMs > 0)
        {
            for(uint8_t one : script.handshakeAnswer)
            {
                send(descriptor, {one});
                for(int waited = 0; waited < script.dripMs && !stopRequested; waited += 10)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                if(stopRequested)
                    return;
            }
        }
        else
            send(descriptor, script.handshakeAnswer);
        while(nextMessage(descriptor, buffer, payload))
        {
            // A call: identifier, kind, then the name as a 16-bit length and its text.
            if(payload.size() < 4 || payload[1] != CVR::Net::BlockingCall)
                continue;
            ++callCount;
            if(script.closeOnCall)
                return;
            if(!script.rawCallAnswer.empty())
            {
                send(descriptor, script.rawCallAnswer);
                continue;
            }
            if(script.answeredCalls >= 0 && callCount > script.answeredCalls && script.hangUp)
            {
                hungUp = true;
                return;
            }
            if(!script.answerCalls || (script.answeredCalls >= 0 && callCount > script.answeredCalls))
                continue;
            size_t length = size_t(payload[2]) << 8 | payload[3];
            std::string name(payload.begin() + 4, payload.begin() + 4 + long(std::min(length, payload.size() - 4)));
            std::vector<uint8_t> result = bytes({CVR::Net::rpcMessageIdentifier, CVR::Net::Result});
            if(name == CVR::Net::callCreateHmd)
                result = script.createKnown ? result + script.create
                                            : bytes({CVR::Net::rpcMessageIdentifier, CVR::Net::NoHandler});
            else if(name == CVR::Net::callGetHmdInfo)
                result = result + script.info;
            else if(name == CVR::Net::callReleaseHmd)
                ++releaseCount;
            send(descriptor, framed(result));
        }
    }

    void serve()
    {
        while(!stopRequested)
        {
            pollfd waiting{peer.listener, POLLIN, 0};
            if(::poll(&waiting, 1, 20) != 1)
                continue;
            int descriptor = ::accept4(peer.listener, nullptr, nullptr, SOCK_CLOEXEC);
            if(descriptor < 0)
                continue;
            if(!hungUp)
                serveConnection(descriptor);
            ::close(descriptor);
        }
    }

    Script script;
    std::atomic<bool> stopRequested{false};
    std::atomic<int> releaseCount{0};
    std::atomic<int> helloCount{0};
    std::atomic<int> callCount{0};
    bool hungUp = false; // the serving thread's own
    std::thread thread;
};

} // namespace ServiceTest

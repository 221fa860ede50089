#pragma once
// Loopback helpers of the service-link tests: a bare peer socket that sends and reads framed
// bytes as the tests spell them out, a thread that polls a session, and the stand-in service
// program started on a port of its own.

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

#include <atomic>
#include <cstdint>
#include <cstring>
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

// A plain socket on [::1] that accepts one connection at a time and speaks raw bytes.
class LoopbackPeer
{
public:
    LoopbackPeer()
    {
        listener = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_addr = in6addr_loopback;
        address.sin6_port = 0;
        int yes = 1;
        setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        EXPECT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(listener, 4), 0);
        socklen_t length = sizeof address;
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin6_port);
    }
    ~LoopbackPeer()
    {
        closeConnection();
        ::close(listener);
    }

    CVR::Net::SocketAddress address() const
    {
        CVR::Net::SocketAddress result;
        result.set("::1", port, SOCK_STREAM);
        return result;
    }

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

} // namespace ServiceTest

/*
 * Checks a socket that puts a four-byte length before each payload it sends and hands whole
 * messages to a listener on receipt. The fixture gives one end of a local socket pair to the
 * socket and reads raw bytes from the other. Incoming framing is driven by calling onReceive
 * directly with chosen chunks, so the recorder shows what was delivered after which byte. The last
 * two tests cover the descriptor's life when a close overlaps a use, and how a poll set reports a
 * finished connect.
 */
#include "HeadMountedDisplay/Service/ServiceProtocol.h"
#include "HeadMountedDisplay/Service/Socket.h"
#include "HeadMountedDisplay/Service/SocketEvent_TCP.h"
#include "Internal/HeadMountedDisplay/Service/ServiceTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

using CVR::Net::PacketizedTCPSocket;
using namespace ServiceTest;

namespace
{
// Records every whole message the framing delivers.
class Recorder : public CVR::Net::SocketEvent_TCP
{
public:
    void onSocketReceive(CVR::Net::TCPSocket*, const uint8_t* received, uint32_t count) override
    {
        messages.emplace_back(received, received + count);
    }
    std::vector<std::vector<uint8_t>> messages;
};

// A framed socket over one end of a local socket pair; the test holds the other end.
class PacketizedTCPSocketTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        socket = CVR::Ptr<PacketizedTCPSocket>::adopt(new PacketizedTCPSocket(ends[0], false));
    }
    // Closes just the test's end: ends[0] was handed to the socket in SetUp, and closing it here
    // too could hit a number that something else has since reused.
    void TearDown() override { ::close(ends[1]); }

    // Hands the chunk to the framing as if one read had returned it, so a test decides exactly
    // where the stream is cut. The result is false once the stream is broken.
    bool feed(const std::vector<uint8_t>& chunk)
    {
        return socket->onReceive(&recorder, chunk.data(), uint32_t(chunk.size()));
    }

    int ends[2] = {-1, -1};
    CVR::Ptr<PacketizedTCPSocket> socket;
    Recorder recorder;
};
} // namespace

TEST_F(PacketizedTCPSocketTest, SendPutsTheLittleEndianLengthBeforeThePayload)
{
    const uint8_t abc[] = {'a', 'b', 'c'};
    EXPECT_EQ(socket->send(abc, 3), 3);
    uint8_t wire[7] = {};
    // MSG_WAITALL keeps reading until all 7 bytes are in, 4 of length and 3 of payload, even if
    // they arrive in pieces. send counted the payload alone, hence the 3 above.
    ASSERT_EQ(::recv(ends[1], wire, sizeof wire, MSG_WAITALL), 7);
    EXPECT_EQ(std::vector<uint8_t>(wire, wire + 7), bytes({0x03, 0x00, 0x00, 0x00, 0x61, 0x62, 0x63}));
    // An empty payload is refused on sending, although an empty message is accepted on receipt.
    EXPECT_EQ(socket->send(abc, 0), -1);
}

TEST_F(PacketizedTCPSocketTest, AMessageLargerThanTheSendBufferIsSentWhole)
{
    std::vector<uint8_t> large(200000);
    // The pattern repeats after 256 bytes (i = 37 gives 259, stored as 3), so a lost piece shifts
    // the rest and shows up unless its length is a multiple of 256.
    for(size_t i = 0; i < large.size(); ++i)
        large[i] = uint8_t(i * 7);
    std::vector<uint8_t> received(large.size() + 4);
    // Drains the other end while send runs, since a payload that overfills the buffer needs a
    // reader to get through. The vector belongs to this thread until the join.
    std::thread reader([&] { ::recv(ends[1], received.data(), received.size(), MSG_WAITALL); });
    EXPECT_EQ(socket->send(large.data(), int(large.size())), int(large.size()));
    reader.join();
    EXPECT_EQ(std::vector<uint8_t>(received.begin() + 4, received.end()), large);
}

TEST_F(PacketizedTCPSocketTest, MessagesAreDeliveredWholeWhateverTheChunks)
{
    // Split across reads: nothing until the last byte arrives.
    EXPECT_TRUE(feed(bytes({0x03, 0x00, 0x00, 0x00, 0x61, 0x62})));
    EXPECT_TRUE(recorder.messages.empty());
    EXPECT_TRUE(feed(bytes({0x63})));
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0], text("abc"));

    // Several whole messages and the start of another in one chunk; a prefix cut in two.
    recorder.messages.clear();
    // The chunk has 22 bytes: 4+3, 4+0 and 4+5 make three messages, and the last 2 are half a
    // length prefix that must be kept for the next chunk.
    EXPECT_TRUE(feed(framed(text("one")) + framed(text("")) + framed(text("three")) + bytes({0x02, 0x00})));
    ASSERT_EQ(recorder.messages.size(), 3u);
    EXPECT_EQ(recorder.messages[0], text("one"));
    EXPECT_TRUE(recorder.messages[1].empty());
    EXPECT_EQ(recorder.messages[2], text("three"));
    // Completes the prefix, giving length 2, and brings one of the two payload bytes, so nothing
    // new is delivered yet.
    EXPECT_TRUE(feed(bytes({0x00, 0x00, 'h'})));
    EXPECT_EQ(recorder.messages.size(), 3u);
    EXPECT_TRUE(feed(bytes({'i'})));
    ASSERT_EQ(recorder.messages.size(), 4u);
    EXPECT_EQ(recorder.messages[3], text("hi"));
}

TEST_F(PacketizedTCPSocketTest, AnAnnouncedLengthBeyondTheLimitBreaksTheStream)
{
    struct Case
    {
        uint32_t announced;
        bool accepted;
    };
    // The largest unsigned lengths once wrapped around when four was added to them.
    const Case cases[] = {{CVR::Net::maximumMessageBytes, true},
                          {CVR::Net::maximumMessageBytes + 1, false},
                          {0xFFFFFFFCu, false},
                          {0xFFFFFFFFu, false}};
    for(const Case& c : cases)
    {
        Recorder fresh;
        // A new socket for each case, so that bytes buffered by one case cannot be taken for the
        // next one's prefix.
        CVR::Ptr<PacketizedTCPSocket> own = CVR::Ptr<PacketizedTCPSocket>::adopt(new PacketizedTCPSocket());
        uint32_t n = c.announced;
        // The length goes low byte first, then three payload bytes. 0xFFFFFFFC becomes FC FF FF
        // FF; adding 4 to it in 32 bits gives 0, a total these 7 bytes would seem to cover.
        auto chunk = bytes({int(n & 0xFF), int(n >> 8 & 0xFF), int(n >> 16 & 0xFF), int(n >> 24 & 0xFF), 1, 2, 3});
        EXPECT_EQ(own->onReceive(&fresh, chunk.data(), uint32_t(chunk.size())), c.accepted) << c.announced;
        // Even the accepted length delivers nothing, because only three bytes of its payload have
        // come.
        EXPECT_TRUE(fresh.messages.empty());
    }
}

// Another thread may close a socket while the poll or a receive is using its descriptor: the close
// shuts the connection down at once (the peer and the poll see it), but the number is not given
// back, and so not reused by a new descriptor, until the last use has ended.
TEST_F(PacketizedTCPSocketTest, ACloseDuringAUseShutsDownAtOnceAndFreesTheNumberWhenTheUseEnds)
{
    // Kept now because getHandle answers -1 after the close, while the checks below still need the
    // number.
    int number = socket->getHandle();
    {
        CVR::Net::SocketPollSet set;
        set.add(socket.get());
        CVR::Net::BerkleySocket::HandleUse use(*socket);
        EXPECT_EQ(use.get(), number);
        EXPECT_EQ(socket->close(), 0);
        EXPECT_EQ(socket->getHandle(), -1);
        // A use begun after the close gets -1, so it cannot prolong the hold on the old number.
        CVR::Net::BerkleySocket::HandleUse late(*socket);
        EXPECT_EQ(late.get(), -1);
        uint8_t byte = 0;
        EXPECT_EQ(::recv(ends[1], &byte, 1, 0), 0) << "the peer sees the shutdown at once";
        EXPECT_NE(fcntl(number, F_GETFD), -1) << "the number is still held";
        EXPECT_TRUE(set.wait(0, 1)) << "a poll over the set wakes";
    }
    // The set and both uses ended with the block above, so the number is now free and fcntl fails
    // on it.
    EXPECT_EQ(fcntl(number, F_GETFD), -1);
    EXPECT_EQ(errno, EBADF);
    EXPECT_EQ(socket->close(), -1);
}

namespace
{
class ConnectRecorder : public CVR::Net::SocketEvent_TCP
{
public:
    void onSocketConnected(CVR::Net::TCPSocket*) override { ++connected; }
    void onSocketClosed(CVR::Net::TCPSocket*) override { ++closed; }
    int connected = 0;
    int closed = 0;
};
} // namespace

TEST(PacketizedTCPSocketConnectTest, AConnectIsReportedByTheNextPollWhetherOrNotItCompletedAtOnce)
{
    // The peer listens from its constructor, so the kernel can complete the connect although this
    // test never calls accept.
    LoopbackPeer peer;
    CVR::Ptr<PacketizedTCPSocket> socket = CVR::Ptr<PacketizedTCPSocket>::adopt(new PacketizedTCPSocket());
    CVR::Net::BindParameters bind;
    bind.address = "::1";
    ASSERT_GE(socket->bind(bind), 0);
    ASSERT_EQ(socket->connect(peer.address()), 0);
    EXPECT_TRUE(socket->isConnecting());
    ConnectRecorder recorder;
    // Stops at the first report of either kind, so a failed connect ends the loop early instead of
    // using up all 100 rounds.
    for(int polls = 0; polls < 100 && recorder.connected + recorder.closed == 0; ++polls)
    {
        CVR::Net::SocketPollSet set;
        set.add(socket.get());
        if(set.wait(0, 5))
            set.dispatch(socket.get(), &recorder);
    }
    EXPECT_EQ(recorder.connected, 1);
    EXPECT_EQ(recorder.closed, 0);
    EXPECT_FALSE(socket->isConnecting());
}

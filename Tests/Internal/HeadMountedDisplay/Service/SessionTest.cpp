/*
 * Runs a session against small peers on the IPv6 loopback address and checks the handshake from
 * both ends, as the side that connects and as the side that listens. A connect that waits for its
 * answer holds the test thread, so a peer that has to answer does so from a thread of its own.
 * Recorders added as listeners collect the session's events under a lock, and the tests poll these
 * records until the expected event has come. Further cases cover connects that get no answer and a
 * poll set with no free place.
 */
#include "HeadMountedDisplay/Service/Session.h"
#include "Internal/HeadMountedDisplay/Kernel/RuntimeTestSupport.h"
#include "Internal/HeadMountedDisplay/Service/ServiceTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace CVR::Net;
using namespace ServiceTest;

namespace
{
// Records the connection events a session raises, in order.
class EventRecorder : public SessionListener
{
public:
    explicit EventRecorder(const char* name) : name(name) {}
    void onConnectionLost(Connection*) override { add("lost"); }
    void onConnectionReady(Connection*) override { add("ready"); }
    void onHandshakeRejected(Connection*) override { add("rejected"); }
    void onReceive(const ReceivePayload& payload, ListenerResult&) override
    {
        // The text is built from pointer and count, so the payload needs no terminating zero.
        add("message " + std::string(reinterpret_cast<const char*>(payload.bytes), payload.count));
    }
    // Gives a copy and leaves the list as it is, so events pile up over a test: the waits below
    // count to 1, 2 and 3 and do not start again from 0.
    std::vector<std::string> take()
    {
        std::lock_guard<std::mutex> guard(lock);
        return events;
    }
    void add(const std::string& event)
    {
        std::lock_guard<std::mutex> guard(lock);
        events.push_back(name + " " + event);
    }

    std::string name;
    // Guards events alone: they are added on the session's thread while the test thread reads
    // them. The name is set once in the constructor and needs no lock.
    std::mutex lock;
    std::vector<std::string> events;
};

// Sets no port; the listening test asks the session afterwards which one it got.
BindParameters loopbackBind()
{
    BindParameters bind;
    bind.address = "::1";
    bind.blockingTimeoutMs = 5000;
    return bind;
}

class SessionTest : public RuntimeTest
{
protected:
    Session session;
    EventRecorder first{"first"};
    EventRecorder second{"second"};
};
} // namespace

TEST_F(SessionTest, TheHelloGoesOutAsTheProtocolSpellsItAndTheAnswerMakesTheConnectionReady)
{
    // The order of these two calls matters: the waits below watch second, which is told last, and
    // then read first without a wait of its own.
    session.addSessionListener(&first);
    session.addSessionListener(&second);
    LoopbackPeer peer;
    SessionPoller poller(session);
    // The connect below returns only after the handshake, so the answer must come from another
    // thread. A failed ASSERT in here leaves only the lambda, and the join still returns.
    std::thread service([&] {
        ASSERT_TRUE(peer.accept());
        std::vector<uint8_t> hello;
        ASSERT_TRUE(peer.readMessage(hello));
        // The first byte is the length of what follows: 0x16 = 22 = 2 bytes of text length + 14 of
        // text (0x0E) + 6 of version. The version is three numbers of two bytes, high byte first:
        // 1, 2, 0.
        EXPECT_EQ(framed(hello), bytes({0x16, 0, 0, 0, 0x00, 0x0E}) + text("CorvidVR_Hello") +
                                     bytes({0x00, 0x01, 0x00, 0x02, 0x00, 0x00}));
        peer.sendMessage(handshake("KsnvqeBB_Hruqbxhhkd", 1, 2, 0));
    });
    EXPECT_EQ(session.connectPacketized(loopbackBind(), peer.address(), true), ConnectOk);
    service.join();
    ASSERT_EQ(session.getReadyConnectionCount(), 1);
    EXPECT_EQ(session.getReadyConnection(0)->getState(), Connected);
    ASSERT_TRUE(waitForCondition([&] { return second.take().size() == 1; }));
    EXPECT_EQ(first.take(), std::vector<std::string>{"first ready"});

    // Messages of a ready connection reach the listeners; its loss reaches them in order. The
    // listeners hear of each event one after the other, on the session's thread: the test waits
    // for the last of them.
    peer.sendMessage(text("ping"));
    ASSERT_TRUE(waitForCondition([&] { return second.take().size() == 2; }));
    EXPECT_EQ(first.take(), (std::vector<std::string>{"first ready", "first message ping"}));
    EXPECT_EQ(second.take(), (std::vector<std::string>{"second ready", "second message ping"}));
    peer.closeConnection();
    ASSERT_TRUE(waitForCondition([&] { return session.getReadyConnectionCount() == 0; }));
    ASSERT_TRUE(waitForCondition([&] { return second.take().size() == 3; }));
    EXPECT_EQ(first.take().back(), "first lost");
    EXPECT_EQ(second.take().back(), "second lost");
    EXPECT_FALSE(session.hasActiveSockets());
}

TEST_F(SessionTest, OnlyTheAcceptingAnswerOfMajorVersionOneMakesTheConnectionReady)
{
    struct Case
    {
        const char* words;
        int major;
        int minor;
        bool ready;
    };
    // The client compares the whole text, so one character more is refused even with a good
    // version. Of the version only the major number decides: 1.7 is taken, 2.0 and 0.9 are not.
    // The last row has a good version, and its text alone refuses it.
    const Case cases[] = {
        {"KsnvqeBB_Hruqbxhhkd", 1, 0, true},
        {"KsnvqeBB_Hruqbxhhkd", 1, 7, true},
        {"KsnvqeBB_Hruqbxhhkd", 2, 0, false},
        {"KsnvqeBB_Hruqbxhhkd", 0, 9, false},
        {"KsnvqeBB_Hruqbxhhkd!", 1, 2, false},
        {"Incompatible protocol version.  Please make sure your CVRService and SDK are both up to date.", 1, 2, false},
    };
    session.addSessionListener(&first);
    SessionPoller poller(session);
    for(const Case& c : cases)
    {
        LoopbackPeer peer;
        std::thread service([&] { peer.answerHello(c.words, c.major, c.minor, 0); });
        ConnectResult result = session.connectPacketized(loopbackBind(), peer.address(), true);
        service.join();
        EXPECT_EQ(result, c.ready ? ConnectOk : ConnectFailed) << c.words << " " << c.major;
        EXPECT_EQ(session.getReadyConnectionCount(), c.ready ? 1 : 0);
        const char* event = c.ready ? "first ready" : "first rejected";
        // One recorder serves all rows and is not emptied between them, so the last event is
        // compared and not the whole list.
        EXPECT_TRUE(waitForCondition([&] { return !first.take().empty() && first.take().back() == event; })) << event;
        // A refused connection is closed by the client itself: kept open, each retry of the
        // device search would leave one more socket behind.
        if(!c.ready)
        {
            EXPECT_TRUE(peer.waitForClose()) << c.words << " " << c.major;
        }
        peer.closeConnection();
        // The next row expects a count of exactly 1 or 0 ready connections, so this row's socket
        // must be gone before it starts.
        ASSERT_TRUE(waitForCondition([&] { return !session.hasActiveSockets(); }));
    }
}

TEST_F(SessionTest, AConnectIsRefusedWhenNothingListensAndGivenUpWhenNobodyAnswers)
{
    SessionPoller poller(session);
    ClosedPort nobody;
    EXPECT_EQ(session.connectPacketized(loopbackBind(), nobody.address(), true), ConnectFailed);

    // A peer that accepts but never answers the hello holds the caller only for the bound.
    session.setConnectTimeoutMs(200);
    // The system completes a TCP connect from the listen backlog before the peer calls accept. The
    // client therefore gets through and then waits for an answer to its hello, which ends at the
    // 200 ms set above. The accept further down picks up that same connection to see that the
    // client closed it.
    LoopbackPeer silent;
    EXPECT_EQ(session.connectPacketized(loopbackBind(), silent.address(), true), ConnectFailed);
    EXPECT_EQ(session.getReadyConnectionCount(), 0);
    ASSERT_TRUE(silent.accept());
    EXPECT_TRUE(silent.waitForClose());
}

TEST_F(SessionTest, TheAcceptingSideTakesVersionsOneZeroToOneTwoAndRefusesTheRest)
{
    struct Case
    {
        int major;
        int minor;
        int patch;
        bool accepted;
    };
    // The minor number has an upper bound here, unlike on the connecting side: 1.2 is taken and
    // 1.3 is refused. The patch number plays no part, as 1.0.5 and 1.2.9 show.
    const Case cases[] = {{1, 0, 5, true}, {1, 1, 0, true}, {1, 2, 9, true}, {1, 3, 0, false}, {2, 0, 0, false}};
    session.addSessionListener(&first);
    BindParameters bind = loopbackBind();
    bind.blockingTimeoutMs = 100;
    ASSERT_EQ(session.listenPacketized(bind), 0);
    uint16_t port = session.getListeningPort();
    ASSERT_NE(port, 0);
    SessionPoller poller(session, true);
    for(const Case& c : cases)
    {
        LoopbackPeer client; // used only for its framing helpers
        // A plain socket takes the place of an accepted connection, so the peer's send and read
        // helpers work from the client's end.
        client.connection = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
        SocketAddress service;
        service.set("::1", port, SOCK_STREAM);
        ASSERT_EQ(::connect(client.connection, reinterpret_cast<const sockaddr*>(&service.address),
                            sizeof service.address),
                  0);
        client.sendMessage(handshake("CorvidVR_Hello", c.major, c.minor, c.patch));
        std::vector<uint8_t> answer;
        ASSERT_TRUE(client.readMessage(answer));
        const char* expected = c.accepted ? "KsnvqeBB_Hruqbxhhkd"
                                          : "Incompatible protocol version.  Please make sure your CVRService "
                                            "and SDK are both up to date.";
        // The answer carries the session's own version 1.2.0 in both cases, whatever the client
        // sent; only the text tells acceptance from refusal.
        EXPECT_EQ(answer, handshake(expected, 1, 2, 0)) << c.major << "." << c.minor;
        if(c.accepted)
        {
            EXPECT_TRUE(waitForCondition([&] { return !first.take().empty() && first.take().back() == "first ready"; }));
        }
        else
            EXPECT_TRUE(client.waitForClose()) << c.major << "." << c.minor; // the refusing side closes
    }
}

TEST_F(SessionTest, ASessionWhosePollSetIsFullRefusesTheConnectWithALine)
{
    CapturedRuntimeLog log;
    SessionPoller poller(session);
    // Connects that have not ended (their peers never answer) fill the set.
    std::vector<std::unique_ptr<LoopbackPeer>> peers;
    // One peer more than the set has places: 65 for 64. The last is kept for the connect that must
    // be refused.
    for(int i = 0; i < SocketPollSet::maximumSockets + 1; ++i)
        peers.push_back(std::make_unique<LoopbackPeer>());
    // With false the connect does not wait for the handshake, so each of these returns while its
    // socket stays in the set. With true the first silent peer would hold the loop until the
    // timeout and free its place again.
    for(int i = 0; i < SocketPollSet::maximumSockets; ++i)
        EXPECT_NE(session.connectPacketized(loopbackBind(), peers[size_t(i)]->address(), false), ConnectFailed) << i;
    // The set is full now: one more is refused at once, with its line.
    EXPECT_EQ(session.connectPacketized(loopbackBind(), peers.back()->address(), true), ConnectFailed);
    EXPECT_EQ(log.count("Connect refused: all 64 sockets"), 1u) << log.text();
}

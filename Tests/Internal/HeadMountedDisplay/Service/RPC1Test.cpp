/*
 * Tests named remote calls and signals over a session, with a bare loopback peer playing the
 * service and spelling out the wire bytes. In these messages the first byte is 0 and the second
 * gives the kind: 0 signal, 1 blocking call, 2 no handler, 3 result. Calls and signals then carry
 * the name, with a 16-bit length high byte first, and the parameters. A poller thread receives for
 * the session and runs the listeners, while callBlocking holds the calling thread, so the peer's
 * side of a call usually runs on a thread of its own.
 */
#include "HeadMountedDisplay/Service/RPC1.h"
#include "Internal/HeadMountedDisplay/Kernel/RuntimeTestSupport.h"
#include "Internal/HeadMountedDisplay/Service/ServiceTestSupport.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

using namespace CVR::Net;
using namespace ServiceTest;
using CVR::Net::Plugins::RPC1;
using CVR::Net::Plugins::SlotDelegate;
using CVR::Net::Plugins::SlotObserver;

namespace
{
// A later listener of the session: sees what the plug-in lets through.
class LaterListener : public SessionListener
{
public:
    void onConnectionLost(Connection*) override {}
    void onConnectionReady(Connection*) override {}
    // Runs on the poller's thread while seen() is called from the test's threads, hence the lock.
    // An empty payload is recorded as -1 to tell it from a first byte of 0.
    void onReceive(const ReceivePayload& payload, ListenerResult&) override
    {
        std::lock_guard<std::mutex> guard(lock);
        firstBytes.push_back(payload.count > 0 ? payload.bytes[0] : -1);
    }
    std::vector<int> seen()
    {
        std::lock_guard<std::mutex> guard(lock);
        return firstBytes;
    }
    std::mutex lock;
    std::vector<int> firstBytes;
};

// A session with the plug-in, connected to a bare peer that plays the service.
class RPC1Test : public RuntimeTest
{
protected:
    void SetUp() override
    {
        RuntimeTest::SetUp();
        // The order matters: rpc comes before later, so whatever later records has already passed
        // through rpc. Both are added before the poller starts.
        session.addSessionListener(&rpc);
        session.addSessionListener(&later);
        poller.reset(new SessionPoller(session));
        connection = connectTo(peer);
    }
    void TearDown() override
    {
        // Stops and joins the polling thread first, so that no listener runs during the rest of
        // the teardown.
        poller.reset();
        RuntimeTest::TearDown();
    }

    CVR::Ptr<Connection> connectTo(LoopbackPeer& servicePeer)
    {
        // The hello must be answered from another thread, because connectPacketized holds this one
        // until the connection is made.
        std::thread service([&] { servicePeer.answerHello(); });
        BindParameters bind;
        bind.address = "::1";
        bind.blockingTimeoutMs = 5000;
        // The count before connecting is the index the new connection will have: 0 for the first,
        // 1 for a second while the first is still ready.
        int before = session.getReadyConnectionCount();
        EXPECT_EQ(session.connectPacketized(bind, servicePeer.address(), true), ConnectOk);
        service.join();
        return session.getReadyConnection(before);
    }

    Session session;
    RPC1 rpc;
    LaterListener later;
    LoopbackPeer peer;
    std::unique_ptr<SessionPoller> poller;
    CVR::Ptr<Connection> connection;
};
} // namespace

TEST_F(RPC1Test, ABlockingCallGoesOutByNameAndTakesTheResult)
{
    ASSERT_TRUE(connection);
    std::thread service([&] {
        std::vector<uint8_t> call;
        // A failed ASSERT in here leaves only this lambda, not the test.
        ASSERT_TRUE(peer.readMessage(call));
        // The name has 13 characters, hence 0x00 0x0D, and the parameter 7 follows as four bytes,
        // high byte first. The answer's last four bytes, 0x2A, are the 42 read below.
        EXPECT_EQ(call, bytes({0x00, 0x01, 0x00, 0x0D}) + text("Hmd_Release_1") + bytes({0x00, 0x00, 0x00, 0x07}));
        peer.sendMessage(bytes({0x00, 0x03, 0x00, 0x00, 0x00, 0x2A}));
    });
    BitStream parameters;
    parameters.writeUInt32(7);
    BitStream reply;
    EXPECT_TRUE(rpc.callBlocking("Hmd_Release_1", &parameters, connection.get(), &reply));
    service.join();
    uint32_t value = 0;
    EXPECT_TRUE(reply.readUInt32(value));
    EXPECT_EQ(value, 42u);
}

TEST_F(RPC1Test, NoHandlerALostConnectionAndSilenceAllFailTheCall)
{
    ASSERT_TRUE(connection);
    // The peer has no handler for the name.
    std::thread noHandler([&] {
        std::vector<uint8_t> call;
        ASSERT_TRUE(peer.readMessage(call));
        peer.sendMessage(bytes({0x00, 0x02}));
    });
    BitStream reply;
    EXPECT_FALSE(rpc.callBlocking("Nobody_1", nullptr, connection.get(), &reply));
    noHandler.join();
    // A failed call leaves nothing in the reply.
    EXPECT_EQ(reply.getNumberOfBitsUsed(), 0u);

    // The connection is lost while the call waits.
    std::thread dropping([&] {
        std::vector<uint8_t> call;
        ASSERT_TRUE(peer.readMessage(call));
        peer.closeConnection();
    });
    EXPECT_FALSE(rpc.callBlocking("Hmd_GetHmdInfo_1", nullptr, connection.get(), &reply));
    dropping.join();
    // Without a connection the call fails instead of waiting.
    EXPECT_FALSE(rpc.callBlocking("Hmd_GetHmdInfo_1", nullptr, nullptr, &reply));

    // A peer that takes the call and never answers: the call gives up and drops the connection.
    LoopbackPeer silent;
    CVR::Ptr<Connection> quiet = connectTo(silent);
    ASSERT_TRUE(quiet);
    // Shortened only now, so the earlier failures come from the peer's answer or the lost
    // connection and not from this 200 ms limit.
    rpc.setCallTimeoutMs(200);
    EXPECT_FALSE(rpc.callBlocking("Hmd_Create_1", nullptr, quiet.get(), &reply));
    EXPECT_TRUE(silent.waitForClose());
}

TEST_F(RPC1Test, AReplyIsTakenOnlyFromTheAwaitedConnection)
{
    LoopbackPeer other;
    CVR::Ptr<Connection> otherConnection = connectTo(other);
    ASSERT_TRUE(connection && otherConnection);
    std::thread service([&] {
        std::vector<uint8_t> call;
        ASSERT_TRUE(peer.readMessage(call));
        // A result from the other connection first: not the answer to this call.
        other.sendMessage(bytes({0x00, 0x03, 0x00, 0x00, 0x00, 0x01}));
        // Once the plug-in has seen it (it went on to the later listener), the real answer.
        ASSERT_TRUE(waitForCondition([&] { return later.seen().size() == 1; }));
        // Carries 2 where the other connection sent 1, so the value read at the end tells whose
        // result was taken.
        peer.sendMessage(bytes({0x00, 0x03, 0x00, 0x00, 0x00, 0x02}));
    });
    BitStream reply;
    EXPECT_TRUE(rpc.callBlocking("Hmd_Create_1", nullptr, connection.get(), &reply));
    service.join();
    uint32_t value = 0;
    EXPECT_TRUE(reply.readUInt32(value));
    EXPECT_EQ(value, 2u);
}

TEST_F(RPC1Test, SignalsGoOutByNameAndComeInToEveryObserverInOrder)
{
    ASSERT_TRUE(connection);
    EXPECT_TRUE(rpc.signal("X", nullptr, connection.get()));
    std::vector<uint8_t> signal;
    ASSERT_TRUE(peer.readMessage(signal));
    // A signal without parameters ends after its name: length 1, then 0x58 for X.
    EXPECT_EQ(signal, bytes({0x00, 0x00, 0x00, 0x01, 0x58}));

    struct Calls
    {
        std::mutex lock;
        std::vector<std::string> names;
        // Called from the poller's thread. It rewinds before reading, so the value does not depend
        // on how far the stream was read before; parameters 00 00 00 03 give "first3" or
        // "second3".
        void add(const char* who, BitStream* parameters)
        {
            int32_t value = 0;
            parameters->resetReadPointer();
            parameters->readInt32(value);
            std::lock_guard<std::mutex> guard(lock);
            names.push_back(std::string(who) + std::to_string(value));
        }
    } calls;
    // The handlers capture nothing; the shared Calls arrives through the object pointer given to
    // the delegate.
    auto firstHandler = [](void* object, BitStream* parameters, ReceivePayload*) {
        static_cast<Calls*>(object)->add("first", parameters);
    };
    auto secondHandler = [](void* object, BitStream* parameters, ReceivePayload*) {
        static_cast<Calls*>(object)->add("second", parameters);
    };
    CVR::Ptr<SlotObserver> firstObserver = CVR::Ptr<SlotObserver>::adopt(new SlotObserver(SlotDelegate(firstHandler, &calls)));
    CVR::Ptr<SlotObserver> secondObserver =
        CVR::Ptr<SlotObserver>::adopt(new SlotObserver(SlotDelegate(secondHandler, &calls)));
    rpc.registerSlot("HMDCountUpdate_1", firstObserver.get());
    rpc.registerSlot("HMDCountUpdate_1", secondObserver.get());

    // Another plug-in's message is left to the later listeners; the signal is not.
    peer.sendMessage(bytes({0x01, 0x00, 0x01}));
    // Both observers of this name should run, in the order they were registered.
    peer.sendMessage(bytes({0x00, 0x00}) + wireString("HMDCountUpdate_1") + bytes({0x00, 0x00, 0x00, 0x03}));
    peer.sendMessage(bytes({0x00, 0x00}) + wireString("Unregistered_1"));
    // When the later listener has all three messages, rpc is done with them, since it is called
    // first. The names can then be checked without another wait.
    ASSERT_TRUE(waitForCondition([&] { return later.seen().size() == 3; }));
    {
        std::lock_guard<std::mutex> guard(calls.lock);
        EXPECT_EQ(calls.names, (std::vector<std::string>{"first3", "second3"}));
    }
    EXPECT_EQ(later.seen(), (std::vector<int>{0x01, 0x00, 0x00}));
    // Released while calls is still in scope, because both delegates hold its address.
    firstObserver->releaseObserver();
    secondObserver->releaseObserver();
}

TEST_F(RPC1Test, AnIncomingCallWithoutAHandlerIsAnsweredNoHandler)
{
    ASSERT_TRUE(connection);
    // The four zero bytes are the call's parameters. Nothing is registered under this name, so the
    // answer is just the identifier and kind 2.
    peer.sendMessage(bytes({0x00, 0x01}) + wireString("Hmd_Create_1") + bytes({0, 0, 0, 0}));
    std::vector<uint8_t> answer;
    ASSERT_TRUE(peer.readMessage(answer));
    EXPECT_EQ(answer, bytes({0x00, 0x02}));
}

TEST_F(RPC1Test, ASecondBlockingCallWaitsUntilTheFirstHasItsReply)
{
    ASSERT_TRUE(connection);
    std::atomic<int> finished{0};
    auto call = [&](uint32_t expected) {
        BitStream reply;
        EXPECT_TRUE(rpc.callBlocking("Hmd_Create_1", nullptr, connection.get(), &reply));
        uint32_t value = 0;
        EXPECT_TRUE(reply.readUInt32(value));
        EXPECT_EQ(value, expected);
        ++finished;
    };
    std::vector<uint8_t> message;
    std::thread first(call, 1u);
    // Waiting for the first message before starting the second thread fixes which call is first,
    // and so which result each should get.
    ASSERT_TRUE(peer.readMessage(message));
    std::thread second(call, 2u);
    // While the first call waits, the second sends nothing.
    pollfd waiting{peer.connection, POLLIN, 0};
    // poll answers 0 when 100 ms pass with nothing to read, which shows the second call is held
    // back before it sends.
    EXPECT_EQ(::poll(&waiting, 1, 100), 0);
    peer.sendMessage(bytes({0x00, 0x03, 0x00, 0x00, 0x00, 0x01}));
    ASSERT_TRUE(peer.readMessage(message)); // the second call, only now
    peer.sendMessage(bytes({0x00, 0x03, 0x00, 0x00, 0x00, 0x02}));
    first.join();
    second.join();
    // Each call counts itself after its checks, so 2 means that both returned.
    EXPECT_EQ(finished.load(), 2);
}

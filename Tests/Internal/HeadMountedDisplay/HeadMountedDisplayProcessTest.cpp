// The game run with the head-mounted display selected (VRSYSTEMTYPE 0 in Graphics.xml): with the
// stand-in service on the service's port the view follows the published head, which turns; with
// no service the game starts after the bounded wait, keeps the identity and says so once. Both
// cases end through the window's close and exit cleanly, the runtime's threads joined.
// The service's port is the machine's: each test takes it for itself (ServicePortTurn).

#include "Internal/Game/GameProcessSupport.h"
#include "Support/TestPaths.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <cstring>
#include <memory>
#include <set>

using namespace GameProcessSupport;

namespace
{
constexpr int servicePort = 30322;

// The service's port to the test alone while it runs. Where the test may (as root), it takes a
// network of its own, with only its loopback, which the game and the stand-in it starts inherit:
// the port is then its own, and test runs side by side on one machine never wait for each other.
// Elsewhere it holds a lock file for the port, so that two test runs on one machine (two
// checkouts, or the sanitizer builds side by side) take turns with it instead of one run's
// stand-in answering the other's game.
class ServicePortTurn
{
public:
    ServicePortTurn()
    {
        if (ownNetwork())
            return;
        const fs::path path = fs::temp_directory_path() / ("game-tests-port-" + std::to_string(servicePort) + ".lock");
        file = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        // A test of another run on the machine may hold the port for minutes on a busy machine;
        // the time waited counts against this test's limit, so a time-out says so.
        Watchdog::setStep("waiting for the service's port, which another test run holds");
        if (file >= 0)
            while (flock(file, LOCK_EX) != 0 && errno == EINTR)
            {
            }
    }
    ~ServicePortTurn()
    {
        if (file >= 0)
            close(file); // lets go of the lock
    }
    ServicePortTurn(const ServicePortTurn&) = delete;
    ServicePortTurn& operator=(const ServicePortTurn&) = delete;

private:
    // Moves this thread, and so the processes it starts, into a new network with its loopback up.
    // The X server stays reachable through its socket file.
    static bool ownNetwork()
    {
        if (unshare(CLONE_NEWNET) != 0)
            return false;
        const int socketFile = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (socketFile < 0)
            return false;
        ifreq request{};
        std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
        bool up = ioctl(socketFile, SIOCGIFFLAGS, &request) == 0;
        if (up)
        {
            request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP | IFF_RUNNING);
            up = ioctl(socketFile, SIOCSIFFLAGS, &request) == 0;
        }
        close(socketFile);
        return up;
    }

    int file = -1;
};

// The stand-in service on the service's own port (publishing a broken head pose when one is
// named: "nan", "infinite" or "zero"; broken another way when a fault is named, one of its
// --fault modes); absent when the port is taken.
class StandInOnServicePort
{
public:
    explicit StandInOnServicePort(const char* brokenPose = nullptr, const char* fault = nullptr)
    {
        int output[2];
        int input[2];
        if (pipe2(output, O_CLOEXEC) != 0 || pipe2(input, O_CLOEXEC) != 0)
            return;
        const char* service = testPath(HMD_STANDIN_SERVICE);
        const std::string port = std::to_string(servicePort);
        process = fork();
        if (process == 0)
        {
            dup2(output[1], STDOUT_FILENO);
            dup2(input[0], STDIN_FILENO);
            if (brokenPose)
                execl(service, service, "--port", port.c_str(), "--exit-with-stdin", "--broken-pose", brokenPose,
                      static_cast<char*>(nullptr));
            else if (fault)
                execl(service, service, "--port", port.c_str(), "--exit-with-stdin", "--fault", fault,
                      static_cast<char*>(nullptr));
            else
                execl(service, service, "--port", port.c_str(), "--exit-with-stdin", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(output[1]);
        close(input[0]);
        keepAlive = input[1];
        std::string line;
        char c = 0;
        pollfd waiting{output[0], POLLIN, 0};
        while (poll(&waiting, 1, 20000) == 1 && read(output[0], &c, 1) == 1 && c != '\n')
            line += c;
        close(output[0]);
        listening = line.find("listening on [::1]:" + std::to_string(servicePort)) != std::string::npos;
    }
    ~StandInOnServicePort()
    {
        if (process > 0)
        {
            kill(process, SIGTERM);
            waitpid(process, nullptr, 0);
        }
        if (keepAlive >= 0)
            close(keepAlive);
    }

    bool listening = false;
    pid_t process = -1;
    int keepAlive = -1;
};

// Nothing listens on the service's port.
bool servicePortIsFree()
{
    const int probe = socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    address.sin6_port = htons(servicePort);
    const bool refused = connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0;
    close(probe);
    return refused;
}

void selectHeadMountedDisplay(const fs::path& root)
{
    std::ofstream file(root / "Configuration" / "Options" / "Graphics.xml");
    file << "<?xml version=\"1.0\" ?>\n<GRAPHICS>\n<VRSYSTEMTYPE Value=\"0\"/>\n</GRAPHICS>\n";
}

// The head orientations the log gives every 2 s, oldest first ("w, x, y, z").
std::vector<std::string> headOrientations(const GameProcess& game)
{
    return bracketedLogValues(game, "Head orientation (");
}

bool closeAndExitCleanly(const VirtualDisplay& display, GameProcess& game, Window window)
{
    display.requestClose(window);
    int status = -1;
    return game.waitForExit(stepLimit, status) && status == 0;
}

class HeadMountedDisplayProcessTest : public GameProcessTest
{
protected:
    // Starts the game with the head-mounted display selected, for a case whose device the service
    // offers, and waits until the device search has found it. The search's calls have budgets of
    // real time, which a very busy machine can use up (a sanitizer build's service answers late:
    // "The service did not describe the device"): a game whose search ended so shows nothing of
    // the case, and another is started, up to three. The window of the game that found the
    // device, or 0 with a failure.
    Window startFindingTheDevice(std::unique_ptr<GameProcess>& game)
    {
        const std::string found = "Corvid Iris found";
        const std::string notFound = "Head-mounted display not found (";
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            game = std::make_unique<GameProcess>(display, "null", selectHeadMountedDisplay);
            const Window window = start(*game);
            if (window == 0)
            {
                ADD_FAILURE() << "no window\n" << game->log();
                return 0;
            }
            if (!waitFor(*game, [&] { return game->logContains(found) || game->logContains(notFound); }, stepLimit))
            {
                ADD_FAILURE() << "the device search did not end\n" << game->log();
                return 0;
            }
            if (game->logContains(found))
                return window;
            EXPECT_TRUE(closeAndExitCleanly(display, *game, window)) << game->log() << game->output();
        }
        ADD_FAILURE() << "three games did not find the device\n" << game->log();
        return 0;
    }
};
} // namespace

TEST_F(HeadMountedDisplayProcessTest, TheViewFollowsTheStandInsTurningHead)
{
    const ServicePortTurn turn;
    StandInOnServicePort service;
    if (!service.listening)
        GTEST_SKIP() << "the service's port " << servicePort << " is taken on this machine";

    std::unique_ptr<GameProcess> found;
    const Window window = startFindingTheDevice(found);
    ASSERT_NE(window, 0u);
    GameProcess& game = *found;
    // The device search runs beside the start: the device comes when it is found.
    EXPECT_TRUE(waitFor(game,
        [&] {
            return game.logContains("Corvid Iris found\nProduct Name: Stand-in Headset\tProduct ID:   33\t"
                                    "Firmware:     2.12\tResolution:   1920x1080");
        },
        stepLimit))
        << game.log();

    // The stand-in turns the head about the vertical axis: the samples the camera multiplies in
    // differ from one to the next.
    ASSERT_TRUE(waitFor(game, [&] { return headOrientations(game).size() >= 3; }, stepLimit)) << game.log();
    const std::vector<std::string> samples = headOrientations(game);
    const std::set<std::string> distinct(samples.begin(), samples.end());
    EXPECT_EQ(distinct.size(), samples.size()) << game.log();
    EXPECT_EQ(game.log().find("Head-mounted display not found"), std::string::npos);

    EXPECT_TRUE(closeAndExitCleanly(display, game, window)) << game.log() << game.output();
    EXPECT_TRUE(game.logContains("Destroying GraphicsManager"));
}

TEST_F(HeadMountedDisplayProcessTest, WithoutTheServiceTheGameStartsWithTheIdentityAndSaysSoOnce)
{
    const ServicePortTurn turn;
    if (!servicePortIsFree())
        GTEST_SKIP() << "a service answers on port " << servicePort << " on this machine";

    GameProcess game(display, "null", selectHeadMountedDisplay);
    const Window window = start(game);
    ASSERT_NE(window, 0u);
    // The reason follows the text: nobody took the connection on the service's port.
    const std::string line = "Head-mounted display not found (Not connected to service: ";
    ASSERT_TRUE(waitFor(game, [&] { return game.logContains(line); }, stepLimit)) << game.log();
    const std::string log = game.log();
    const size_t at = log.find(line);
    EXPECT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.find(line, at + 1), std::string::npos) << log;
    EXPECT_EQ(log.find("Corvid Iris found"), std::string::npos);
    EXPECT_EQ(log.find("Head orientation ("), std::string::npos); // no device: no pose

    EXPECT_TRUE(closeAndExitCleanly(display, game, window)) << game.log() << game.output();
}

// A service publishing a head pose that is NaN, infinite or without rotation: the game keeps the
// view's own orientation (OGRE would abort the render thread on such a pose) and ends cleanly.
TEST_F(HeadMountedDisplayProcessTest, ABrokenHeadPoseLeavesTheViewItsOwnOrientation)
{
    const ServicePortTurn turn;
    for (const char* pose : {"nan", "infinite", "zero"})
    {
        StandInOnServicePort service(pose);
        if (!service.listening)
            GTEST_SKIP() << "the service's port " << servicePort << " is taken on this machine";
        std::unique_ptr<GameProcess> found;
        const Window window = startFindingTheDevice(found);
        ASSERT_NE(window, 0u) << pose;
        GameProcess& game = *found;
        ASSERT_TRUE(waitFor(game, [&] { return headOrientations(game).size() >= 2; }, stepLimit)) << pose << game.log();
        for (const std::string& sample : headOrientations(game))
            EXPECT_EQ(sample, "1.0000, 0.0000, 0.0000, 0.0000") << pose;
        EXPECT_TRUE(closeAndExitCleanly(display, game, window)) << pose << game.log() << game.output();
    }
}

// The runtime's refusals reach the game's log, each once with its reason (it once wrote them on
// the standard error stream only, and the player read "Not connected to service" for a refused
// handshake): a head pose that is no rotation and a sensor block cut short after the device was
// opened (the refusal holds every frame), a device the service names with an unusable block, and
// a refused handshake.
TEST_F(HeadMountedDisplayProcessTest, TheRuntimesRefusalsAreInTheGamesLogOnceWithTheirReasons)
{
    const ServicePortTurn turn;
    const std::string runtime = "Head-mounted display runtime: Error: ";
    struct Case
    {
        const char* brokenPose;
        const char* fault;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"nan", nullptr,
         {runtime + "[SensorStateReader] The head pose is not finite or has no usable rotation: no pose"}},
        {nullptr, "shrunk-block",
         {runtime + "[SensorStateReader] The sensor block was cut to 64 bytes (1184 expected): no pose"}},
        {nullptr, "unusable-device",
         {runtime + "[NetClient] The service named an unusable shared-memory block \"../../dev/shm/CorvidVR_Sensor_",
          "Head-mounted display not found (The service named an unusable shared-memory block)"}},
        {nullptr, "refused-handshake",
         {runtime + "{ERR-001} [Session] REJECTED: CVRService did not authorize us: it answered \"Incompatible protocol "
                    "version.",
          "Head-mounted display not found (The service refused the connection: it answered \"Incompatible protocol "
          "version.  Please make sure your CVRService and SDK are both up to date.\")"}},
    };
    for (const Case& c : cases)
    {
        const std::string name = c.brokenPose ? c.brokenPose : c.fault;
        StandInOnServicePort service(c.brokenPose, c.fault);
        if (!service.listening)
            GTEST_SKIP() << "the service's port " << servicePort << " is taken on this machine";
        // A device that was found is read every pass: two pose lines (2 s apart) see the refusal
        // met on many frames. A device that was refused has its line once the search ended.
        const bool deviceFound = c.brokenPose || std::string(c.fault) == "shrunk-block";
        std::unique_ptr<GameProcess> started;
        Window window = 0;
        if (deviceFound)
            window = startFindingTheDevice(started);
        else
        {
            started = std::make_unique<GameProcess>(display, "null", selectHeadMountedDisplay);
            window = start(*started);
        }
        ASSERT_NE(window, 0u) << name;
        GameProcess& game = *started;
        if (deviceFound)
            EXPECT_TRUE(waitFor(game, [&] { return headOrientations(game).size() >= 2; }, stepLimit)) << name << game.log();
        else
            EXPECT_TRUE(waitFor(game, [&] { return game.logContains("Head-mounted display not found ("); }, stepLimit))
                << name << game.log();
        const std::string log = game.log();
        for (const std::string& line : c.lines)
        {
            const size_t at = log.find(line);
            EXPECT_NE(at, std::string::npos) << name << ": " << line << "\n" << log;
            if (at != std::string::npos)
            {
                EXPECT_EQ(log.find(line, at + 1), std::string::npos) << name << ": said again\n" << log;
            }
        }
        EXPECT_TRUE(closeAndExitCleanly(display, game, window)) << name << game.log() << game.output();
    }
}

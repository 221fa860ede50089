// Two games on one runtime folder, each a process of its own running the game's save code: a game
// that starts while the other saves, and two games saving at once. The first game is stopped at
// each step of its save in turn (its file steps and the moment its temporary file replaces the
// target) while the second starts or saves. No save fails that one game alone would not fail,
// none that returned true is lost, no file is torn or left half-done, and a start reads the
// other's save whole. (A start once took the other game's temporary and staged files for a
// stopped save's leftovers and removed them: its save failed, or a save that returned true was
// lost.)

#include "Game/Rules/BackupManager.h"
#include "Game/Rules/RecordText.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "Internal/Game/Rules/RecordFolderTest.h"
#include "Platform/FolderLock.h"
#include "Support/Watchdog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
// How long a game waits for the test, and the test for a game's word or end. Generous: a word
// comes as soon as the game gets there, and a game that ended is seen at once.
constexpr int longestWaitMilliseconds = 120000;

// The child's ends of its pipes, and the file step its save stops before (-1: none).
int wordsUp = -1;
int wordsDown = -1;
int stepsLeft = -1;

void say(char word)
{
    while (::write(wordsUp, &word, 1) < 0 && errno == EINTR)
    {
    }
}

// In the child: at the chosen step, says 'p' and waits for the test's word to go on.
void stopAtChosenStep()
{
    if (stepsLeft < 0 || stepsLeft-- != 0)
        return;
    say('p');
    pollfd down = {wordsDown, POLLIN, 0};
    char word = 0;
    if (::poll(&down, 1, longestWaitMilliseconds) != 1 || ::read(wordsDown, &word, 1) != 1)
        _exit(3);
}
void onFileStep(const char*, const std::string&)
{
    stopAtChosenStep();
}
void onReplace(const std::string&)
{
    stopAtChosenStep();
}
void onLockWait(const std::string&)
{
    say('w');
}

// A game: a forked process running the game's code, and the test's ends of its two pipes.
class GameProcess
{
public:
    // Runs body (its result is the exit status) in a child whose save stops before the file step
    // stopStep (-1: never). The child says 'w' when it has to wait for the folder's lock.
    template <typename Body>
    GameProcess(int stopStep, Body body)
    {
        int up[2];
        int down[2];
        if (::pipe2(up, O_CLOEXEC) != 0 || ::pipe2(down, O_CLOEXEC) != 0)
            return;
        pid = ::fork();
        if (pid == 0)
        {
            ::close(up[0]);
            ::close(down[1]);
            wordsUp = up[1];
            wordsDown = down[0];
            stepsLeft = stopStep;
            RecordText::setFileStepHook(onFileStep);
            XmlDocument::setReplaceHook(onReplace);
            Platform::FolderLock::setWaitHook(onLockWait);
            _exit(body());
        }
        ::close(up[1]);
        ::close(down[0]);
        fromGame = up[0];
        toGame = down[1];
    }
    ~GameProcess()
    {
        if (pid > 0 && !ended)
        {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        ::close(fromGame);
        ::close(toGame);
    }
    // The game's next word; 0 when it ended (or said nothing for the longest wait).
    char nextWord()
    {
        pollfd up = {fromGame, POLLIN, 0};
        char word = 0;
        if (::poll(&up, 1, longestWaitMilliseconds) != 1 || ::read(fromGame, &word, 1) != 1)
            return 0;
        return word;
    }
    void goOn() { EXPECT_EQ(::write(toGame, "g", 1), 1) << "the game's pipe is closed"; }
    // The game's exit status once it ended; -1 when it did not within the longest wait (it is
    // ended then) or was killed.
    int end()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(longestWaitMilliseconds);
        int raw = 0;
        while (::waitpid(pid, &raw, WNOHANG) == 0)
        {
            if (std::chrono::steady_clock::now() > deadline)
            {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &raw, 0);
                ended = true;
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ended = true;
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

private:
    pid_t pid = -1;
    int fromGame = -1;
    int toGame = -1;
    bool ended = false;
};

class RecordTwoGamesTest : public RecordFolderTest
{
protected:
    RecordTwoGamesTest() : RecordFolderTest("record-two-games") {}
    // What the slot's files hold (a backup's score, a ranking's value), each file read whole; a
    // file that does not read is torn. Staged and temporary files left over are named.
    std::multiset<int64_t> slotValues(bool backups, const std::string& label)
    {
        std::multiset<int64_t> values;
        for (const auto& entry : std::filesystem::directory_iterator(scratch.path))
        {
            const std::string name = entry.path().filename().string();
            EXPECT_EQ(name.find(".tmp-"), std::string::npos) << label << ": " << name << " left over";
            EXPECT_EQ(name.find("_New"), std::string::npos) << label << ": " << name << " left over";
            if (name.size() < 4 || name.compare(name.size() - 4, 4, ".xml") != 0)
                continue;
            if (backups)
            {
                BackupRecord record;
                EXPECT_TRUE(record.load(entry.path().string())) << label << ": " << name << " is torn";
                values.insert(record.Scr);
            }
            else
            {
                RankingRecord record;
                EXPECT_TRUE(record.load(entry.path().string()) && record.entries.size() == 1)
                    << label << ": " << name << " is torn";
                if (!record.entries.empty())
                    values.insert(record.entries[0].value);
            }
        }
        return values;
    }
    // A backup save of the score in a game started now; 0 when it returned true.
    int saveBackup(int64_t value)
    {
        BackupManager backups(scratch.folder(), scratch.folder());
        backups.currentSlot = 0;
        score->score = value;
        return backups.save(false) ? 0 : 1;
    }
    int saveRanking(int64_t value)
    {
        ScoreManager rankings(scratch.folder());
        rankings.currentRankingSlot = 0;
        rankings.scoreTable.assign(1, ScoreEntry());
        rankings.scoreTable[0].value = value;
        return rankings.saveRanking() ? 0 : 1;
    }
    // A game started now: 0 when a record it read holds the value.
    int startAndFind(bool backups, int64_t value)
    {
        if (backups)
        {
            BackupManager started(scratch.folder(), scratch.folder());
            for (const BackupRecord& record : started.slots[0])
                if (record.Scr == value)
                    return 0;
            return 2;
        }
        ScoreManager started(scratch.folder());
        for (const RankingRecord& record : started.rankingSlots[0])
            if (record.entries.size() == 1 && record.entries[0].value == value)
                return 0;
        return 2;
    }
    int save(bool backups, int64_t value) { return backups ? saveBackup(value) : saveRanking(value); }

    // The file steps of a save into an empty place and of a full slot's rotation (the temporary
    // file's replace counted), and the places of a slot.
    static int stepsOf(bool backups, bool rotation)
    {
        if (backups)
            return rotation ? 11 : 4;
        return rotation ? 6 : 2;
    }
    static int placesOf(bool backups) { return backups ? BackupManager::backupsPerSlot : ScoreManager::rankingsPerSlot; }

    // A round's first game, stopped at the step, then the second starting (or saving) while it
    // waits, then both to their ends.
    void runRound(bool backups, bool secondSaves, int round, int stop, int64_t first, int64_t second)
    {
        const std::string label = std::string(backups ? "backup" : "ranking") + (secondSaves ? " saves" : " start") +
                                  ", round " + std::to_string(round) + ", stopped at step " + std::to_string(stop);
        Watchdog::setStep(label + ": the first game's save");
        std::unique_ptr<GameProcess> other;
        if (secondSaves)
        {
            // Started before the first saves, so it holds the slot as it was read then.
            other = std::make_unique<GameProcess>(-1, [&] {
                BackupManager* backupGame = backups ? new BackupManager(scratch.folder(), scratch.folder()) : nullptr;
                ScoreManager* rankingGame = backups ? nullptr : new ScoreManager(scratch.folder());
                say('r');
                pollfd down = {wordsDown, POLLIN, 0};
                char word = 0;
                if (::poll(&down, 1, longestWaitMilliseconds) != 1 || ::read(wordsDown, &word, 1) != 1)
                    return 3;
                if (backupGame)
                {
                    backupGame->currentSlot = 0;
                    score->score = second;
                    return backupGame->save(false) ? 0 : 1;
                }
                rankingGame->currentRankingSlot = 0;
                rankingGame->scoreTable.assign(1, ScoreEntry());
                rankingGame->scoreTable[0].value = second;
                return rankingGame->saveRanking() ? 0 : 1;
            });
            ASSERT_EQ(other->nextWord(), 'r') << label << ": the second game did not start";
        }
        GameProcess firstGame(stop, [&] { return save(backups, first); });
        ASSERT_EQ(firstGame.nextWord(), 'p') << label << ": the first game's save never came to the step";
        Watchdog::setStep(label + ": the second game beside the stopped save");
        if (secondSaves)
            other->goOn();
        else
            other = std::make_unique<GameProcess>(-1, [&] { return startAndFind(backups, first); });
        // The second game waits for the folder, or (as it once did) goes through beside the save.
        const char word = other->nextWord();
        firstGame.goOn();
        Watchdog::setStep(label + ": both games to their ends");
        EXPECT_EQ(firstGame.end(), 0) << label << ": the first game's save failed";
        EXPECT_EQ(other->end(), 0) << label << (secondSaves ? ": the second game's save failed"
                                                            : ": the start did not read the save whole");
        EXPECT_EQ(word, 'w') << label << ": the second game did not wait for the save in progress";
        const std::multiset<int64_t> values = slotValues(backups, label);
        EXPECT_EQ(values.count(first), 1u) << label << ": the first game's save is lost";
        if (secondSaves)
        {
            EXPECT_EQ(values.count(second), 1u) << label << ": the second game's save is lost";
        }
    }

    // A hundred rounds: the slot emptied every few rounds, so that saves into empty places and
    // full slots' rotations both come, each stopped at every one of its steps in turn.
    void runRounds(bool backups, bool secondSaves)
    {
        int saved = 0;
        for (int round = 0; round < 100 && !HasFatalFailure(); ++round)
        {
            if (round % 5 == 0)
            {
                emptyFolder();
                saved = 0;
            }
            const bool rotation = saved >= placesOf(backups);
            const int stop = (round / 5 + round) % stepsOf(backups, rotation);
            runRound(backups, secondSaves, round, stop, 1000 + 2 * round, 1001 + 2 * round);
            saved += secondSaves ? 2 : 1;
        }
    }
};

TEST_F(RecordTwoGamesTest, AGameStartedDuringABackupOrRankingSaveTakesNothingOfItAndReadsItWhole)
{
    runRounds(true, false);
    runRounds(false, false);
}

TEST_F(RecordTwoGamesTest, TwoGamesSavingBackupsOrRankingsAtOnceLoseNoSave)
{
    runRounds(true, true);
    runRounds(false, true);
}
} // namespace

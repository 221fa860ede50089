#pragma once
// The records corner of the test levels: the score, hit chain, multiplier and level of the hits
// that land in the sandboxes show on the debug overlay's "MISC" line (F3), and a few seconds in
// the state saves a backup into save slot 0, whose screenshot then shows in a small picture in
// the lower right corner with its slot, backup and time.

#include <cstdint>
#include <string>

namespace Ogre
{
class Overlay;
class OverlayContainer;
class TextAreaOverlayElement;
}

class RecordsSandbox
{
public:
    RecordsSandbox();
    ~RecordsSandbox();
    RecordsSandbox(const RecordsSandbox&) = delete;
    RecordsSandbox& operator=(const RecordsSandbox&) = delete;

    // Once per pass: the score manager's update, the backup timeline and the overlay texts.
    void update();

    // The line the debug overlay shows ("SCORE: ... CHAIN: ... x1 LEVEL: 1").
    static std::string scoreLine();
    bool isBackupRequested() const { return backupRequested; }
    int getShownBackup() const { return shownBackup; }

private:
    // Picture and caption of the saved backup; needs the GL context (render thread idle).
    void showSavedBackup(int backup);

    uint32_t startTime = 0;
    bool backupRequested = false;
    int shownBackup = -1;
    Ogre::Overlay* overlay = nullptr;
    Ogre::OverlayContainer* picture = nullptr;
    Ogre::TextAreaOverlayElement* caption = nullptr;
};

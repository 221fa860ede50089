#pragma once
// What the save-slot lists (story load, clear data) read alike from the backup manager: whether
// the slots are loaded, which backup of a slot is its latest, and the slot's picture, written as
// a colour ramp when its file is missing and then reloaded. Logic thread only.

#include <OgreColourValue.h>

#include <string>

class BackupManager;
class BackupRecord;

namespace SaveSlotRows
{
// The colour of a slot with stars.
const Ogre::ColourValue starColour(0.82f, 0.74f, 0.39f, 1.0f);

// The backups are loaded: the manager exists, is enabled and holds every slot.
bool backupsLoaded();
// The index of the slot's latest backup (0 when the slot has none).
int latestBackupIndex(const BackupManager& backups, int slot);
// The loaded texture of the slot's backup picture read again from its file; a missing file is first
// written as a ramp in the colour of the latest backup's area (grey without one). Failures are
// logged under the screen's name.
void refreshPicture(int slot, int backup, const BackupRecord* latest, const std::string& screen);
}

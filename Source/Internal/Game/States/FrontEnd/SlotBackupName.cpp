/*
 * Builds the name of a slot's backup in one place, so that callers can stream it, take it as a
 * string, or add the extension.
 */
#include "Game/States/FrontEnd/SlotBackupName.h"

#include "Game/Rules/BackupManager.h"

#include <iomanip>
#include <sstream>
#include <utility>

SlotBackupName::SlotBackupName(std::string prefix, int slot, int backup, std::string extension)
    : prefix(std::move(prefix)), slot(slot), backup(backup), extension(std::move(extension))
{
}

int SlotBackupName::digitsOf(int count)
{
    int digits = 1;
    // Each division by ten that still leaves 10 or more adds a digit: 9 gives 1, 10 gives 2, 100
    // gives 3.
    for (int rest = count; rest >= 10; rest /= 10)
        ++digits;
    return digits;
}

void SlotBackupName::write(std::ostream& stream) const
{
    stream << prefix << std::setw(digitsOf(BackupManager::slotCount)) << std::setfill('0') << slot << "_Backup_"
           << std::setw(digitsOf(BackupManager::backupsPerSlot)) << std::setfill('0') << backup;
}

std::string SlotBackupName::build() const
{
    std::ostringstream stream;
    write(stream);
    return stream.str();
}

std::string SlotBackupName::buildWithExtension() const
{
    return build() + extension;
}

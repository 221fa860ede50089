#pragma once
// The name of a save slot's backup picture or material: prefix + slot number + "_Backup_" +
// backup number, each number zero-filled to the digit count of the slot count and of the
// backups per slot, optionally followed by an extension. "Slot_" names textures and materials,
// the picture folder + "Slot_" names the picture files (with ".png").

#include <ostream>
#include <string>

class SlotBackupName
{
public:
    SlotBackupName(std::string prefix, int slot, int backup, std::string extension = std::string());

    // Digits of a positive count (1 for counts up to 9; 1 for anything below 1).
    static int digitsOf(int count);

    void write(std::ostream& stream) const;
    std::string build() const;
    std::string buildWithExtension() const;

private:
    std::string prefix;
    int slot;
    int backup;
    std::string extension;
};

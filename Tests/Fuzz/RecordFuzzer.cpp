// libFuzzer target for the game's record readers: any bytes, parsed as XML and read as a
// ranking (RECORD_KIND 0), a backup (1) or a colour list (2), must neither crash nor read
// outside their data. A record that reads back stays within the readers' bounds; written again
// (with its check code renewed, as the reader may have brought values into range) it must read
// back the same, with nothing left to bring into range.

#include <cstdint>
#include <string>

#include "Game/Rules/BackupRecord.h"
#include "Game/Rules/ColourList.h"
#include "Game/Rules/RankingRecord.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"

#ifndef RECORD_KIND
#error "RECORD_KIND selects the reader"
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string text(reinterpret_cast<const char*>(data), size);
  XmlDocument document;
  document.parse(text.c_str());
#if RECORD_KIND == 0
  RankingRecord record;
  if (record.read(document))
  {
    if (record.entries.size() > static_cast<size_t>(RankingRecord::maxEntries))
      __builtin_trap();
    for (const ScoreEntry& entry : record.entries)
      if (entry.value < 0 || !(entry.red >= 0.0f && entry.red <= 1.0f) || entry.name.size() > RankingRecord::maxNameLength)
        __builtin_trap();
    record.checkCode = record.computeCheckCode();
    XmlDocument again;
    record.buildDocument(again);
    RankingRecord copy;
    std::string clamped;
    if (!copy.read(again, nullptr, &clamped) || !clamped.empty() || copy.checkCode != record.checkCode ||
        copy.entries.size() != record.entries.size())
      __builtin_trap();
  }
#elif RECORD_KIND == 1
  BackupRecord record;
  if (record.read(document))
  {
    if (record.Scr < 0 || record.Zizir < 0 || record.dataSets.size() > static_cast<size_t>(BackupRecord::maxListLength) ||
        record.thisaurosNames.size() > static_cast<size_t>(BackupRecord::maxListLength))
      __builtin_trap();
    record.Cod = record.computeCheckCode();
    XmlDocument again;
    record.buildDocument(again);
    BackupRecord copy;
    std::string clamped;
    if (!copy.read(again, nullptr, &clamped) || !clamped.empty() || copy.Cod != record.Cod ||
        copy.computeCheckCode() != record.computeCheckCode())
      __builtin_trap();
  }
#elif RECORD_KIND == 2
  ColourList::read(document);
#else
#error "RECORD_KIND must be 0 (ranking), 1 (backup) or 2 (colour list)"
#endif
  return 0;
}

// libFuzzer target for the game's record readers: any bytes, parsed as XML and read as a
// ranking (RECORD_KIND 0), a backup (1) or a colour list (2), must neither crash nor read
// outside their data. A record that reads back is written again and must read back the same.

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
    XmlDocument again;
    record.buildDocument(again);
    RankingRecord copy;
    if (!copy.read(again) || copy.checkCode != record.checkCode || copy.entries.size() != record.entries.size())
      __builtin_trap();
  }
#elif RECORD_KIND == 1
  BackupRecord record;
  if (record.read(document))
  {
    XmlDocument again;
    record.buildDocument(again);
    BackupRecord copy;
    if (!copy.read(again) || copy.Cod != record.Cod || copy.computeCheckCode() != record.computeCheckCode())
      __builtin_trap();
  }
#elif RECORD_KIND == 2
  ColourList::read(document);
#else
#error "RECORD_KIND must be 0 (ranking), 1 (backup) or 2 (colour list)"
#endif
  return 0;
}

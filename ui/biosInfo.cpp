// Wording of the version record.
#include "ui/biosInfo.h"

#include "ui/texts.h"

namespace {

const texts::LetterWording& wordingOf(const texts::LetterWording* table, char letter) {
  while (table->letter != 0 && table->letter != letter) ++table;
  return *table;
}

}  // namespace

BiosInfo biosInfoOf(const VersionRecord& record, Wording wording) {
  const texts::LetterWording& region = wordingOf(texts::regionWordings, record.region);
  const texts::LetterWording& machine = wordingOf(texts::machineWordings, record.machine);
  BiosInfo info;
  info.Build = record.buildHigh + "." + record.buildLow;
  info.Region = wording == Wording::Panel ? region.panel : region.log;
  info.Machine = wording == Wording::Panel ? machine.panel : machine.log;
  info.Year = record.year;
  info.Month = record.month;
  info.Day = record.day;
  info.Filesize = std::to_string(record.fileSize);
  info.Integrity = std::to_string(record.integrity) + "%";
  return info;
}

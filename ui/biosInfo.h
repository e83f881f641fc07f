// The texts of a version record as the info panel and the log show them.
#pragma once

#include <string>

#include "analysis/image.h"

// Which column of the region and machine tables to use.
enum class Wording { Panel, Log };

struct BiosInfo {
  std::string Build, Region, Machine, Year, Month, Day, Filesize, Integrity;
};

// Words a decoded record: "01.20", "EUROPE " or "Europe ", ..., "4194304", "100%".
BiosInfo biosInfoOf(const VersionRecord& record, Wording wording);

#include "tool/setColumns.h"

#include "tool/setTexts.h"
#include "ui/setWording.h"

namespace {

Json textOrNull(const std::string& value) { return value.empty() ? Json(nullptr) : Json(value); }
Json letterOrNull(char c) { return c ? Json(std::string(1, c)) : Json(nullptr); }

const Rom1Facts* rom1Of(const PartInfo& info) {
  return info.rom1 ? &*info.rom1 : info.dvdRom ? &info.dvdRom->rom1 : nullptr;
}

}  // namespace

void addSetColumns(Json& row, const CollectionSets& sets, const Candidate* file) {
  const CandidatePart* own = sets.partOf(file);
  const CollectionSet* set = sets.setOf(file);
  // A fact of the row's own part wins; else the set's part that has it.
  std::vector<const PartInfo*> parts;
  if (own) parts.push_back(&own->info);
  if (set)
    for (size_t p : set->set.parts)
      if (&sets.parts[p] != own) parts.push_back(&sets.parts[p].info);
  auto first = [&](auto fact) -> Json {
    for (const PartInfo* info : parts) {
      Json value = fact(*info);
      if (!value.is_null()) return value;
    }
    return nullptr;
  };
  row["part"] = own ? Json(partKey(own->info.kind)) : Json(partKey(PartKind::None));
  row["set"] = set ? Json(setName(*set)) : Json(nullptr);
  const char* region = set ? setRegionName(set->set.region) : nullptr;
  row["trueRegion"] = region ? Json(region) : Json(nullptr);
  row["trueRegionSource"] = region ? Json(regionSourceName(set->set.regionSource)) : Json(nullptr);
  row["osdRegion"] = first(
      [](const PartInfo& i) { return i.rom0 ? letterOrNull(i.rom0->osdRegion) : Json(nullptr); });
  row["language"] = first(
      [](const PartInfo& i) { return i.rom0 ? textOrNull(i.rom0->osdLanguage) : Json(nullptr); });
  row["build"] = first(
      [](const PartInfo& i) { return i.rom0 ? textOrNull(i.rom0->buildStamp) : Json(nullptr); });
  // The set's label is the one settled by the DVD player's letter.
  row["chip"] =
      set && !set->set.chipLabel.empty() ? Json(set->set.chipLabel) : first([](const PartInfo& i) {
        return i.rom0 ? textOrNull(i.rom0->chipLabel) : Json(nullptr);
      });
  row["dvdVersion"] = first([](const PartInfo& i) {
    const Rom1Facts* rom1 = rom1Of(i);
    if (!rom1 || rom1->dvdVersion.empty()) return Json(nullptr);
    return Json(rom1->dvdRegion ? rom1->dvdVersion + rom1->dvdRegion : rom1->dvdVersion);
  });
  row["model"] = first([](const PartInfo& i) {
    return i.nvm && !i.nvm->emulatorDefault ? textOrNull(i.nvm->model) : Json(nullptr);
  });
  row["mecVersion"] = first([](const PartInfo& i) {
    return i.mec && !i.mec->emulatorDefault ? Json(mecVersionText(*i.mec)) : Json(nullptr);
  });
}

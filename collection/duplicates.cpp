#include "collection/duplicates.h"

#include <algorithm>

#include "analysis/duplicates.h"
#include "collection/scan.h"

DuplicateImages findDuplicateImages(const std::vector<Candidate>& files) {
  std::vector<SizedFile> own;
  std::vector<size_t> indexOf;  // into files
  for (size_t k = 0; k < files.size(); ++k) {
    if (files[k].viaLink) continue;
    own.push_back({files[k].path, files[k].size});
    indexOf.push_back(k);
  }
  const DuplicateFinding finding = findDuplicatesAmong(own);
  DuplicateImages found;
  for (const FileFault& fault : finding.unreadable)
    found.unreadable.push_back({own[fault.index].path, fault.error});
  for (const std::vector<size_t>& group : finding.groups) {
    // The first member that can be read says whether all of them are images.
    std::vector<size_t> members;
    for (size_t member : group) members.push_back(indexOf[member]);
    bool image = false;
    while (!members.empty()) {
      const Candidate& file = files[members.front()];
      const Classified c = classify(scanImageFile(file.path, MAX_COLLECTION_FILE_SIZE, false,
                                                  hashesFor(HashNeed::None, file.size, {})));
      if (c.kind == FileClass::Image || c.kind == FileClass::NotImage) {
        image = c.kind == FileClass::Image;
        break;
      }
      if (c.kind == FileClass::Unreadable) found.unreadable.push_back({file.path, c.error});
      members.erase(members.begin());
    }
    if (image && members.size() > 1) found.groups.push_back(std::move(members));
  }
  std::sort(found.groups.begin(), found.groups.end());
  return found;
}

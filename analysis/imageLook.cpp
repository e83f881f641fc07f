// One read of an image: the scan, and the identification taken from its record.
#include "analysis/imageLook.h"

#include <utility>

ImageLook lookAtImage(const std::string& path) {
  ImageScan scan = scanImageFile(path, MAX_IMAGE_SIZE, true);
  ImageLook look;
  Identification& found = look.identification;
  switch (scan.outcome) {
    case ScanOutcome::CannotOpen:
      found.outcome = IdentifyOutcome::CannotOpen;
      break;
    case ScanOutcome::TooLarge:
      found.outcome = IdentifyOutcome::TooLarge;
      break;
    case ScanOutcome::NotImage:
      found.outcome = IdentifyOutcome::NotBios;
      break;
    case ScanOutcome::Scanned:
      // A table without a version record is an image to the scan, but no PS2 BIOS to the
      // panel.
      found.outcome = scan.facts.record ? IdentifyOutcome::Identified : IdentifyOutcome::NotBios;
      if (scan.facts.record)
        found.record =
            decodeVersionRecord(scan.facts.record->data(), 0, VERSION_RECORD_SIZE, scan.facts.size);
      look.facts = std::move(scan.facts);
      break;
  }
  return look;
}

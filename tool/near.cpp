#include "tool/near.h"

#include <cstdio>

#include "tool/toolTexts.h"
#include "ui/knownWording.h"

bool printNear(const NearKnown* near, const char* path) {
  if (!near) return false;
  const std::string label = dumpLabel(near->dump);
  if (near->kind == NearKind::AtOffset)
    std::printf(texts::verifyNear, path, static_cast<unsigned long long>(near->offset),
                static_cast<unsigned long long>(near->more), label.c_str());
  else
    std::printf(texts::verifyCut, path, static_cast<unsigned long long>(near->bytes),
                label.c_str());
  return true;
}

Json nearJson(const NearKnown* near) {
  if (!near) return nullptr;
  Json j;
  if (near->kind == NearKind::AtOffset) {
    j["kind"] = texts::nearKindOffset;
    j["offset"] = near->offset;
    j["more"] = near->more;
  } else {
    j["kind"] = texts::nearKindCut;
    j["bytes"] = near->bytes;
  }
  j["name"] = near->dump.name.empty() ? Json(nullptr) : Json(near->dump.name);
  return j;
}

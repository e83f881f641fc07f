// Running corvane-tool as a user does, for the end-to-end cases: TOOL_CMD names the program
// (native, or the .exe under Wine), its output made alike on both, and the synthetic images.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "imagegen.h"
#include "programRun.h"

namespace toolrun {

namespace fs = std::filesystem;
using nlohmann::json;
using programrun::Outcome;

inline std::string program() { return programrun::programFrom("TOOL_CMD"); }

inline bool underWine() { return program().find("wine") != std::string::npos; }

// Windows output: paths joined with backslashes (written twice in JSON); CRLF line ends are gone
// already.
inline std::string normalised(const std::string& text) {
  std::string out;
  for (size_t k = 0; k < text.size(); ++k) {
    if (text[k] == '\\' && k + 1 < text.size() && text[k + 1] == '\\') ++k;
    out += text[k] == '\\' ? '/' : text[k];
  }
  return out;
}

// Runs the program in `folder` with `args`; `prefix` goes before the program (another user).
inline Outcome run(const fs::path& folder, const std::string& args,
                   const std::string& prefix = "") {
  Outcome r = programrun::run(program(), folder, args, prefix);
  r.out = normalised(r.out);
  r.err = normalised(r.err);
  return r;
}

inline json parsed(const Outcome& r) {
  try {
    return json::parse(r.out);
  } catch (const std::exception& e) {
    ADD_FAILURE() << "not JSON (" << e.what() << "): " << r.out;
    return json::array();
  }
}

// A whole image by the generator, its EXTINFO as long as the table's extended sizes.
inline std::vector<uint8_t> wholeImage(const std::string& version, uint32_t seed,
                                       uint32_t size = 1 << 20) {
  imagegen::Image image = imagegen::realistic(version, {0x3200, 0x8001, 0x1100, 0x6000}, size,
                                              imagegen::MarkerForm::A, seed);
  uint32_t extended = 0;
  for (const imagegen::Entry& e : image.entries) extended += e.extInfoSize;
  image.entries[2].fileSize = extended;
  image.versions[0].offset = imagegen::fileOffsets(image.entries)[3];
  return imagegen::build(image);
}

}  // namespace toolrun

// imagegen: writes synthetic images from a description given on the command line.
//   imagegen samples <folder>
//   imagegen image <out.bin> [--table-offset N] [--size N] [--no-terminator]
//                  [--entry NAME:SIZE[:EXTINFO[:SEED]]]... [--version OFFSET:TEXT[:A|B]]...
//   imagegen realistic <out.bin> <14-char version> <total size> [A|B]
//   imagegen part <rom0|rom1|rom2|rom2-cut|erom|dvdrom|dvdrom-cn|nvm|nvm-dragon|mec|mec-default>
//   <out> imagegen set <emulator|emulator-bin|ps2ident|biosdrain|pcdumper> <folder>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "imagegen.h"

namespace {

// Empty pieces are kept, so the result has at least one part: "RESET:0x200" gives two, "A::5"
// gives three with an empty middle one, and "" gives one empty part. Callers check the number of
// parts before they index past the first.
std::vector<std::string> split(const std::string& text, char by) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at; (at = text.find(by, start)) != std::string::npos; start = at + 1)
    parts.push_back(text.substr(start, at - start));
  parts.push_back(text.substr(start));
  return parts;
}

// Base 0 lets the text choose its base: "0x200" is 512, "512" is decimal and "010" is octal, so 8.
// Text with no leading number gives 0.
uint32_t number(const std::string& text) {
  return static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 0));
}

// Returns 2 so that main can end with `return usage()`; status 1 is kept for output that could not
// be written.
int usage() {
  std::fputs(
      "usage: imagegen samples <folder>\n"
      "       imagegen image <out.bin> [--table-offset N] [--size N] [--no-terminator]\n"
      "                [--entry NAME:SIZE[:EXTINFO[:SEED]]]... [--version OFFSET:TEXT[:A|B]]...\n"
      "       imagegen realistic <out.bin> <version text> <total size> [A|B]\n"
      "       imagegen part <rom0|rom1|rom2|rom2-cut|erom|dvdrom|dvdrom-cn|nvm|nvm-dragon|\n"
      "                      mec|mec-default> <out>\n"
      "       imagegen set <emulator|emulator-bin|ps2ident|biosdrain|pcdumper> <folder>\n",
      stderr);
  return 2;
}

// One synthetic part of each kind, by name; empty when the name is none.
std::vector<uint8_t> part(const std::string& kind) {
  // Filled in before `kind` is tested, but only the "rom0" part uses it.
  imagegen::Rom0Part rom0;
  rom0.osdver = "0160AEng";
  rom0.buildStamp = "20020207-164243";
  rom0.ps1ver = "1.10";
  if (kind == "rom0") return imagegen::rom0Part(rom0);
  if (kind == "rom1") return imagegen::rom1Part({});
  if (kind == "rom2") return imagegen::rom2Part();
  // The font keeps its full size of 1963188 bytes while the image ends at 0x80000 (524288), so the
  // file runs past the end of the image.
  if (kind == "rom2-cut") return imagegen::rom2Part(1963188, 0x80000);
  if (kind == "erom") return imagegen::eromPart();
  // 2u << 20 is 2 MiB; the variant with the font ROM below takes 4 MiB, since the font file alone
  // is nearly 2 MiB.
  if (kind == "dvdrom") return imagegen::dvdRomChip({}, false, 2u << 20);
  if (kind == "dvdrom-cn")
    return imagegen::dvdRomChip({{"3.02C"}, "3.02C Synthetic"}, true, 4u << 20);
  if (kind == "nvm") return imagegen::nvmPart("SCPH-39001", false);
  if (kind == "nvm-dragon") return imagegen::nvmPart("SCPH-50004", true, 'E');
  if (kind == "mec") return imagegen::mecPart(2, 5, 4);
  if (kind == "mec-default") return imagegen::mecPart(3, 6, 2);
  // An empty result is how main learns that the name is unknown.
  return {};
}

}  // namespace

// Each command is matched by its name and its argument count together. A known command with the
// wrong count therefore falls through to the "image" test and ends in the usage text.
int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "samples") {
    imagegen::writeSamples(args[1]);
    return 0;
  }
  if (args.size() >= 4 && args[0] == "realistic") {
    // Only an exact "B" selects form B; a missing or different fifth argument leaves form A.
    const auto form =
        args.size() > 4 && args[4] == "B" ? imagegen::MarkerForm::B : imagegen::MarkerForm::A;
    // 0x8001 is not a multiple of 16, so the data after that module need padding up to the next
    // boundary.
    const auto image =
        imagegen::realistic(args[2], {0x3200, 0x8001, 0x1100, 0x6000}, number(args[3]), form);
    return imagegen::writeFile(args[1], imagegen::build(image)) ? 0 : 1;
  }
  if (args.size() == 3 && args[0] == "part") {
    const std::vector<uint8_t> bytes = part(args[1]);
    if (bytes.empty()) return usage();
    return imagegen::writeFile(args[2], bytes) ? 0 : 1;
  }
  if (args.size() == 3 && args[0] == "set") {
    using imagegen::SetScheme;
    const std::pair<const char*, SetScheme> schemes[] = {
        {"emulator", SetScheme::Emulator},
        {"emulator-bin", SetScheme::EmulatorBinRom1},
        {"ps2ident", SetScheme::Ps2Ident},
        {"biosdrain", SetScheme::Biosdrain},
        {"pcdumper", SetScheme::PcDumper}};
    // The first matching name writes the set from a default SetSpec; an unknown name drops out of
    // the loop to the usage text.
    for (const auto& [name, scheme] : schemes)
      if (args[1] == name)
        return imagegen::writeSet(args[2], imagegen::dumpSet(scheme, {})) ? 0 : 1;
    return usage();
  }
  if (args.size() < 2 || args[0] != "image") return usage();
  imagegen::Image image;
  // Options start at 2, after the command and the output path. They may come in any order, but
  // entries and version records keep the order given.
  for (size_t k = 2; k < args.size(); ++k) {
    const std::string& a = args[k];
    // An option that lacks its value fails its own test and reaches the last branch, which prints
    // the usage text.
    const bool hasValue = k + 1 < args.size();
    if (a == "--no-terminator") {
      image.terminator = false;
    } else if (a == "--table-offset" && hasValue) {
      image.tableOffset = number(args[++k]);
    } else if (a == "--size" && hasValue) {
      image.imageSize = number(args[++k]);
    } else if (a == "--entry" && hasValue) {
      const auto p = split(args[++k], ':');
      if (p.size() < 2) return usage();
      // "RESET:0x200" alone gives no extended information and seed 1. The content stays empty, so
      // the bytes are generated from the seed.
      imagegen::Entry e{p[0], number(p[1]), 0, {}, 1};
      if (p.size() > 2) e.extInfoSize = static_cast<uint16_t>(number(p[2]));
      if (p.size() > 3) e.seed = number(p[3]);
      image.entries.push_back(e);
    } else if (a == "--version" && hasValue) {
      const auto p = split(args[++k], ':');
      if (p.size() < 2) return usage();
      // The 0x2A matters only when the marker is switched to form B below.
      imagegen::VersionRecord v{number(p[0]), p[1], imagegen::MarkerForm::A, 0x2A};
      if (p.size() > 2 && p[2] == "B") v.form = imagegen::MarkerForm::B;
      image.versions.push_back(v);
    } else {
      return usage();
    }
  }
  return imagegen::writeFile(args[1], imagegen::build(image)) ? 0 : 1;
}

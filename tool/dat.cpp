// dat: the known table as a Logiqx XML DAT, for ROM managers.
#include <cstdio>

#include "corvane_version.h"
#include "tool/commands.h"
#include "ui/knownWording.h"

namespace {

std::string xmlEscaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace

int datCommand(const ToolOptions& options) {
  bool failed = false;
  const KnownTable table = loadTable(options.known, failed);
  std::printf(
      "<?xml version=\"1.0\"?>\n"
      "<!DOCTYPE datafile PUBLIC \"-//Logiqx//DTD ROM Management Datafile//EN\" "
      "\"http://www.logiqx.com/Dats/datafile.dtd\">\n"
      "<datafile>\n"
      "\t<header>\n"
      "\t\t<name>Sony - PlayStation 2 - BIOS (corvane-tool)</name>\n"
      "\t\t<description>Known PS2 boot-ROM dumps</description>\n"
      "\t\t<version>" CORVANE_VERSION
      "</version>\n"
      "\t\t<author>corvane-tool</author>\n"
      "\t</header>\n");
  for (const KnownDump& d : table.dumps) {
    const std::string file = dumpLabel(d);  // its name, or what stands for one
    std::string game = file;
    if (game.size() > 4 && game.compare(game.size() - 4, 4, ".bin") == 0)
      game.resize(game.size() - 4);
    std::string description = file;
    if (!d.romver.empty()) description += " (" + d.romver + ")";
    if (!d.models.empty()) description += " " + joined(d.models, " ");
    std::string rom = "\t\t<rom name=\"" + xmlEscaped(file) + "\"";
    if (d.size) rom += " size=\"" + std::to_string(*d.size) + "\"";
    if (!d.crc32.empty()) rom += " crc=\"" + xmlEscaped(d.crc32) + "\"";
    if (!d.md5.empty()) rom += " md5=\"" + xmlEscaped(d.md5) + "\"";
    if (!d.sha1.empty()) rom += " sha1=\"" + xmlEscaped(d.sha1) + "\"";
    std::printf("\t<game name=\"%s\">\n\t\t<description>%s</description>\n%s/>\n\t</game>\n",
                xmlEscaped(game).c_str(), xmlEscaped(description).c_str(), rom.c_str());
  }
  std::printf("</datafile>\n");
  return exitStatus(failed);
}

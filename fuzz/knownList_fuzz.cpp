// Fuzz target: the readers of known-dump lists over any text, as CSV and as a Logiqx DAT (the
// platform's XML reader). Each error must name a line of the text, and each row kept must
// hold what its fields may hold, under a name a list may give.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "analysis/knownDumps.h"
#include "platform/xml.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "knownList fuzz: %s\n", what);
  std::abort();
}

void checkList(const KnownTable& table, const std::vector<ListError>& errors, int lines) {
  for (const ListError& e : errors)
    if (e.path != "list" || e.line < 0 || e.line > lines) fail("error line out of the text");
  for (const KnownDump& d : table.dumps) {
    if (d.sha1.empty() && d.md5.empty() && d.crc32.empty()) fail("row without a hash");
    if (!d.sha1.empty() && d.sha1.size() != 40) fail("sha1 length");
    if (!d.md5.empty() && d.md5.size() != 32) fail("md5 length");
    if (!d.crc32.empty() && d.crc32.size() != 8) fail("crc32 length");
    if (!d.romver.empty() && d.romver.size() != VERSION_RECORD_SIZE) fail("romver length");
    if (!isListName(d.listedName.empty() ? d.name : d.listedName)) fail("a name no list may give");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  // Lines as XML counts them ("\r\n", "\r" and "\n" each end one), never fewer than CSV's.
  int lines = 1;
  for (size_t k = 0; k < text.size(); ++k)
    if (text[k] == '\n' || (text[k] == '\r' && (k + 1 == text.size() || text[k + 1] != '\n')))
      ++lines;
  KnownTable csv, dat;
  checkList(csv, addKnownCsv(csv, text, "list"), lines);
  checkList(dat, addKnownDat(dat, text, "list"), lines);
  const platform::XmlReading xml = platform::readXmlElements(text);
  for (const platform::XmlElement& e : xml.elements)
    if (e.line < 1 || e.line > lines || e.depth < 0) fail("element line or depth");
  return 0;
}

// A stand-in for tarvex that writes a file named like corvane's image copy, as an image whose
// table holds a "rom.bin" entry would make an extractor do.
#include <cstdio>

int main() {
  std::FILE* out = std::fopen("rom.bin", "wb");
  if (out == nullptr) return 1;
  std::fputs("written by the extractor", out);
  return std::fclose(out) == 0 ? 0 : 1;
}

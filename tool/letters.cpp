#include "tool/letters.h"

namespace {

struct LetterName {
  char letter;
  const char* name;
};

// R, X and K are seen in real records too, but no source says what they mean.
constexpr LetterName regions[] = {
    {'J', "Japan"}, {'A', "USA"}, {'E', "Europe"}, {'H', "Asia"}, {'C', "China"}};
constexpr LetterName machines[] = {{'C', "console"}, {'D', "development"}};

template <size_t N>
std::string nameIn(const LetterName (&table)[N], char letter) {
  for (const LetterName& entry : table)
    if (entry.letter == letter) return entry.name;
  return "";
}

}  // namespace

std::string regionName(char letter) { return nameIn(regions, letter); }
std::string machineName(char letter) { return nameIn(machines, letter); }

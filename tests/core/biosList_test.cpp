// The folder scan: up to MAX_BIOS_FILES images with their full paths in discovery order, and
// whether one more was found; and how a chosen folder is kept.
#include "ui/biosList.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "coreTest.h"
#include "platform/folders.h"
#include "testFiles.h"

namespace {

using testfiles::TempDir;

std::string twoDigits(int k) { return (k < 10 ? "0" : "") + std::to_string(k); }

TEST(BiosScan, TheLimitOfFifty) {
  struct Case {
    int files;
    size_t listed;
    bool tooMany;
  };
  for (const Case& c : {Case{0, 0, false}, Case{49, 49, false}, Case{50, 50, false},
                        Case{51, 50, true}, Case{60, 50, true}}) {
    TempDir dir;
    for (int k = 0; k < c.files; ++k)
      testfiles::writeText(dir / ("img" + twoDigits(k) + ".bin"), "x");
    const std::string folder = dir.str() + platform::pathSeparator;
    const BiosScan scan = scanBiosFolder(folder);
    EXPECT_EQ(scan.names.size(), c.listed) << c.files << " files";
    EXPECT_EQ(scan.tooMany, c.tooMany) << c.files << " files";
    ASSERT_EQ(scan.paths.size(), scan.names.size());
    for (size_t k = 0; k < scan.names.size(); ++k) EXPECT_EQ(scan.paths[k], folder + scan.names[k]);
    if (!coretest::onWindows && c.files == 51) {
      EXPECT_EQ(scan.names.front(), "img00.bin") << "discovery order is byte order on POSIX";
      EXPECT_EQ(scan.names.back(), "img49.bin") << "the 51st is not listed";
    }
  }
}

TEST(BiosScan, OnlyImagesOfThatFolder) {
  TempDir dir;
  for (const char* name : {"b.bin", "A.BIN", "notes.txt", "c.bin.bak"})
    testfiles::writeText(dir / name, "x");
  std::filesystem::create_directory(dir / "folder.bin");
  const std::string folder = dir.str() + platform::pathSeparator;
  std::vector<std::string> names = scanBiosFolder(folder).names;
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"A.BIN", "b.bin"}));
  EXPECT_TRUE(scanBiosFolder(folder + "missing" + platform::pathSeparator).names.empty());
}

TEST(BiosScan, AFolderWithoutItsSeparatorIsUsedAsItIs) {
  // The pattern and the paths are the folder's text and a name put together, nothing more.
  TempDir dir;
  std::filesystem::create_directory(dir / "bios");
  testfiles::writeText(dir / "bios" / "inside.bin", "x");
  testfiles::writeText(dir / "biosA.bin", "x");
  const std::string folder = (dir / "bios").string();
  const BiosScan scan = scanBiosFolder(folder);
  EXPECT_EQ(scan.names, std::vector<std::string>{"biosA.bin"});
  EXPECT_EQ(scan.paths, std::vector<std::string>{folder + "biosA.bin"});
}

TEST(BiosScan, ChosenFoldersKeepOneTrailingSeparator) {
  const char s = platform::pathSeparator;
  const std::string bios = std::string("bios");
  struct Case {
    std::string chosen, kept;
  };
  const Case cases[] = {
      {bios, bios + s},
      {bios + s, bios + s},
      {std::string(1, s), std::string(1, s)},  // a root keeps its single separator
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(withTrailingSeparator(c.chosen), c.kept) << c.chosen;
}

}  // namespace

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// Names as a folder may hold them, in the order the list must show them.
const std::vector<std::string> listOrder = {
    "_old.bin",  // marks before digits
    "0120.bin",  // digits before letters
    "devkit.bin",
    "Europe.bin",      // letters without regard to case
    "japan-0100.bin",  // the hyphen is passed over: "japan0100." before "japan0100c"
    "japan-0100-copy.bin",
    "japan0101.bin",
    "jap'n.bin",  // the apostrophe is passed over too
    "USA.bin",
    "usb.bin",
};

TEST(BiosListOrder, AsTheWindowsListSortsIt) {
  for (size_t a = 0; a < listOrder.size(); ++a)
    for (size_t b = 0; b < listOrder.size(); ++b)
      EXPECT_EQ(listsBefore(listOrder[a], listOrder[b]), a < b)
          << listOrder[a] << " against " << listOrder[b];
#ifdef _WIN32
  // The real sorted list box agrees.
  const HWND list = CreateWindowExA(0, "listbox", "", LBS_SORT, 0, 0, 100, 100, nullptr, nullptr,
                                    GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(list, nullptr);
  for (auto it = listOrder.rbegin(); it != listOrder.rend(); ++it)
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(it->c_str()));
  for (size_t k = 0; k < listOrder.size(); ++k) {
    char text[64] = {};
    SendMessageA(list, LB_GETTEXT, k, reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(std::string(text), listOrder[k]) << "position " << k;
  }
  DestroyWindow(list);
#endif
}

}  // namespace

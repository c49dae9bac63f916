// Every seed and every input a fuzzer once broke a reader with, replayed through the same
// checks in the normal build, so a fault found once stays found without clang.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/readers.h"

namespace {

namespace fs = std::filesystem;

using Check = std::string (*)(const uint8_t*, size_t);

struct Target {
  const char* name;
  Check check;
};

// GoogleTest finds this by argument-dependent lookup and shows the name in its output; otherwise
// it would dump the struct's bytes.
void PrintTo(const Target& target, std::ostream* out) { *out << target.name; }

// Each name serves twice, as the folder under corpus and regressions and as the test's suffix, so
// it must be unique and hold only letters, digits and underscores.
const Target kTargets[] = {
    {"settings", fuzz::CheckSettingsText},
    {"game_data", fuzz::CheckGameDataText},
    {"json", fuzz::CheckJsonText},
    {"script", fuzz::CheckScriptText},
};

std::vector<fs::path> FilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  // A missing folder gives an empty list instead of an exception, so a reader without regressions
  // needs no folder.
  if (fs::is_directory(folder))
    for (const auto& e : fs::directory_iterator(folder))
      if (e.is_regular_file() && e.path().filename() != ".keep") files.push_back(e.path());
  // Directory order is unspecified; sorting makes every run replay the files in the same order.
  std::sort(files.begin(), files.end());
  return files;
}

std::string Contents(const fs::path& file) {
  // Inputs are raw bytes, so no newline translation may touch them.
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class FuzzReplay : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzReplay, SeedsAndFoundFaultsPassTheChecks) {
  const fs::path root = PLORVANE_FUZZ_DIR;
  const std::vector<fs::path> seeds = FilesIn(root / "corpus" / GetParam().name);
  // An EXPECT, not an ASSERT, so the regressions are still replayed when seeds are missing.
  EXPECT_GE(seeds.size(), 3u) << "the seed corpus of " << GetParam().name << " is missing";
  std::vector<fs::path> all = seeds;
  for (const fs::path& f : FilesIn(root / "regressions" / GetParam().name)) all.push_back(f);
  for (const fs::path& file : all) {
    const std::string data = Contents(file);
    EXPECT_EQ(GetParam().check(reinterpret_cast<const uint8_t*>(data.data()), data.size()), "") << file;
  }
}

INSTANTIATE_TEST_SUITE_P(Readers, FuzzReplay, ::testing::ValuesIn(kTargets),
                         [](const ::testing::TestParamInfo<Target>& param) { return std::string(param.param.name); });

}  // namespace

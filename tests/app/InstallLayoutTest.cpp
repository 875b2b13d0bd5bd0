// Where a copy of the game looks for its assets and keeps the player's files.
#include "app/InstallLayout.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>

namespace fs = std::filesystem;
using namespace cw::install;

namespace {

// A scratch folder for one test. It must be created inside a running test, because the folder's
// name is taken from the current test's info, which is null elsewhere.
struct TempTree {
  fs::path root = fs::temp_directory_path() / ("cw-layout-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  TempTree() {
    // A run that was killed may have left the same folder behind, and its files would change what
    // the test finds.
    fs::remove_all(root);
    fs::create_directories(root);
  }
  ~TempTree() { fs::remove_all(root); }
  // Creates `dir` with a "refdata" folder in it, which is what makes it count as assets, and
  // returns `dir` itself under the root.
  fs::path Assets(const fs::path& dir) const {
    fs::create_directories(root / dir / "refdata");
    return root / dir;
  }
};

// Sets an environment variable for one test and puts the old value back.
struct EnvVar {
  std::string name;
  // Empty means the variable was not set at all, which differs from set to an empty string; the
  // destructor restores either state.
  std::optional<std::string> old;
  // A null `value` unsets the variable. The old value is copied first because setenv may
  // invalidate the pointer getenv returned.
  EnvVar(std::string n, const char* value) : name(std::move(n)) {
    if (const char* v = std::getenv(name.c_str())) old = v;
    if (value) ::setenv(name.c_str(), value, 1);
    else ::unsetenv(name.c_str());
  }
  ~EnvVar() {
    if (old) ::setenv(name.c_str(), old->c_str(), 1);
    else ::unsetenv(name.c_str());
  }
};

}  // namespace

TEST(InstallLayoutTest, AssetsAreFoundBesideTheExecutableThenInTheSourceTree) {
  TempTree t;
  const fs::path installed = t.Assets("prefix/share/carworks/assets");
  const fs::path source = t.Assets("src/assets");
  fs::create_directories(t.root / "prefix/bin");
  fs::create_directories(t.root / "elsewhere/bin");
  fs::create_directories(t.root / "noassets/share/carworks/assets");  // a folder without tables
  fs::create_directories(t.root / "noassets/bin");
  // An empty path stands for an unknown executable folder or no source tree, and an empty `found`
  // for a search that must fail. In the first case both places hold assets, so it fixes the order:
  // the installed copy wins.
  struct Case {
    const char* what;
    fs::path exeDir, sourceAssets;
    std::optional<fs::path> found;
  } cases[] = {
      {"installed copy, with a source tree", t.root / "prefix/bin", source, installed},
      {"installed copy, no source tree", t.root / "prefix/bin", {}, installed},
      {"development build", t.root / "elsewhere/bin", source, source},
      {"a share folder without tables is not assets", t.root / "noassets/bin", source, source},
      {"nothing anywhere", t.root / "elsewhere/bin", {}, std::nullopt},
      {"executable's folder unknown", {}, source, source},
  };
  for (const Case& c : cases) {
    const AssetSearch s = FindAssets(c.exeDir, c.sourceAssets);
    if (c.found) {
      ASSERT_TRUE(s.found.has_value()) << c.what;
      // Compares the folders themselves and not their spelling, so a result that goes through ".."
      // would still match.
      EXPECT_TRUE(fs::equivalent(*s.found, *c.found)) << c.what << ": " << *s.found;
    } else {
      EXPECT_FALSE(s.found.has_value()) << c.what;
    }
  }
}

TEST(InstallLayoutTest, NothingFoundNamesEveryPlaceLookedAt) {
  TempTree t;
  // Only "bin" exists here, so both candidates fail. The message must list them in search order,
  // with the shared folder written as root/share and not as root/bin/../share.
  fs::create_directories(t.root / "bin");
  const AssetSearch s = FindAssets(t.root / "bin", t.root / "src/assets");
  ASSERT_FALSE(s.found);
  EXPECT_EQ(NoAssetsMessage(s), "no game assets found (looked in " + (t.root / "share/carworks/assets").string() + ", " +
                                    (t.root / "src/assets").string() +
                                    "); reinstall the game or name the asset folder with --assets DIR");
}

TEST(InstallLayoutTest, BaseDirectoriesFollowTheDesktopsVariables) {
  // A null pointer unsets the variable and "" sets it to nothing; both must lead to the defaults
  // under HOME.
  struct Case {
    const char *dataHome, *stateHome;
    fs::path data, state;
  } cases[] = {
      {"/x/data", "/x/state", "/x/data/carworks", "/x/state/carworks"},
      {nullptr, nullptr, "/home/p/.local/share/carworks", "/home/p/.local/state/carworks"},
      {"", "", "/home/p/.local/share/carworks", "/home/p/.local/state/carworks"},
      // A relative path is not a base directory: the default holds.
      {"rel/data", "rel/state", "/home/p/.local/share/carworks", "/home/p/.local/state/carworks"},
  };
  // The defaults are built from HOME, so it is pinned for the whole loop; otherwise the expected
  // paths would depend on who runs the test.
  EnvVar home("HOME", "/home/p");
  for (const Case& c : cases) {
    // Both are destroyed at the end of each round, so no case sees the values of the one before.
    EnvVar d("XDG_DATA_HOME", c.dataHome), s("XDG_STATE_HOME", c.stateHome);
    EXPECT_EQ(DataDirFromEnv(), c.data);
    EXPECT_EQ(StateDirFromEnv(), c.state);
  }
}

TEST(InstallLayoutTest, OldLogAndAnalyticsMoveOnceAndNeverReplaceNewerOnes) {
  TempTree t;
  const fs::path data = t.root / "data", state = t.root / "state";
  fs::create_directories(data);
  fs::create_directories(state);
  // Each stream is a temporary that closes at the end of its statement, so the files are complete
  // before anything is moved.
  for (const char* name : {"carworks.log", "carworks.1.log", "analytics.jsonl", "save.db"}) std::ofstream(data / name) << "old " << name;
  std::ofstream(state / "analytics.jsonl") << "new";

  const auto moved = MoveOldStateFiles(data, state);
  // The order of the names counts too. analytics.jsonl is missing because the state folder already
  // has one, and save.db because it is not a file that moves.
  EXPECT_EQ(moved, (std::vector<std::string>{"carworks.log", "carworks.1.log"}));
  EXPECT_TRUE(fs::exists(state / "carworks.log"));
  EXPECT_FALSE(fs::exists(data / "carworks.log"));
  EXPECT_TRUE(fs::exists(data / "save.db")) << "saves stay where they are";
  // The name exists in both folders, so only the content shows which file survived: "new" rather
  // than "old analytics.jsonl".
  std::ifstream kept(state / "analytics.jsonl");
  std::string text;
  std::getline(kept, text);
  EXPECT_EQ(text, "new");
  // By now both logs have left the data folder, and the state folder still has its own
  // analytics.jsonl.
  EXPECT_TRUE(MoveOldStateFiles(data, state).empty()) << "a second start moves nothing";
  EXPECT_TRUE(MoveOldStateFiles(data, data).empty()) << "one folder for both: nothing to move";
}

// The installed game runs without its source tree: `cmake --install` into a prefix that is then
// moved, and the Debian package unpacked, each play a headless script from another folder with
// the source tree hidden (a mount namespace lays an empty folder over it) to the expected save.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct ShellRun {
  int status = -1;
  std::string output;
};

ShellRun Shell(const std::string& command) {
  ShellRun r;
  FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf{};
  while (std::fgets(buf.data(), buf.size(), p)) r.output += buf.data();
  const int raw = ::pclose(p);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
}

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

// A short first build, checked key by key: the facility's level only rises if the tables,
// templates and windows were all found.
const char* const kScript =
    "{\"at\": 0.5, \"do\": \"StartBuild\", \"facility\": 1002}\n"
    "{\"at\": 2, \"do\": \"Deliver\", \"facility\": 1002, \"currency\": \"Glass\", \"count\": 4}\n"
    "{\"at\": 3, \"do\": \"Deliver\", \"facility\": 1002, \"currency\": \"Metal\", \"count\": 6}\n"
    "{\"at\": 12, \"do\": \"Expect\", \"key\": \"FACILITY_LEVEL_1002\", \"equals\": 1}\n"
    "{\"at\": 13, \"do\": \"Quit\"}\n";

class InstallTest : public ::testing::Test {
 protected:
  // Named by process too: two checkouts' suites may run at once on one machine.
  fs::path tmp = fs::temp_directory_path() / ("cw-install-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                                              "-" + std::to_string(::getpid()));
  void SetUp() override {
    fs::remove_all(tmp);
    fs::create_directories(tmp / "elsewhere");
    std::ofstream(tmp / "first-build.jsonl") << kScript;
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(tmp);
  }

  // Plays the script with `exe` from a folder outside the source tree, with the source tree
  // hidden when a mount namespace can be had (root, as CI is), and returns the run.
  ShellRun PlayHidden(const fs::path& exe) {
    const std::string play = "cd " + Quote(tmp / "elsewhere") + " && " + Quote(exe) + " --headless --seed 1 --clock 1800000000 --data-dir " +
                             Quote(tmp / "data") + " --script " + Quote(tmp / "first-build.jsonl");
    if (Shell("unshare -m true").status == 0) {
      return Shell("unshare -m sh -c " + Quote("mount -t tmpfs carworks-hidden " + std::string(CW_SOURCE_DIR) + " && " + play));
    }
    std::cerr << "note: no mount namespace here; the source tree stays visible\n";
    return Shell(play);
  }
};

}  // namespace

TEST_F(InstallTest, AMovedPrefixPlaysWithTheSourceTreeHidden) {
  const ShellRun install = Shell("cmake --install " + Quote(CW_BUILD_DIR) + " --prefix " + Quote(tmp / "prefix-a"));
  ASSERT_EQ(install.status, 0) << install.output;
  fs::rename(tmp / "prefix-a", tmp / "prefix-b");
  for (const char* f : {"share/carworks/assets/refdata/facilitydata.txt", "share/applications/carworks.desktop",
                        "share/icons/hicolor/16x16/apps/carworks.png", "share/icons/hicolor/512x512/apps/carworks.png",
                        "share/metainfo/carworks.metainfo.xml", "share/man/man6/carworks.6.gz", "share/carworks/tools/sim_report.py"})
    EXPECT_TRUE(fs::exists(tmp / "prefix-b" / f)) << f;
  const ShellRun play = PlayHidden(tmp / "prefix-b/bin/carworks");
  EXPECT_EQ(play.status, 0) << play.output;
  EXPECT_TRUE(fs::exists(tmp / "data/save.db"));
  EXPECT_FALSE(fs::exists(tmp / "elsewhere/save.db")) << "nothing is written to the current folder";
}

TEST_F(InstallTest, TheDebianPackageUnpacksPlaysAndPassesLintian) {
  const ShellRun pack = Shell("cpack --config " + Quote(fs::path(CW_BUILD_DIR) / "CPackConfig.cmake") + " -G DEB -B " + Quote(tmp / "pkg"));
  ASSERT_EQ(pack.status, 0) << pack.output;
  fs::path deb;
  for (const auto& e : fs::directory_iterator(tmp / "pkg"))
    if (e.path().extension() == ".deb") deb = e.path();
  ASSERT_FALSE(deb.empty()) << pack.output;
  EXPECT_EQ(deb.filename().string().rfind("carworks_", 0), 0u) << deb;
  EXPECT_NE(deb.filename().string().find("_amd64.deb"), std::string::npos) << deb;

  // The dependencies come from the libraries the game links, plus its fonts.
  const ShellRun depends = Shell("dpkg-deb -f " + Quote(deb) + " Depends");
  EXPECT_NE(depends.output.find("libglfw3"), std::string::npos) << depends.output;
  EXPECT_NE(depends.output.find("libsqlite3"), std::string::npos) << depends.output;
  EXPECT_NE(depends.output.find("fonts-dejavu-core"), std::string::npos) << depends.output;
  EXPECT_NE(depends.output.find("fonts-wqy-microhei | fonts-noto-cjk"), std::string::npos) << depends.output;

  const ShellRun unpack = Shell("dpkg-deb -x " + Quote(deb) + " " + Quote(tmp / "root"));
  ASSERT_EQ(unpack.status, 0) << unpack.output;
  const ShellRun play = PlayHidden(tmp / "root/usr/games/carworks");
  EXPECT_EQ(play.status, 0) << play.output;

  // lintian's errors fail the package; its warnings and notes are printed for the record.
  const ShellRun lint = Shell("lintian --tag-display-limit 0 " + Quote(deb));
  std::cout << "lintian:\n" << lint.output;
  std::istringstream lines(lint.output);
  for (std::string line; std::getline(lines, line);) EXPECT_NE(line.rfind("E: ", 0), 0u) << line;
}

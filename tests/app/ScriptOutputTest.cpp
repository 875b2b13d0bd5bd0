// A script's screenshots stay inside the folder of its run: scripts are shared files, and one
// must not be able to write, replace or make folders anywhere else.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "TempDir.hpp"
#include "app/Script.hpp"
#include "app/ScriptOutput.hpp"

namespace {

namespace fs = std::filesystem;

TEST(ScriptOutputPaths, NamesThatLeaveTheFolderAreRefusedWhenTheScriptIsRead) {
  struct Case {
    std::string file;
    bool ok;
  };
  const Case cases[] = {
      {"shots/main.png", true},
      {"main.png", true},
      {"/tmp/main.png", false},
      {"../main.png", false},
      {"shots/../../main.png", false},
      {"shots//main.png", false},
      {"./main.png", false},
      {"main.txt", false},
      {"shots\\\\..\\\\main.png", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(cw::ScriptOutputNameProblem(c.file).empty(), c.ok);
    std::string error;
    const auto script = cw::ParseScript(R"({"at": 0, "do": "Screenshot", "file": ")" + c.file + "\"}\n", "s.jsonl", &error);
    EXPECT_EQ(script.has_value(), c.ok) << error;
    if (!c.ok) {
      EXPECT_NE(error.find("s.jsonl:1:"), std::string::npos) << error;
    }
  }
}

TEST(ScriptOutputPaths, OnlyFoldersInsideAreMadeAndOnlyOurPicturesReplaced) {
  const cwtest::TempDir dir("script_output");
  const fs::path out = dir / "out", outside = dir / "outside";
  fs::create_directories(out);
  fs::create_directories(outside);
  std::ofstream(out / "notes.png") << "not a picture";
  std::ofstream(out / "old.png", std::ios::binary) << "\x89PNG\r\n\x1a\n....";
  fs::create_directory_symlink(outside, out / "link");
  fs::create_symlink(outside / "x.png", out / "file-link.png");
  struct Case {
    const char* file;
    bool ok;
  };
  const Case cases[] = {
      {"new/deeper/shot.png", true},
      {"old.png", true},            // a PNG an earlier run wrote
      {"notes.png", false},         // somebody's file
      {"link/shot.png", false},     // a link out of the folder
      {"file-link.png", false},
      {"notes.png/shot.png", false},  // a file where a folder should be
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string why;
    const auto path = cw::PrepareScriptOutput(out, c.file, &why);
    EXPECT_EQ(path.has_value(), c.ok) << why;
    if (path) {
      EXPECT_EQ(*path, out / c.file);
    }
  }
  EXPECT_TRUE(fs::is_directory(out / "new" / "deeper"));
  EXPECT_TRUE(fs::is_empty(outside));
  std::ifstream notes(out / "notes.png");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(notes), {}), "not a picture");
}

}  // namespace

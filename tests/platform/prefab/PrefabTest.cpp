/*
 * Checks how templates become node trees, how problems are reported with file and node path, which
 * names and links the asset root accepts, and how oversized or endlessly nested templates are
 * refused. Tests that load from disk point the asset root at a folder, load a template by name and
 * then look at both the returned root and the issues. The asset root is shared state that stays
 * set after a test, so each test that reads files sets it first.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "TempDir.hpp"
#include "platform/assets/AssetRoot.hpp"
#include "platform/camera/Camera.hpp"
#include "platform/log/Log.hpp"
#include "platform/prefab/Prefab.hpp"

namespace {

class PrefabTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes before loading because the fixture template names a Camera component. The tests
    // outside this class use templates without components and do without it.
    eng::RegisterBuiltinComponents();
    eng::AssetRoot::SetRoot(CW_TEST_DATA_DIR);
  }
};

TEST_F(PrefabTest, LoadsTreeAndReportsEveryUnknownWithFileAndPath) {
  eng::PrefabReport report;
  auto root = eng::PrefabLoader::FromAsset("prefab/Fixture", report);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->localPosition(), glm::vec3(1, 2, 3));
  EXPECT_NEAR(root->localEulerAngles().y, 90.0f, 1e-3f);
  ASSERT_NE(root->GetComponent<eng::Camera>(), nullptr);
  EXPECT_FLOAT_EQ(root->GetComponent<eng::Camera>()->orthographicSize, 7.5f);
  // Find takes a path below the node it is called on, so "Root" is left out here, while the node
  // paths in the report begin with it.
  EXPECT_EQ(root->Find("Arm")->localScale(), glm::vec3(2.0f));
  EXPECT_FALSE(root->Find("Arm/Hand")->activeSelf());

  // Flattens each issue to one string, so a single comparison covers file, path, text, number and
  // order. Root/Ghost appears twice: an unknown component type does not stop the check of the
  // node's other fields.
  std::vector<std::string> got;
  for (const auto& i : report.issues()) got.push_back(i.file + " | " + i.nodePath + " | " + i.message);
  EXPECT_EQ(got, (std::vector<std::string>{
                     "prefab/Fixture.json | Root | Camera: unknown field \"colour\"",
                     "prefab/Fixture.json | Root/Ghost | unknown component type \"NoSuchThing\"",
                     "prefab/Fixture.json | Root/Ghost | unknown field \"wobble\"",
                 }));
}

TEST_F(PrefabTest, WrongTypesFallBackToDefaultsAndBadJsonLoadsNothing) {
  eng::PrefabReport report;
  // Text for the position and a number for the active flag give one issue each. The flag ends up
  // true either way, so it is the issue count that shows 1 was not accepted as a boolean.
  auto node = eng::PrefabLoader::FromText(R"({"name":"N","position":"up","active":1})", "inline.json", report);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->localPosition(), glm::vec3(0.0f));
  EXPECT_TRUE(node->activeSelf());
  EXPECT_EQ(report.issues().size(), 2u);
  eng::PrefabReport bad;
  EXPECT_EQ(eng::PrefabLoader::FromText("{not json", "bad.json", bad), nullptr);
  // Valid JSON, but an array instead of an object. It adds the second issue to the same report as
  // the broken text above.
  EXPECT_EQ(eng::PrefabLoader::FromText("[1,2]", "array.json", bad), nullptr);
  EXPECT_EQ(bad.issues().size(), 2u);
}

TEST(AssetRootTest, NamesThatCouldLeaveTheRootAreRefused) {
  struct Case {
    std::string name;
    bool safe;
  };
  // The string with the zero byte is built with an explicit length of 3; from a plain literal it
  // would end after "a" and the case would test nothing.
  const Case cases[] = {
      {"prefab/Fixture", true},       {"refdata/carpart", true},   {"../etc/passwd", false}, {"prefab/../../x", false},
      {"/etc/passwd", false},         {"prefab\\Fixture", false},  {std::string("a\0b", 3), false},
      {"", false},                    {"prefab//Fixture", false},  {"./prefab/Fixture", false}, {"C:/x", false},
  };
  for (const auto& c : cases) EXPECT_EQ(eng::AssetRoot::IsSafeName(c.name), c.safe) << c.name;
}

// Links are followed while they lead to a file inside the root, whether the link is the file or
// a folder on the way; anything leading out is refused, as is a folder named like the file.
TEST(AssetRootTest, LinksAreFollowedOnlyInsideTheRoot) {
  namespace fs = std::filesystem;
  const cwtest::TempDir base("assets");
  fs::create_directories(base / "root" / "sub");
  // A directory that bears the full file name, so a check for mere existence would wrongly find
  // "folder".
  fs::create_directories(base / "root" / "folder.json");
  fs::create_directories(base / "outside");
  std::ofstream(base / "secret.json") << "{}";
  std::ofstream(base / "outside" / "secret.json") << "{}";
  std::ofstream(base / "root" / "inside.json") << "{}";
  std::ofstream(base / "root" / "sub" / "deep.json") << "{}";
  // The target lies beside the root, not in it. The link's own path looks harmless, so only
  // following it shows that it leads out.
  fs::create_symlink(base / "secret.json", base / "root" / "leak.json");
  fs::create_symlink(base / "root" / "inside.json", base / "root" / "alias.json");
  fs::create_directory_symlink(base / "outside", base / "root" / "out");
  // The counterpart of "out": a linked folder on the way whose target is still under the root.
  fs::create_directory_symlink(base / "root" / "sub", base / "root" / "in");
  eng::AssetRoot::SetRoot(base / "root");
  const std::pair<const char*, bool> cases[] = {
      {"inside", true}, {"sub/deep", true}, {"alias", true}, {"in/deep", true},
      {"leak", false},  {"out/secret", false}, {"folder", false}, {"missing", false},
  };
  // The names carry no extension; Resolve gets the allowed ones and turns "inside" into
  // inside.json.
  for (const auto& [name, found] : cases) EXPECT_EQ(eng::AssetRoot::Resolve(name, {".json"}).has_value(), found) << name;
}

// Hostile templates: each set of files is loaded from "T0" in a folder of its own and must load
// without overflowing the stack, with one issue naming the file and node where it was refused.
// Makes `base` an asset folder holding exactly these templates (name -> JSON text).
void UseTemplates(const std::filesystem::path& base, const std::map<std::string, std::string>& files) {
  // Clears the previous case's files, so that a leftover T1 or T2 cannot satisfy an include of the
  // next case.
  std::filesystem::remove_all(base);
  std::filesystem::create_directories(base);
  for (const auto& [name, text] : files) std::ofstream(base / (name + ".json")) << text;
  eng::AssetRoot::SetRoot(base);
}

TEST(PrefabHostileTest, CyclesAndDeepNestingAreRefusedWithFileAndPath) {
  namespace fs = std::filesystem;
  auto chain = [](int n) {  // T0 includes T1 ... includes T(n-1)
    std::map<std::string, std::string> files;
    for (int i = 0; i < n; ++i)
      files["T" + std::to_string(i)] = i + 1 < n ? R"({"name":"R","children":[{"name":"In","prefab":"T)" + std::to_string(i + 1) + R"("}]})"
                                                 : R"({"name":"Leaf"})";
    return files;
  };
  // Builds n objects, each holding the next as its only child, with an empty object innermost, n
  // levels below the root.
  auto deepChildren = [](int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += R"({"name":"C","children":[)";
    text += "{}";
    for (int i = 0; i < n; ++i) text += "]}";
    return std::map<std::string, std::string>{{"T0", text}};
  };
  struct Case {
    const char* what;
    std::map<std::string, std::string> files;
    std::string file;     // where the refusal is reported
    std::string message;  // part of its text
  };
  // chain(18) writes T0 to T17. T16 is the sixteenth include below T0, so its own include of T17
  // is one too many, and the refusal names T16.json, the file that asks for it. In a cycle it is
  // likewise the file that closes the loop.
  const Case cases[] = {
      {"includes itself", {{"T0", R"({"name":"R","children":[{"name":"Me","prefab":"T0"}]})"}}, "T0.json", "T0.json -> T0.json"},
      {"a cycle through others",
       {{"T0", R"({"name":"R","prefab":"T1"})"}, {"T1", R"({"name":"S","children":[{"name":"Back","prefab":"T2"}]})"},
        {"T2", R"({"name":"U","prefab":"T0"})"}},
       "T2.json", "T0.json -> T1.json -> T2.json -> T0.json"},
      {"17 templates deep", chain(18), "T16.json", "nested more than 16 deep"},
      {"children 20000 deep", deepChildren(20000), "T0.json", "nested more than 64 deep"},
  };
  const cwtest::TempDir dir("hostile_prefab");
  const fs::path base = dir / "assets";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UseTemplates(base, c.files);
    eng::PrefabReport report;
    auto root = eng::PrefabLoader::FromAsset("T0", report);
    // Only the refused part is left out; the rest of the tree still loads, unlike the size bombs
    // in the next test, which yield null.
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(report.issues().size(), 1u);
    EXPECT_EQ(report.issues()[0].file, c.file);
    EXPECT_FALSE(report.issues()[0].nodePath.empty());
    EXPECT_NE(report.issues()[0].message.find(c.message), std::string::npos) << report.issues()[0].message;
  }
  // The limits themselves still load: 16 templates deep and 64 levels of children.
  for (const auto& files : {chain(17), deepChildren(eng::PrefabLoader::kMaxNodeDepth)}) {
    // chain(17) ends at T16, just inside the include limit.
    UseTemplates(base, files);
    eng::PrefabReport report;
    EXPECT_NE(eng::PrefabLoader::FromAsset("T0", report), nullptr);
    // The text after << is evaluated only when the check fails, so issues()[0] is not touched for
    // a clean report.
    EXPECT_TRUE(report.clean()) << report.issues()[0].message;
  }
}

TEST(PrefabHostileTest, SizeBombsAreRefusedWholeBeforeTheyAreBuilt) {
  namespace fs = std::filesystem;
  // Makes n + 1 nodes counting the root, which is why the case for the exact budget asks for
  // kMaxNodes - 1 children.
  auto children = [](int n) {
    std::string text = R"({"name":"R","children":[)";
    for (int i = 0; i < n; ++i) text += (i ? "," : "") + std::string(R"({"name":"C"})");
    return std::map<std::string, std::string>{{"T0", text + "]}"}};
  };
  // Uses multiply by `copies` at each step: fanOut(3, 10) includes T1 10 times and T2 100 times,
  // while fanOut(16, 10) would include T15 10^15 times. Sixteen files are only 15 includes deep,
  // within the nesting limit, so it is the size that gets refused.
  auto fanOut = [](int files, int copies) {  // each template includes the next `copies` times
    std::map<std::string, std::string> out;
    for (int i = 0; i < files; ++i) {
      std::string text = R"({"name":"R","children":[)";
      // The last file includes nothing and ends up with an empty child list, which ends the chain.
      for (int k = 0; k < copies && i + 1 < files; ++k) text += (k ? "," : "") + std::string(R"({"name":"N","prefab":"T)") + std::to_string(i + 1) + "\"}";
      out["T" + std::to_string(i)] = text + "]}";
    }
    return out;
  };
  struct Case {
    const char* what;
    std::map<std::string, std::string> files;
    bool loads;
  };
  const Case cases[] = {
      {"100000 trivial children", children(100000), false},
      {"16 files each including the next 10 times", fanOut(16, 10), false},
      {"3 files each including the next 10 times", fanOut(3, 10), true},
      {"the node budget itself", children(eng::PrefabLoader::kMaxNodes - 1), true},
  };
  const cwtest::TempDir dir("prefab_bombs");
  const fs::path base = dir / "assets";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UseTemplates(base, c.files);
    eng::PrefabReport report;
    auto root = eng::PrefabLoader::FromAsset("T0", report);
    EXPECT_EQ(root != nullptr, c.loads);
    // One refusal, not one line per node or include left out.
    EXPECT_EQ(report.count(), c.loads ? 0u : 1u);
  }
  // A file past the asset size budget is not even read.
  fs::remove_all(base);
  fs::create_directories(base);
  std::ofstream(base / "T0.json") << R"({"name":"R"})";
  // Growing the file this way pads it with zero bytes to one byte over the limit, without the test
  // having to write that much text.
  fs::resize_file(base / "T0.json", eng::AssetRoot::kMaxFileBytes + 1);
  eng::AssetRoot::SetRoot(base);
  eng::log::LogCapture log;
  // No report is passed here, so the refusal is looked for in the log, as exactly one error.
  EXPECT_EQ(eng::PrefabLoader::FromAsset("T0"), nullptr);
  EXPECT_EQ(log.Messages(eng::log::Level::Error).size(), 1u);
}

}  // namespace

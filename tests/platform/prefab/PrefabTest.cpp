#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/assets/AssetRoot.hpp"
#include "platform/camera/Camera.hpp"
#include "platform/log/Log.hpp"
#include "platform/prefab/Prefab.hpp"

namespace {

class PrefabTest : public ::testing::Test {
 protected:
  void SetUp() override {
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
  EXPECT_EQ(root->Find("Arm")->localScale(), glm::vec3(2.0f));
  EXPECT_FALSE(root->Find("Arm/Hand")->activeSelf());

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
  auto node = eng::PrefabLoader::FromText(R"({"name":"N","position":"up","active":1})", "inline.json", report);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->localPosition(), glm::vec3(0.0f));
  EXPECT_TRUE(node->activeSelf());
  EXPECT_EQ(report.issues().size(), 2u);
  eng::PrefabReport bad;
  EXPECT_EQ(eng::PrefabLoader::FromText("{not json", "bad.json", bad), nullptr);
  EXPECT_EQ(eng::PrefabLoader::FromText("[1,2]", "array.json", bad), nullptr);
  EXPECT_EQ(bad.issues().size(), 2u);
}

TEST(AssetRootTest, NamesThatCouldLeaveTheRootAreRefused) {
  struct Case {
    std::string name;
    bool safe;
  };
  const Case cases[] = {
      {"prefab/Fixture", true},       {"refdata/carpart", true},   {"../etc/passwd", false}, {"prefab/../../x", false},
      {"/etc/passwd", false},         {"prefab\\Fixture", false},  {std::string("a\0b", 3), false},
      {"", false},                    {"prefab//Fixture", false},  {"./prefab/Fixture", false}, {"C:/x", false},
  };
  for (const auto& c : cases) EXPECT_EQ(eng::AssetRoot::IsSafeName(c.name), c.safe) << c.name;
}

TEST(AssetRootTest, SymlinkOutOfTheRootIsNotFollowed) {
  namespace fs = std::filesystem;
  const fs::path base = fs::temp_directory_path() / ("cw-assets-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  fs::remove_all(base);
  fs::create_directories(base / "root");
  std::ofstream(base / "secret.json") << "{}";
  std::ofstream(base / "root" / "inside.json") << "{}";
  fs::create_symlink(base / "secret.json", base / "root" / "leak.json");
  eng::AssetRoot::SetRoot(base / "root");
  EXPECT_TRUE(eng::AssetRoot::Resolve("inside", {".json"}).has_value());
  EXPECT_FALSE(eng::AssetRoot::Resolve("leak", {".json"}).has_value());
  fs::remove_all(base);
}

}  // namespace

#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "core/LocalAssetMgr.hpp"
#include "core/ObjectPool.hpp"
#include "game/World.hpp"
#include "platform/assets/AssetRoot.hpp"
#include "platform/log/Log.hpp"
#include "platform/scene/Scene.hpp"

namespace cw {
namespace {

class ObjectPoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWorld();
    eng::AssetRoot::SetRoot(CW_TEST_DATA_DIR);
    ObjectPool::Instance().Init();
  }
  static ObjectPool& pool() { return ObjectPool::Instance(); }
  static int loads() { return LocalAssetMgr::Instance().templateLoads(); }
};

void ExpectNear(const glm::vec3& a, const glm::vec3& b) {
  EXPECT_NEAR(glm::distance(a, b), 0.0f, 1e-4f) << a.x << "," << a.y << "," << a.z;
}

TEST_F(ObjectPoolTest, RecycledCopyComesBackWithoutASecondLoad) {
  eng::Node& parent = eng::Scene::Current().CreateNode("Site");
  eng::Node* a = pool().Get("Zadazi", "Zadazi1", &parent, false);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->name(), "Zadazi1(Clone)");
  EXPECT_EQ(a->parent(), &parent);
  ExpectNear(a->localPosition(), {1, 2, 3});  // a new copy keeps the template's placement
  ASSERT_NE(a->Find("Body"), nullptr);
  EXPECT_EQ(loads(), 1);

  pool().Recycle(a, true);
  EXPECT_FALSE(a->activeSelf());
  EXPECT_EQ(a->parent(), pool().PoolTrans());
  EXPECT_EQ(pool().PoolTrans()->name(), "Pool");
  EXPECT_EQ(pool().Get("Zadazi", "Zadazi1", &parent, false), a);
  EXPECT_TRUE(a->activeSelf());
  EXPECT_EQ(a->name(), "Zadazi1(Clone)");
  EXPECT_EQ(loads(), 1);
}

TEST_F(ObjectPoolTest, IdleCopiesAreFirstInFirstOutAndShareOneEntryAcrossFolders) {
  eng::Node* a = pool().Get("Zadazi", "Zadazi1", false);
  eng::Node* b = pool().Get("Zadazi", "Zadazi1", false);
  ASSERT_NE(a, b);
  EXPECT_EQ(a->parent(), pool().PoolTrans());
  // The same template name in another folder: the cached template is used, the folder ignored.
  eng::Node* c = pool().Get("Other", "Zadazi1", false);
  EXPECT_EQ(c->Find("OtherFolderMarker"), nullptr);
  EXPECT_EQ(loads(), 1);
  pool().Recycle(b, false);
  pool().Recycle(a, false);
  pool().Recycle(c, false);
  EXPECT_EQ(pool().IdleCount("Zadazi1(Clone)"), 3u);
  EXPECT_EQ(pool().Get("Other", "Zadazi1", false), b);
  EXPECT_EQ(pool().Get("Zadazi1", false), a);
  EXPECT_EQ(pool().Get("Zadazi", "Zadazi1", false), c);
}

TEST_F(ObjectPoolTest, APreloadedTemplateIsReadOnceAndMakesNoCopy) {
  EXPECT_TRUE(pool().Preload("Zadazi", "Zadazi1"));
  EXPECT_EQ(loads(), 1);
  EXPECT_EQ(pool().IdleCount("Zadazi1(Clone)"), 0u);
  ASSERT_NE(pool().Get("Zadazi", "Zadazi1", false), nullptr);
  EXPECT_EQ(loads(), 1);
  eng::log::LogCapture log;
  EXPECT_FALSE(pool().Preload("Zadazi", "Missing"));
  EXPECT_EQ(log.Messages(eng::log::Level::Error).size(), 1u);
}

TEST_F(ObjectPoolTest, PrewarmingFillsTheIdleListOnceAndHandsOutThoseCopies) {
  EXPECT_TRUE(pool().Prewarm("Zadazi", "Zadazi1", 3));
  EXPECT_EQ(pool().IdleCount("Zadazi1(Clone)"), 3u);
  eng::Node* first = pool().Get("Zadazi", "Zadazi1", false);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->activeSelf());
  EXPECT_EQ(pool().IdleCount("Zadazi1(Clone)"), 2u);
  // Counted with what is idle now: one more makes the three again, not three more.
  EXPECT_TRUE(pool().Prewarm("Zadazi", "Zadazi1", 3));
  EXPECT_EQ(pool().IdleCount("Zadazi1(Clone)"), 3u);
  EXPECT_EQ(loads(), 1);
  eng::log::LogCapture log;
  EXPECT_FALSE(pool().Prewarm("Zadazi", "Missing", 2));
  EXPECT_EQ(pool().IdleCount("Missing(Clone)"), 0u);
}

// Prewarming spread over frames does one piece a call, in the order asked: a template's parse,
// then one copy, and ends with as many idle as Prewarm leaves, counting copies handed out meanwhile.
TEST_F(ObjectPoolTest, PrewarmingLaterDoesOnePieceACallUpToTheSameIdleCopies) {
  pool().PrewarmLater("Zadazi", "Zadazi1", 2);
  pool().PrewarmLater("Zadazi", "Missing", 2);
  pool().PrewarmLater("Other", "Zadazi1", 3);  // the same template: no parse of its own
  EXPECT_EQ(loads(), 0);
  EXPECT_TRUE(pool().PrewarmNext());
  EXPECT_EQ(loads(), 1);
  EXPECT_EQ(pool().IdleCount("Zadazi1(Clone)"), 0u);
  EXPECT_TRUE(pool().PrewarmNext());
  EXPECT_EQ(pool().IdleCount("Zadazi1(Clone)"), 1u);
  // Handed out before its turn: the request still ends with two idle.
  ASSERT_NE(pool().Get("Zadazi", "Zadazi1", false), nullptr);
  EXPECT_TRUE(pool().PrewarmNext());
  EXPECT_TRUE(pool().PrewarmNext());
  EXPECT_EQ(pool().IdleCount("Zadazi1(Clone)"), 2u);
  eng::log::LogCapture log;
  EXPECT_TRUE(pool().PrewarmNext());  // "Missing" logged and skipped, then a third copy
  EXPECT_EQ(log.Messages(eng::log::Level::Error).size(), 1u);
  EXPECT_EQ(pool().IdleCount("Zadazi1(Clone)"), 3u);
  EXPECT_FALSE(pool().PrewarmNext());
  EXPECT_EQ(loads(), 1);
}

TEST_F(ObjectPoolTest, TemplatesGrownInBatchesMakeSparesAtDoublingSteps) {
  pool().GrowInBatches("Zadazi1");
  eng::Node* parent = &eng::Scene::Current().CreateNode("Site");
  std::vector<eng::Node*> out{pool().Get("Zadazi", "Zadazi1", parent, false)};
  // Made with the first: one idle spare, hidden, named as a copy.
  ASSERT_EQ(pool().IdleCount("Zadazi1(Clone)"), 1u);
  out.push_back(pool().Get("Zadazi", "Zadazi1", parent, false));
  EXPECT_EQ(pool().IdleCount("Zadazi1(Clone)"), 0u);
  EXPECT_EQ(out[1]->name(), "Zadazi1(Clone)");
  EXPECT_EQ(out[1]->parent(), parent);
  EXPECT_TRUE(out[1]->activeSelf());
  // Two made so far: the next miss makes two spares with its copy; five made, the next five.
  out.push_back(pool().Get("Zadazi", "Zadazi1", parent, false));
  EXPECT_EQ(pool().IdleCount("Zadazi1(Clone)"), 2u);
  for (int i = 0; i < 3; ++i) out.push_back(pool().Get("Zadazi", "Zadazi1", parent, false));
  EXPECT_EQ(pool().IdleCount("Zadazi1(Clone)"), 5u);
  EXPECT_EQ(loads(), 1);
}

// Steady play: copies taken and given back in an uneven rhythm, as flights land. The idle list
// reuses its storage, so this is where a slip in its order would show.
TEST_F(ObjectPoolTest, LongRunsOfTakingAndGivingBackKeepFirstInFirstOut) {
  std::deque<eng::Node*> expected;  // idle copies, oldest first
  std::vector<eng::Node*> out;
  for (int i = 0; i < 4; ++i) out.push_back(pool().Get("Zadazi", "Zadazi1", false));
  for (int round = 0; round < 40; ++round) {
    // Give back one or two, then take one: the idle list keeps growing and shrinking.
    for (int k = 0; k < 1 + round % 2 && !out.empty(); ++k) {
      pool().Recycle(out.front(), false);
      expected.push_back(out.front());
      out.erase(out.begin());
    }
    ASSERT_EQ(pool().IdleCount("Zadazi1(Clone)"), expected.size());
    eng::Node* got = pool().Get("Zadazi1", false);
    ASSERT_EQ(got, expected.front()) << "round " << round;
    expected.pop_front();
    out.push_back(got);
  }
  EXPECT_EQ(loads(), 1);
}

TEST_F(ObjectPoolTest, RecyclingTwiceFilesTheCopyOnce) {
  eng::Node* a = pool().Get("Zadazi", "Zadazi1", false);
  eng::log::LogCapture log;
  pool().Recycle(a, false);
  pool().Recycle(a, true);
  EXPECT_EQ(log.Count("ObjectPool: Zadazi1(Clone) is recycled twice"), 1u);
  EXPECT_EQ(pool().IdleCount("Zadazi1(Clone)"), 1u);
  // Filed twice, the one copy would go to two owners; now the second ask makes a new one.
  eng::Node* first = pool().Get("Zadazi1", false);
  eng::Node* second = pool().Get("Zadazi1", false);
  EXPECT_EQ(first, a);
  EXPECT_NE(second, a);
}

TEST_F(ObjectPoolTest, ReuseKeepsTheWorldPlaceUnlessAskedToReset) {
  eng::Node& from = eng::Scene::Current().CreateNode("From");
  from.SetLocalPosition({10, 0, 0});
  eng::Node& to = eng::Scene::Current().CreateNode("To");
  to.SetLocalPosition({0, 5, 0});

  eng::Node* a = pool().Get("Zadazi", "Zadazi1", &from, false);
  const glm::vec3 world = a->position();
  pool().Recycle(a, false);  // hidden, still under its old parent
  EXPECT_EQ(a->parent(), &from);
  EXPECT_FALSE(a->activeSelf());
  ASSERT_EQ(pool().Get("Zadazi", "Zadazi1", &to, false), a);  // moved under the new parent
  EXPECT_EQ(a->parent(), &to);
  ExpectNear(a->position(), world);

  pool().Recycle(a, true);
  ASSERT_EQ(pool().Get("Zadazi", "Zadazi1", &to, true), a);
  ExpectNear(a->localPosition(), {0, 0, 0});
  ExpectNear(a->localEulerAngles(), {0, 0, 0});
}

TEST_F(ObjectPoolTest, RenamedOrDestroyedCopiesAndMissingTemplates) {
  // A copy renamed after it left the pool is filed under its new name.
  eng::Node* a = pool().Get("Zadazi", "Zadazi1", false);
  a->SetName("Renamed");
  pool().Recycle(a, true);
  EXPECT_EQ(pool().IdleCount("Renamed"), 1u);
  EXPECT_NE(pool().Get("Zadazi", "Zadazi1", false), a);

  // A copy destroyed while idle is never handed out.
  eng::Node* b = pool().Get("Zadazi", "Zadazi1", false);
  pool().Recycle(b, true);
  eng::Scene::Current().Destroy(*b);
  eng::Node* fresh = pool().Get("Zadazi", "Zadazi1", false);
  ASSERT_NE(fresh, nullptr);
  EXPECT_TRUE(fresh->activeInHierarchy());

  // A missing template is reported on the first request only, however often it is asked for
  // (the name's one cache entry remembers it), and never read again.
  eng::log::LogCapture log;
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(pool().Get("Zadazi", "NoSuchThing", false), nullptr);
    EXPECT_EQ(pool().Get("NoSuchThing", false), nullptr);
  }
  EXPECT_EQ(log.Messages(eng::log::Level::Error), (std::vector<std::string>{"Failed Load_UIPrefab from Prefab/Zadazi/NoSuchThing"}));
}

TEST_F(ObjectPoolTest, AWindowTemplateCopiedManyTimesIsReadOnce) {
  // Masks and close buttons are copied each time a window needs one: one file read in all.
  const int before = loads();
  std::vector<std::unique_ptr<eng::Node>> copies;
  for (int i = 0; i < 5; ++i) copies.push_back(LocalAssetMgr::Instance().Load_UI("LoadingWindow"));
  EXPECT_EQ(loads(), before + 1);
  ASSERT_NE(copies[0], nullptr);
  EXPECT_NE(copies[0].get(), copies[1].get());
  EXPECT_EQ(copies[0]->childCount(), copies[4]->childCount());
}

}  // namespace
}  // namespace cw

#include "views/common/ProductFlight.hpp"

#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/ObjectPool.hpp"
#include "core/Singleton.hpp"
#include "platform/tween/Tween.hpp"

namespace cw {
namespace {

// In-flight records are kept and reused, so a flight's completion callback captures one pointer
// and allocates nothing once as many units have flown at once as ever will.
struct Flight {
  eng::Weak<eng::Node> copy;
  std::function<void()> landed;
};

// Records made with the pool: more than the units a busy site has in the air at once (a truck
// unloads three or four at a time, each worker catches one), so a new peak does not allocate.
constexpr std::size_t kFlightsKept = 48;

struct FlightPool : Singleton<FlightPool> {
  std::vector<std::unique_ptr<Flight>> all;
  std::vector<Flight*> idle;
  /// Products whose template failed to load: the loader reported each once, nobody asks again.
  std::set<std::string, std::less<>> missing;
  FlightPool() {
    all.reserve(kFlightsKept);
    idle.reserve(kFlightsKept);
    for (std::size_t i = 0; i < kFlightsKept; ++i) idle.push_back(all.emplace_back(std::make_unique<Flight>()).get());
  }
  Flight* Take() {
    if (idle.empty()) {
      all.push_back(std::make_unique<Flight>());
      idle.reserve(all.size());
      return all.back().get();
    }
    Flight* f = idle.back();
    idle.pop_back();
    return f;
  }
  void Give(Flight* f) {
    f->copy.Reset();
    idle.push_back(f);
  }
};

}  // namespace

bool FlyProduct(const FlightSpec& spec, std::initializer_list<glm::vec3> points, std::function<void()>&& onLanded) {
  FlightPool& pool = FlightPool::Instance();
  if (pool.missing.contains(spec.product)) return false;
  // Units fly in bursts (a truck's load): their copies are made in batches.
  ObjectPool::Instance().GrowInBatches(spec.product);
  eng::Node* copy = ObjectPool::Instance().Get(kProductGroup, spec.product, false);
  if (!copy) {
    pool.missing.emplace(spec.product);
    return false;
  }
  copy->SetPosition(spec.start);
  copy->SetLocalScale(spec.scale);
  copy->SetLocalEulerAngles(spec.rotation);
  std::array<glm::vec3, 4> path{};
  std::size_t n = 0;
  path[n++] = spec.start;
  for (const glm::vec3& p : points)
    if (n < path.size()) path[n++] = p;
  Flight* flight = pool.Take();
  flight->copy = copy;
  flight->landed = std::move(onLanded);
  // The path's first point is the copy's own position (the tween adds it).
  eng::Tweens::Path(*copy, std::span<const glm::vec3>(path.data() + 1, n - 1), spec.duration)
      .SetEase(eng::Ease::Linear)
      .OnComplete([flight] {
        std::function<void()> landed = std::move(flight->landed);
        if (eng::Node* c = flight->copy.Get()) ObjectPool::Instance().Recycle(c, true);
        FlightPool::Instance().Give(flight);
        if (landed) landed();
      });
  return true;
}

}  // namespace cw

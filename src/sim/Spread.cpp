/*
 * Gathers each milestone's times from the runs into one list per name, then sorts each list and
 * reads its percentiles. A run without a number for a milestone adds nothing to it, so "runs" can
 * be lower than the number of summaries.
 */
#include "sim/Spread.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace cw {

double Percentile(const std::vector<double>& sorted, double q) {
  if (sorted.empty()) return 0.0;
  const double pos = q * static_cast<double>(sorted.size() - 1);
  const auto lo = static_cast<std::size_t>(std::floor(pos));
  // At q = 1 lo is already the last index, so hi is clamped to it. For {10, 20, 40} and q = 0.9,
  // pos is 1.8 and the result is 36.
  const std::size_t hi = std::min(lo + 1, sorted.size() - 1);
  return sorted[lo] + (sorted[hi] - sorted[lo]) * (pos - static_cast<double>(lo));
}

nlohmann::ordered_json SpreadOf(const std::vector<nlohmann::ordered_json>& summaries) {
  std::vector<std::pair<std::string, std::vector<double>>> values;
  // A linear search over a vector keeps names in first-seen order.
  auto add = [&](const std::string& name, double v) {
    for (auto& [n, list] : values)
      if (n == name) {
        list.push_back(v);
        return;
      }
    values.emplace_back(name, std::vector<double>{v});
  };
  for (const auto& s : summaries) {
    if (s.contains("milestones"))
      for (const auto& [name, t] : s["milestones"].items())
        if (t.is_number()) add(name, t.get<double>());
    if (s.contains("first_hour") && s["first_hour"].contains("longest_gap"))
      add("first_hour_longest_gap", s["first_hour"]["longest_gap"].get<double>());
  }
  auto round2 = [](double v) { return std::round(v * 100.0) / 100.0; };
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  for (auto& [name, list] : values) {
    std::sort(list.begin(), list.end());
    out[name] = {{"runs", list.size()},
                 {"median", round2(Percentile(list, 0.5))},
                 {"p10", round2(Percentile(list, 0.1))},
                 {"p90", round2(Percentile(list, 0.9))}};
  }
  return out;
}

}  // namespace cw

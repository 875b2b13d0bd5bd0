#pragma once
// The spread of a milestone over several runs: how many runs reached it, and the median and the
// 10th and 90th percentiles of when (linear interpolation between the sorted values).
#include <vector>

#include <nlohmann/json.hpp>

namespace cw {

/// Percentile `q` (0..1) of `sorted` values; 0 for none.
double Percentile(const std::vector<double>& sorted, double q);

/// From the runs' summaries: { milestone: {"runs": n, "median": .., "p10": .., "p90": ..} } for
/// every milestone any run reached, in the order first seen, and the same for the longest gap.
nlohmann::ordered_json SpreadOf(const std::vector<nlohmann::ordered_json>& summaries);

}  // namespace cw

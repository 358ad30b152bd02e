// One figure of a benchmark: our samples against the baseline's, taken in interleaved pairs, as
// one row of scripts/bench.sh's table. Lower is better for every figure.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace lumor::bench {

struct Spread {
  double median = 0;
  double low = 0;   // 10th percentile
  double high = 0;  // 90th percentile
};

inline Spread spread(std::vector<double> samples) {
  if (samples.empty()) return {};
  std::sort(samples.begin(), samples.end());
  auto at = [&](double fraction) {
    return samples[std::min(samples.size() - 1, static_cast<std::size_t>(samples.size() * fraction))];
  };
  return {at(0.5), at(0.1), at(0.9)};
}

inline std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, value >= 100 ? "%.0f" : value >= 10 ? "%.1f" : "%.3g", value);
  return text;
}

inline std::string with_spread(const Spread& s, const char* unit) {
  return number(s.median) + " " + unit + " (" + number(s.low) + "–" + number(s.high) + ")";
}

inline void print_row(const std::string& figure, const std::string& ours, const std::string& baseline,
                      const std::string& ratio, const std::string& target, const std::string& met) {
  std::printf("BENCH\t%s\t%s\t%s\t%s\t%s\t%s\n", figure.c_str(), ours.c_str(), baseline.c_str(), ratio.c_str(),
              target.c_str(), met.c_str());
  std::fflush(stdout);
}

// The ratio is the median of the pairs' own ratios, so drift of the machine between pairs cancels.
// A target of zero or less: the figure has none, and is shown for what it is.
inline void report_figure(const std::string& figure, const char* unit, const std::vector<double>& ours,
                          const std::vector<double>& baseline, double target) {
  std::vector<double> ratios;
  for (std::size_t i = 0; i < ours.size() && i < baseline.size(); ++i) ratios.push_back(ours[i] / baseline[i]);
  const auto r = spread(ratios);
  char ratio[64], bound[32];
  std::snprintf(ratio, sizeof ratio, "%.2f× (%.2f–%.2f)", r.median, r.low, r.high);
  std::snprintf(bound, sizeof bound, "≤ %.2f×", target);
  const bool has_target = target > 0;
  print_row(figure, with_spread(spread(ours), unit), with_spread(spread(baseline), unit), ratio,
            has_target ? bound : "—", has_target ? (r.median <= target ? "met" : "NOT met") : "—");
}

// A figure with a bound of its own instead of a baseline.
inline void report_bound(const std::string& figure, const char* unit, const std::vector<double>& ours, double bound) {
  const auto a = spread(ours);
  print_row(figure, with_spread(a, unit), "—", "—", "≤ " + number(bound) + " " + unit,
            a.median <= bound ? "met" : "NOT met");
}

}  // namespace lumor::bench

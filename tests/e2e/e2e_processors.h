// What the tests that run a sort on one processor and on several share:
// the processor sets to run on, the messages that do not change from run
// to run, and the figures read from a run's statistics.
#pragma once

#include <sched.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "support/test_lines.h"

namespace e2e {

// The processors this process may run on, in number order (processor 0
// where the mask cannot be read).
inline std::vector<int> affinity_processors() {
  cpu_set_t mask;
  CPU_ZERO(&mask);
  std::vector<int> cpus;
  if (sched_getaffinity(0, sizeof mask, &mask) == 0) {
    for (int c = 0; c < CPU_SETSIZE; c++) {
      if (CPU_ISSET(c, &mask)) cpus.push_back(c);
    }
  }
  if (cpus.empty()) cpus.push_back(0);
  return cpus;
}

// The taskset list of the first n processors of this process, "" where it
// has fewer.
inline std::string first_processors(size_t n) {
  const std::vector<int> cpus = affinity_processors();
  if (n > cpus.size()) return "";
  std::string list;
  for (size_t i = 0; i < n; i++) list += (i ? "," : "") + std::to_string(cpus[i]);
  return list;
}

// Taskset lists of the first one, two, four and all processors of this
// process (fewer where the process has fewer).
inline std::vector<std::string> processor_sets() {
  std::vector<std::string> sets;
  for (size_t n : {size_t{1}, size_t{2}, size_t{4}, affinity_processors().size()}) {
    const std::string list = first_processors(n);
    if (!list.empty() && std::find(sets.begin(), sets.end(), list) == sets.end()) sets.push_back(list);
  }
  return sets;
}

// A run's printed lines without those that change from run to run (times,
// the memory available and the working storage sized from it).
inline std::string steady_messages(const std::string& printed) {
  const std::regex changing("TIME|available size|Working storage size");
  std::string kept;
  for (const std::string& l : testlines::lines_of(printed)) {
    if (!std::regex_search(l, changing)) kept += l;
  }
  return kept;
}

// A figure of a run's statistics ("Number of created strings", say), or
// -1 where the messages do not hold it.
inline int statistic_of(const std::string& messages, const std::string& name) {
  std::smatch m;
  const std::regex figure(name + " is ([0-9]+)\\.");
  return std::regex_search(messages, m, figure) ? std::stoi(m[1].str()) : -1;
}

}  // namespace e2e

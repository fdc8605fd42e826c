// The request's helpers, in whole requests through the engine's own code
// and the build's native plug-in: the input read-ahead, the output
// write-behind, the work-file transfers with their expansion, and the
// fault-in of a large sort area and of the merge's buffers. This program
// is the one the ThreadSanitizer stage of test.sh builds and runs (label
// "tsan"); the normal build runs it with the others.
//
// What a helper may never change: with helpers (eight processors) and
// without (one processor, the test seam's thread budget) a request gives the same
// output bytes and prints the same messages at the highest message level,
// statistics included but those of the engine's own work, which a sort
// divided among the helpers reports as it did it (its runs, merge buffers,
// work-file reads, writes and sizes), every comparison made more than once
// (helpers meet differently each time); a read or write that fails on a helper, with any
// error, is reported as it is without one, and never as a full disk; a
// cancel at any window message ends the request at once and quietly; under
// a file-size limit a request with helpers ends as one without; with one
// processor no helper of the request's own starts.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cstring>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/context/sort_context.h"
#include "engine/core/helpers/executor.h"
#include "engine/core/storage/area_prefault.h"
#include "engine/core/storage/storage_prep.h"
#include "fault_support.h"
#include "platform/memory.h"
#include "platform/msgpump.h"
#include "platform/test_seam.h"
#include "platform/threads.h"

namespace {

using namespace fault_test;

// Processors the engine sees for the guard's life.
class Cores {
 public:
  explicit Cores(uint32_t n) { test_seam_set(TEST_KNOB_THREAD_BUDGET, n); }
  ~Cores() { test_seam_set(TEST_KNOB_THREAD_BUDGET, 0); }
};

// Threads of this process now.
int thread_count() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/task")) {
    while (dirent* e = readdir(d)) n += e->d_name[0] != '.' ? 1 : 0;
    closedir(d);
  }
  return n;
}

// The window-message hook: counts its calls and the most threads seen at
// one, sets the cancel flag at call cancel_at (0: never).
struct Pump {
  DRVOREC* rec = nullptr;
  int calls = 0;
  int cancel_at = 0;
  int most_threads = 0;
};

int pump_hook(void* user) {
  auto* p = static_cast<Pump*>(user);
  auto* ctx = static_cast<SortContext*>(p->rec->request_handle);
  p->calls += 1;
  p->most_threads = std::max(p->most_threads, thread_count());
  if (ctx != nullptr) {
    if (ctx->gui_temp_directory == nullptr) ctx->gui_temp_directory = "\x03";  // no folder asked for
    if (p->calls == p->cancel_at) ctx->cancel_requested = 1;
  }
  return 1;
}

class PumpGuard {
 public:
  explicit PumpGuard(Pump* p) { msgpump_set(pump_hook, p); }
  ~PumpGuard() { msgpump_set(nullptr, nullptr); }
};

// A kind of request over the file "in" (and "in2") into "out".
struct Kind {
  const char* name;
  bool fixed;          // fixed 100-byte records keyed on their first 8 bytes; else text lines, whole line
  uint32_t memory_kb;  // 0: the default (the sort stays in memory); small: work files and a merge
  bool two_inputs;
  int lines;           // records of the input
  bool descending;     // the input in descending order (else scrambled)
  bool in_memory;      // the memory given holds every record: no work files
};

const Kind kKinds[] = {
    {"text through work files", false, 128, false, 6000, false, false},
    {"text in memory", false, 0, false, 6000, false, true},
    {"fixed records through work files", true, 128, false, 6000, false, false},
    {"text of two files through work files", false, 160, true, 6000, false, false},
    // Merge buffers of more than a page-making step (helpers fault them in
    // together), and hundreds of blocks read and written side by side. With
    // more than one processor the area is divided into parts that make
    // their runs side by side, merged part after part in groups.
    {"text through work files, large merge", false, 3072, false, 90000, false, false},
    // Descending input: every record after the first full area goes to the
    // lowest part, whose many runs the merge through the run index takes.
    {"descending text through work files in parts, merged by the index", false, 3072, false, 40000, true, false},
    // Enough records in memory for the in-memory sort to be divided (fixed
    // records of a known count, with the memory to hold them all).
    {"fixed records in memory, sorted in groups", true, 65536, false, 100000, false, true},
};

// The kinds whose sort is divided among the helpers.
const Kind* const kDividedKinds[] = {&kKinds[4], &kKinds[5], &kKinds[6]};

// Fixed 100-byte records (the last byte a line feed) with scrambled keys.
std::string fixed_records(int n, unsigned seed) {
  std::string out;
  for (const std::string& line : lines_of(scrambled_lines(n, seed))) {
    std::string record = line.substr(0, line.size() - 1);
    record.resize(99, '.');
    out += record + "\n";
  }
  return out;
}

std::string descending_lines(int n, unsigned seed) {
  std::vector<std::string> lines = lines_of(scrambled_lines(n, seed));
  std::sort(lines.rbegin(), lines.rend());
  std::string out;
  for (const std::string& l : lines) out += l;
  return out;
}

void write_inputs(const Environment& env, const Kind& kind) {
  const std::string text = kind.fixed ? fixed_records(kind.lines, 3)
                           : kind.descending ? descending_lines(kind.lines, 3)
                                             : scrambled_lines(kind.lines, 3);
  if (!kind.two_inputs) {
    testenv::write_file(env.file("in"), text);
    return;
  }
  const size_t half = text.find('\n', text.size() / 2) + 1;
  testenv::write_file(env.file("in"), text.substr(0, half));
  testenv::write_file(env.file("in2"), text.substr(half));
}

void set_up(Request& r, const Environment& env, const Kind& kind) {
  text_sort(r, env, {"out"}, kind.memory_kb);
  if (kind.two_inputs) r.inputs({env.file("in"), env.file("in2")});
  if (kind.fixed) {
    r.prim.recform = 'f';
    r.prim.fieldmode = 0;
    r.prim.linedlmt = 0;
    r.keys({record_blocks::key_entry(0, 8, FT_ASC)});
  }
}

// What a request left: its answers, its output and its messages, the
// latter without what differs from run to run (clock readings, memory
// figures, the private folder, work-file names).
struct Outcome {
  int32_t init = 0;
  int32_t term = 0;
  uint32_t result_code = 0;
  std::string output;
  std::string printed;
  int pumps = 0;
  int most_threads = 0;
};

std::string steady(const std::string& printed, const Environment& env) {
  std::string out;
  const std::string folder = env.file("");
  const std::regex work_file("/[A-Za-z0-9]{8}\\.tmp");
  for (std::string line : lines_of(printed)) {
    if (line.find("TIME") != std::string::npos || line.find("available") != std::string::npos) continue;
    for (size_t at = line.find(folder); at != std::string::npos; at = line.find(folder)) line.replace(at, folder.size(), "<dir>/");
    out += std::regex_replace(line, work_file, "/<work>.tmp");
  }
  return out;
}

Outcome run(const Kind& kind, uint32_t cores, const std::string& faults = "", int cancel_at = 0) {
  Cores processors(cores);
  Environment env;
  env.set("DRAVO_MSGLEVEL", "5");
  write_inputs(env, kind);
  Outcome o;
  {
    Faults injected(faults);
    Request r;
    set_up(r, env, kind);
    Pump pump;
    pump.rec = &r.rec;
    pump.cancel_at = cancel_at;
    {
      PumpGuard guard(&pump);
      o.init = r.init();
    }
    o.result_code = r.rec.result_code;
    o.term = r.term();
    o.printed = steady(r.printed(), env);
    o.pumps = pump.calls;
    o.most_threads = pump.most_threads;
  }
  o.output = testenv::read_file(env.file("out"));
  expect_no_work_files(env);
  return o;
}

// Helpers meet differently from run to run: each comparison is made this
// many times.
constexpr int kRepeats = 3;

// The messages without the statistics of the engine's own work.
std::string without_own_work(const std::string& printed) {
  const std::regex own_work(
      "Number of created strings|Number of buffer is|Number of (writing into|reading from) temporary file|"
      "Size of temporary file");
  std::string out;
  for (const std::string& line : lines_of(printed)) {
    if (!std::regex_search(line, own_work)) out += line;
  }
  return out;
}

void expect_same(const Outcome& helped, const Outcome& alone) {
  EXPECT_EQ(helped.init, alone.init) << helped.printed;
  EXPECT_EQ(helped.result_code, alone.result_code);
  EXPECT_EQ(helped.term, alone.term);
  EXPECT_EQ(helped.output, alone.output);
  EXPECT_EQ(without_own_work(helped.printed), without_own_work(alone.printed));
}

TEST(Helpers, GiveTheSameBytesAndMessagesAsNone) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    const Outcome alone = run(kind, 1);
    ASSERT_EQ(alone.init, 0) << alone.printed;
    EXPECT_NE(alone.printed.find("Number of output records is " + std::to_string(kind.lines) + "."),
              std::string::npos)
        << alone.printed;
    for (int i = 0; i < kRepeats; ++i) expect_same(run(kind, 8), alone);
  }
}

TEST(Helpers, ReportAFailedReadOrWriteAsTheRequestsThreadWould) {
  struct Rule {
    const char* text;
    bool needs_work_files;  // fails only a request that makes work files
  };
  const Rule rules[] = {
      {"read:/in:100000:EIO", false},       // a read the read-ahead makes
      {"write:/out:80000:EIO", false},      // a write the write-behind makes
      {"write:/out:170000:ENOSPC", false},
      {"write:/work/:150000:ENOSPC", true},  // a work-file write: the merge has nowhere else to go
      // A work-file read of the merge, behind an output write. The failing
      // read is named by a byte of the file, so that the same read fails
      // however transfers and writes meet.
      {"readat:/work/:150000:EIO", true},
      {"readat:/work/:300000:EIO", true},
  };
  for (const Kind& kind : kKinds) {
    for (const Rule& rule : rules) {
      SCOPED_TRACE(std::string(kind.name) + ", " + rule.text);
      const Outcome alone = run(kind, 1, rule.text);
      if (!kind.in_memory || !rule.needs_work_files) {
        EXPECT_EQ(alone.init, -1) << alone.printed;
      }
      // (the large kinds once: under ThreadSanitizer each takes seconds)
      const int repeats = kind.lines > 50000 ? 1 : kRepeats;
      for (int i = 0; i < repeats; ++i) expect_same(run(kind, 8, rule.text), alone);
    }
  }
}

// Every transfer of a work file failing with an error that is no full disk:
// the read or write message, never "Not enough temporary file space.", with
// helpers as without.
TEST(Helpers, ATransferErrorIsReportedAsAReadOrWriteError) {
  const Kind& kind = kKinds[0];
  struct Rule {
    const char* text;
    const char* message;  // the message expected
  };
  const Rule rules[] = {
      {"write:/work/:0:EIO", "writing."}, {"write:/work/:0:EINVAL", "writing."}, {"write:/work/:0:EAGAIN", "writing."},
      {"read:/work/:0:EIO", "reading."},  {"read:/work/:0:EINVAL", "reading."},  {"read:/work/:0:EAGAIN", "reading."},
  };
  for (const Rule& rule : rules) {
    SCOPED_TRACE(rule.text);
    const Outcome alone = run(kind, 1, rule.text);
    EXPECT_EQ(alone.init, -1);
    EXPECT_NE(alone.printed.find("Error occurred during the file (<dir>/work/<work>.tmp) " + std::string(rule.message)),
              std::string::npos)
        << alone.printed;
    EXPECT_EQ(alone.printed.find("Not enough temporary file space."), std::string::npos) << alone.printed;
    for (int i = 0; i < kRepeats; ++i) expect_same(run(kind, 8, rule.text), alone);
  }
}

// A request under a file-size limit a little above the largest file it
// writes, in a child process (the limit is the process's): it ends as the
// run without helpers ends, never by SIGXFSZ.
TEST(Helpers, AFileSizeLimitEndsTheRequestAsWithoutHelpers) {
  const Kind& kind = kKinds[4];
  const Outcome alone = run(kind, 1);
  ASSERT_EQ(alone.init, 0) << alone.printed;
  // The largest file: the output or a work file (its size is a statistic).
  uint64_t largest = alone.output.size();
  const std::regex work_size("Size of temporary file for .* is ([0-9]+) bytes");
  for (std::sregex_iterator m(alone.printed.begin(), alone.printed.end(), work_size), end; m != end; ++m) {
    largest = std::max<uint64_t>(largest, std::stoull((*m)[1].str()));
  }
  ASSERT_GT(largest, alone.output.size()) << "no work file: the limit would not be near one";
  const rlim_t limit = largest + (256u << 10);
  for (uint32_t cores : {1u, 8u}) {
    SCOPED_TRACE(std::to_string(cores) + " processors");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::signal(SIGXFSZ, SIG_DFL);
      const rlimit fsize{limit, limit};
      if (setrlimit(RLIMIT_FSIZE, &fsize) != 0) _exit(3);
      const Outcome limited = run(kind, cores);
      _exit(limited.init == 0 && limited.output == alone.output ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_FALSE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "killed by the file-size limit";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
}

// Cancels a request of `kind` with helpers at about `steps` window messages
// spread over a whole run's, and at its last: each cancel ends the request
// there, at once and quietly. `may_end_first`: a run may pump fewer window
// messages than the whole one did (the waits for helpers pump as long as
// they last), and then ends before its cancel comes.
void expect_cancels_end_quietly(const Kind& kind, int steps, bool may_end_first) {
  const Outcome whole = run(kind, 8);
  ASSERT_EQ(whole.init, 0) << whole.printed;
  ASSERT_GT(whole.pumps, 10);
  std::set<int> points;
  for (int k = 1; k <= whole.pumps; k += std::max(1, whole.pumps / steps)) points.insert(k);
  points.insert(whole.pumps);
  for (int k : points) {
    SCOPED_TRACE("cancel at window message " + std::to_string(k) + " of " + std::to_string(whole.pumps));
    const Outcome cut = run(kind, 8, "", k);
    if (may_end_first && cut.pumps < k) {
      EXPECT_EQ(cut.init, 0) << cut.printed;
      continue;
    }
    EXPECT_EQ(cut.init, 1) << cut.printed;
    EXPECT_EQ(cut.pumps, k) << "the request went on after the cancel";
    EXPECT_EQ(cut.result_code, 0u);
    EXPECT_EQ(cut.term, 1);
  }
}

TEST(Helpers, ACancelAtAnyWindowMessageEndsTheRequestQuietly) { expect_cancels_end_quietly(kKinds[0], 12, false); }

// The runs a request made (its "Number of created strings").
int runs_of(const Outcome& o) {
  std::smatch m;
  const std::regex runs("Number of created strings is ([0-9]+)\\.");
  return std::regex_search(o.printed, m, runs) ? std::stoi(m[1].str()) : -1;
}

// The divided kinds are divided indeed: their runs are made by parts (more
// of them than on one processor), or their in-memory sort is large enough
// to be sorted in groups.
TEST(Helpers, TheDividedKindsAreDivided) {
  EXPECT_GT(runs_of(run(kKinds[4], 8)), runs_of(run(kKinds[4], 1)));
  EXPECT_GT(runs_of(run(kKinds[5], 8)), runs_of(run(kKinds[5], 1)));
  const Outcome in_memory = run(kKinds[6], 8);
  EXPECT_NE(in_memory.printed.find("In-core sort is selected."), std::string::npos) << in_memory.printed;
  EXPECT_GE(kKinds[6].lines, 1 << 16) << "fewer records than a divided in-memory sort takes";
}

// What a request's sizing left of its work block, and the blocks its runs
// were made and merged in.
struct BlockSizes {
  int32_t init = -1;
  uint32_t work_block_size = 0;
  uint32_t records_per_work_block = 0;
  uint32_t index_entries_per_block = 0;
  RunGeometry runs{};
  uint32_t sort_record_length = 0;
  uint32_t index_entry_size = 0;
  std::string output;
};

BlockSizes block_sizes_after(const Kind& kind, uint32_t cores) {
  Cores processors(cores);
  Environment env;
  write_inputs(env, kind);
  BlockSizes s;
  {
    Request r;
    set_up(r, env, kind);
    s.init = r.init();
    const SortContext* ctx = r.context();
    if (ctx != nullptr) {
      s.work_block_size = ctx->work_block_size;
      s.records_per_work_block = ctx->records_per_work_block;
      s.index_entries_per_block = ctx->index_entries_per_block;
      s.runs = ctx->run_geometry;
      s.sort_record_length = ctx->sort_record_length;
      s.index_entry_size = ctx->index_entry_size;
    }
    EXPECT_EQ(r.term(), 0) << r.printed();
  }
  s.output = testenv::read_file(env.file("out"));
  return s;
}

// A run generation divided into parts makes smaller blocks than the work
// block the set-up sized; the index and the merge get them as the run
// geometry, and the sizing's own fields stay what the set-up of one
// processor leaves them (nothing after the set-up rewrites them).
TEST(Helpers, ADividedRunLeavesTheSetUpsWorkBlockAsSized) {
  for (const Kind* kind : {&kKinds[4], &kKinds[5]}) {
    SCOPED_TRACE(kind->name);
    const BlockSizes alone = block_sizes_after(*kind, 1);
    const BlockSizes divided = block_sizes_after(*kind, 8);
    ASSERT_EQ(alone.init, 0);
    ASSERT_EQ(divided.init, 0);
    ASSERT_GT(alone.work_block_size, 0u);
    // One processor: the runs' blocks are the work block.
    EXPECT_EQ(alone.runs.block_bytes, alone.work_block_size);
    EXPECT_EQ(alone.runs.records_per_block, alone.records_per_work_block);
    EXPECT_EQ(alone.runs.index_entries_per_block, alone.index_entries_per_block);
    // Divided: the set-up's fields as one processor's set-up sized them.
    EXPECT_EQ(divided.work_block_size, alone.work_block_size);
    EXPECT_EQ(divided.records_per_work_block, alone.records_per_work_block);
    EXPECT_EQ(divided.index_entries_per_block, alone.index_entries_per_block);
    EXPECT_EQ(divided.records_per_work_block, divided.work_block_size / divided.sort_record_length);
    EXPECT_EQ(divided.index_entries_per_block, divided.work_block_size / divided.index_entry_size);
    // ... and the runs' blocks the parts' own, smaller ones, whole records
    // and index entries of their size.
    EXPECT_LT(divided.runs.records_per_block, divided.records_per_work_block);
    EXPECT_GE(divided.runs.records_per_block, 1u);
    EXPECT_EQ(divided.runs.block_bytes, divided.runs.records_per_block * divided.sort_record_length);
    EXPECT_EQ(divided.runs.index_entries_per_block, divided.runs.block_bytes / divided.index_entry_size);
    EXPECT_GE(divided.runs.index_entries_per_block, 2u);
    EXPECT_EQ(divided.output, alone.output);
  }
}

// A cancel at any window message of a sort divided among the helpers (in
// the input while the parts make runs, at their end, in the merge of
// parts or through the run index, in the in-memory sort's groups and its
// output) ends the request at once and quietly, every helper job back and
// no work file left.
TEST(Helpers, ACancelAtAnyWindowMessageEndsADividedSortQuietly) {
  for (const Kind* kind : kDividedKinds) {
    SCOPED_TRACE(kind->name);
    expect_cancels_end_quietly(*kind, 8, true);
  }
}

// The system refuses every thread, as one without the memory or the
// threads for another would: the request's thread does every job itself,
// and the sort is divided as with helpers (the parts are the budget's), so
// it gives the helpers' bytes and messages and makes their runs.
class ThreadsRefused {
 public:
  ThreadsRefused() { test_seam_set(TEST_KNOB_REFUSE_THREADS, 1); }
  ~ThreadsRefused() { test_seam_set(TEST_KNOB_REFUSE_THREADS, 0); }
};

TEST(Helpers, WithEveryThreadRefusedADividedSortGivesWhatHelpersGive) {
  for (const Kind* kind : kDividedKinds) {
    SCOPED_TRACE(kind->name);
    const Outcome helped = run(*kind, 8);
    ASSERT_EQ(helped.init, 0) << helped.printed;
    Outcome refused;
    {
      ThreadsRefused none;
      refused = run(*kind, 8);
    }
    expect_same(refused, helped);
    EXPECT_EQ(runs_of(refused), runs_of(helped));
  }
}

TEST(Helpers, OneProcessorStartsNoHelperOfTheRequestsOwn) {
  const Kind& kind = kKinds[0];
  run(kind, 1);  // whatever the process starts once (a sanitizer's own thread) is there now
  const int before = thread_count();
  EXPECT_EQ(run(kind, 1).most_threads, before);
  // Two processors: one helper (and, under a sanitizer, its own thread,
  // started with the first thread of the process); eight: helpers started
  // as jobs wait for one, never more than seven.
  const int two = run(kind, 2).most_threads;
  EXPECT_GE(two, before + 1);
  const int eight = run(kind, 8).most_threads;
  EXPECT_GE(eight, two);
  EXPECT_LE(eight - two, 7 - 1);
}

// The fault-in of a large sort area: the input phase writes the slots it
// fills while the helpers populate the pages ahead of them.
TEST(Helpers, TheAreaFaultInRunsBesideTheSlotsBeingFilled) {
  for (uint32_t cores : {1u, 8u}) {
    SCOPED_TRACE(std::to_string(cores) + " processors");
    Cores processors(cores);
    SortContext ctx{};
    ctx.sort_record_length = 120;
    const uint64_t stride = sort_slot_stride(&ctx);
    ctx.slot_count = static_cast<uint32_t>((66ull << 20) / stride);  // more than a window of steps
    const uint64_t area_bytes = uint64_t{ctx.slot_count} * stride;
    const uint64_t entry_bytes = uint64_t{ctx.slot_count} * sizeof(SortKeyEntry);
    ctx.sort_area = static_cast<SortSlot*>(mem_chunk_get(area_bytes));
    ctx.slot_keys = static_cast<SortKeyEntry*>(mem_chunk_get(entry_bytes));
    ASSERT_NE(ctx.sort_area, nullptr);
    ASSERT_NE(ctx.slot_keys, nullptr);
    area_prefault_start(&ctx);
    EXPECT_EQ(ctx.area_prefault != nullptr, cores > 1);
    auto* bytes = reinterpret_cast<uint8_t*>(ctx.sort_area);
    constexpr uint64_t kStep = 8ull << 20;
    for (uint64_t done = 0; done < area_bytes; done += kStep) {
      const uint64_t n = std::min(kStep, area_bytes - done);
      std::memset(bytes + done, 0x5A, n);
      ctx.slots_used = static_cast<uint32_t>((done + n) / stride);
      area_prefault_progress(&ctx);
    }
    area_prefault_end(&ctx);
    EXPECT_EQ(ctx.area_prefault, nullptr);
    exec_end(&ctx);
    for (uint64_t i = 0; i < area_bytes; i += 65521) ASSERT_EQ(bytes[i], 0x5A) << i;
    mem_chunk_put(ctx.sort_area, area_bytes);
    mem_chunk_put(ctx.slot_keys, entry_bytes);
  }
}

}  // namespace

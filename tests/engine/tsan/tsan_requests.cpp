// Separate requests on separate threads, as a program that links the load
// stub library runs them: four threads at once, each running one request
// after the other of every kind (sort, merge and copy, with files on both
// sides and with the records passed through the put, get and merge slots),
// every request its own records, files and message file. (A copy always
// reads and writes files: the engine refuses record passing for it.) Each request
// loads the engine through libdravonix.so (the build's store names the
// build's dvxsort.so), and the engine its native plug-in; sorts with a
// small memory go through work files and the request's helper threads.
//
// What must hold: every request gives exactly the records it would give
// alone, ends with 0 and leaves its statistics in its own message file;
// under ThreadSanitizer (the "tsan" stage of test.sh) no data race between
// the requests, their helpers, the stub and the engine is reported.
#include <gtest/gtest.h>

#include <dravonix/drvo.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/testenv.h"

namespace tsan_requests {
namespace {

constexpr int kThreads = 4;
constexpr int kRounds = 2;     // each thread runs every kind this often
constexpr int kLines = 4000;   // records of a request's input
constexpr uint32_t kReclen = 16;

// Lines "%08u %05d\n" (15 bytes) with scrambled keys; the seed makes each
// thread's data its own.
std::vector<std::string> make_lines(unsigned seed, int n) {
  std::vector<std::string> lines;
  unsigned v = seed * 2654435761u + 1;
  for (int i = 0; i < n; ++i) {
    v = v * 1103515245u + 12345u;
    char line[32];
    std::snprintf(line, sizeof line, "%08u %05d\n", (v >> 8) % 100000000u, i % 100000);
    lines.push_back(line);
  }
  return lines;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += l;
  return all;
}

std::vector<std::string> sorted(std::vector<std::string> lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

// One classic request: the records a program fills, zero first.
struct Request {
  DRVOFUNC func{};
  DRVOPRIM prim{};
  DRVOREC rec{};
  DRVOFILE file{};
  DRVOOPT opt{};
  std::vector<std::string> input_names;
  std::vector<unsigned char> inputs_block;   // the NameList of the inputs
  std::string output;
  std::string messages;

  Request(char function, const std::string& folder, uint8_t passing) {
    prim.function = static_cast<uint8_t>(function);
    prim.fieldmode = FIELDMODE_FIXED;
    prim.linedlmt = 1;  // LF
    prim.reclen = kReclen;
    prim.recoprat = passing;
    prim.msglevel = 6;  // everything, into the message file
    messages = folder + "/messages";
    file.message_file = messages.c_str();
  }

  void inputs(const std::vector<std::string>& names) {
    input_names = names;
    inputs_block.assign(sizeof(NameList) + names.size() * sizeof(const char*), 0);
    auto* list = reinterpret_cast<NameList*>(inputs_block.data());
    list->count = static_cast<uint32_t>(names.size());
    for (size_t i = 0; i < names.size(); ++i) list->names[i] = input_names[i].c_str();
    file.input_list = list;
  }

  void output_file(const std::string& name) {
    output = name;
    file.output_name = output.c_str();
  }

  int32_t open() { return drvoopen(DRVO_WORD_1160, &func, &prim, &rec, nullptr, &file, &opt); }
  int32_t close() { return drvoclse(DRVO_WORD_1160, &func, &prim, &rec); }
};

// Puts the records, then the end; 1 when the end was taken.
int32_t put_all(Request& r, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    r.rec.record = const_cast<char*>(line.data());
    r.rec.record_length = static_cast<uint32_t>(line.size());
    r.rec.request_status = DRVO_REQUEST_RECORD;
    if (int32_t result = r.func.put(&r.rec); result != 0) return result;
  }
  r.rec.record = nullptr;
  r.rec.record_length = 0;
  r.rec.request_status = DRVO_REQUEST_END;
  return r.func.put(&r.rec);
}

// Gets the records until the end; 1 at the end.
int32_t get_all(Request& r, std::vector<std::string>* got) {
  int32_t result;
  while ((result = r.func.get(&r.rec)) == 0) got->emplace_back(static_cast<const char*>(r.rec.record), r.rec.record_length);
  return result;
}

// Gives the merge the records of each input as it asks and takes what it
// hands out; 1 at the end.
int32_t merge_all(Request& r, const std::vector<std::vector<std::string>>& inputs, std::vector<std::string>* got) {
  std::vector<size_t> next(inputs.size(), 0);
  for (;;) {
    if (r.rec.merge_status == DRVO_MERGE_WANTS_RECORD) {
      const uint16_t k = r.rec.merge_input;
      if (next[k] < inputs[k].size()) {
        const std::string& line = inputs[k][next[k]++];
        r.rec.request_status = DRVO_REQUEST_RECORD;
        r.rec.record = const_cast<char*>(line.data());
        r.rec.record_length = static_cast<uint32_t>(line.size());
      } else {
        r.rec.request_status = DRVO_REQUEST_END;
        r.rec.record = nullptr;
        r.rec.record_length = 0;
      }
    }
    const int32_t result = r.func.merge(&r.rec);
    if (result == -1) return -1;
    if (r.rec.merged_record != nullptr)
      got->emplace_back(static_cast<const char*>(r.rec.merged_record), r.rec.merged_length);
    if (result == 1) return 1;
  }
}

// What one request did: empty when it did all it should, else why not.
using Fault = std::string;

Fault check(const char* kind, int32_t opened, int32_t passed, int32_t closed, const std::string& got,
            const std::string& expected, const std::string& messages) {
  std::string why;
  if (opened != 0) why += " drvoopen answered " + std::to_string(opened);
  if (passed != 1) why += " the record passing answered " + std::to_string(passed);
  if (closed != 0) why += " drvoclse answered " + std::to_string(closed);
  if (got != expected) why += " other records (" + std::to_string(got.size()) + " bytes)";
  if (messages.find("Number of output records is " + std::to_string(kLines) + ".") == std::string::npos)
    why += " no output count in its message file";
  return why.empty() ? Fault() : std::string(kind) + ":" + why + "\n" + messages;
}

// Every kind of request once, in the folder of this thread.
std::vector<Fault> run_every_kind(const std::string& folder, unsigned seed) {
  std::vector<Fault> faults;
  const std::vector<std::string> lines = make_lines(seed, kLines);
  const std::vector<std::string> in_order = sorted(lines);
  const std::string in = folder + "/in", a = folder + "/a", b = folder + "/b", out = folder + "/out";
  testenv::write_file(in, joined(lines));
  std::vector<std::string> half_a(in_order.begin(), in_order.begin() + kLines / 3);
  std::vector<std::string> half_b(in_order.begin() + kLines / 3, in_order.end());
  testenv::write_file(a, joined(half_a));
  testenv::write_file(b, joined(half_b));
  auto messages = [&](Request& r) { return testenv::read_file(r.messages); };
  auto fresh = [&](Request& r) { std::remove(r.messages.c_str()); };

  {  // a sort of a file into a file, through work files
    Request r('s', folder, 0);
    fresh(r);
    r.prim.memsize = 64 * 1024;
    r.inputs({in});
    r.output_file(out);
    const int32_t opened = r.open();
    const int32_t closed = r.close();
    faults.push_back(check("sort of files", opened, 1, closed, testenv::read_file(out), joined(in_order), messages(r)));
  }
  {  // a sort of records put and got
    Request r('s', folder, DRVO_PASS_PUT_RECORDS | DRVO_PASS_GET_RECORDS);
    fresh(r);
    std::vector<std::string> got;
    const int32_t opened = r.open();
    int32_t passed = opened == 0 ? put_all(r, lines) : -1;
    if (passed == 1) passed = get_all(r, &got);
    const int32_t closed = r.close();
    faults.push_back(check("sort of records", opened, passed, closed, joined(got), joined(in_order), messages(r)));
  }
  {  // a merge of two files into a file
    Request r('m', folder, 0);
    fresh(r);
    r.inputs({a, b});
    r.prim.input_string = 2;
    r.output_file(out);
    const int32_t opened = r.open();
    const int32_t closed = r.close();
    faults.push_back(check("merge of files", opened, 1, closed, testenv::read_file(out), joined(in_order), messages(r)));
  }
  {  // a merge of records given and taken through the merge slot
    Request r('m', folder, DRVO_PASS_PUT_RECORDS | DRVO_PASS_GET_RECORDS);
    fresh(r);
    r.prim.input_string = 2;
    std::vector<std::string> got;
    const int32_t opened = r.open();
    const int32_t passed = opened == 0 ? merge_all(r, {half_a, half_b}, &got) : -1;
    const int32_t closed = r.close();
    faults.push_back(check("merge of records", opened, passed, closed, joined(got), joined(in_order), messages(r)));
  }
  {  // a copy of a file into a file
    Request r('c', folder, 0);
    fresh(r);
    r.inputs({in});
    r.output_file(out);
    const int32_t opened = r.open();
    const int32_t closed = r.close();
    faults.push_back(check("copy of files", opened, 1, closed, testenv::read_file(out), joined(lines), messages(r)));
  }
  {  // a sort of records put, through work files, into a file
    Request r('s', folder, DRVO_PASS_PUT_RECORDS);
    fresh(r);
    r.prim.memsize = 64 * 1024;
    r.output_file(out);
    const int32_t opened = r.open();
    const int32_t passed = opened == 0 ? put_all(r, lines) : -1;
    const int32_t closed = r.close();
    faults.push_back(
        check("sort of records put", opened, passed, closed, testenv::read_file(out), joined(in_order), messages(r)));
  }
  {  // a merge of two files whose records are got
    Request r('m', folder, DRVO_PASS_GET_RECORDS);
    fresh(r);
    r.inputs({a, b});
    r.prim.input_string = 2;
    std::vector<std::string> got;
    const int32_t opened = r.open();
    const int32_t passed = opened == 0 ? merge_all(r, {}, &got) : -1;
    const int32_t closed = r.close();
    faults.push_back(check("merge of records got", opened, passed, closed, joined(got), joined(in_order), messages(r)));
  }
  faults.erase(std::remove(faults.begin(), faults.end(), Fault()), faults.end());
  return faults;
}

TEST(SeparateRequests, RunOnSeparateThreadsAtOnceAsEachWouldAlone) {
  // Set before any thread starts: the environment is read, never written,
  // while the requests run.
  testenv::ScopedEnv store("DRAVONIX_HKLM", DVX_TEST_STORE);
  testenv::ScopedEnv level("DRAVO_MSGLEVEL", nullptr);
  testenv::ScopedEnv out("DRAVO_MSGOUT", nullptr);
  testenv::TempDir root;
  std::vector<std::vector<Fault>> faults(kThreads);
  std::atomic<int> waiting{kThreads};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    const std::string folder = root.file("thread" + std::to_string(t));
    std::filesystem::create_directories(folder);
    threads.emplace_back([&, t, folder] {
      // All four start together, so their requests overlap from the first.
      waiting.fetch_sub(1);
      while (waiting.load() > 0) std::this_thread::yield();
      for (int round = 0; round < kRounds; ++round) {
        for (Fault& f : run_every_kind(folder, static_cast<unsigned>(t * 10 + round))) faults[t].push_back(f);
      }
    });
  }
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) {
    for (const Fault& f : faults[t]) ADD_FAILURE() << "thread " << t << ": " << f;
  }
}

}  // namespace
}  // namespace tsan_requests

// The request context the core tests start from: one made by the pools,
// with messages at every level going, in English, to a file of its own in a
// temporary folder, so that a test can ask what was reported. The key, run,
// sort and output stand-ins build on it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/msg.h"
#include "common/pool.h"
#include "engine/context/sort_context.h"
#include "engine/core/helpers/executor.h"
#include "engine/core/helpers/outcome_barrier.h"
#include "engine/core/storage/area_prefault.h"
#include "engine/core/workfiles/work_io.h"
#include "support/testenv.h"

namespace reqtest {

class PoolRequest {
 public:
  // pool_limit: the byte limit of the pools (an area of that size is given
  // to them); 0 lets them take their default.
  explicit PoolRequest(uint64_t pool_limit = 0)
      : env_level_("DVDBG_MSGLEVEL", nullptr), env_file_("DVDBG_MSGFILE", nullptr), env_lang_("LC_ALL", "C") {
    int status = 0;
    if (pool_limit != 0) area_.assign(pool_limit, 0);
    ctx = static_cast<SortContext*>(
        pool_create(area_.empty() ? nullptr : area_.data(), pool_limit, sizeof(SortContext), 0, &status));
    EXPECT_NE(ctx, nullptr) << status;
    message_path_ = dir_.file("messages.txt");
    EXPECT_EQ(msg_init(ctx, message_path_.c_str(), 6, 1, 0), 0);
    EXPECT_EQ(msg_open_file(ctx), 0);
  }
  ~PoolRequest() {
    // As the request's end does: the transfers the test queued are
    // settled, the fault-in of the sort area and the helpers ended before
    // the memory goes.
    if (ctx != nullptr) {
      work_io_end(ctx);
      area_prefault_end(ctx);
      exec_end(ctx);
      barrier_end(ctx);
    }
    msg_close(ctx);
    pool_free(ctx, POOL_DESTROY);
  }
  PoolRequest(const PoolRequest&) = delete;
  PoolRequest& operator=(const PoolRequest&) = delete;

  // Everything reported so far, and whether `text` is in it.
  std::string messages() const { return testenv::read_file(message_path_); }
  bool reported(const std::string& text) const { return messages().find(text) != std::string::npos; }

  // Request-pool memory, as the pool leaves it.
  template <class T>
  T* alloc(uint64_t bytes) {
    return static_cast<T*>(pool_alloc(ctx, POOL_REQUEST, bytes));
  }

  const std::string& dir() const { return dir_.path(); }
  std::string file(const std::string& name) const { return dir_.file(name); }

  SortContext* ctx = nullptr;

 private:
  testenv::ScopedEnv env_level_;
  testenv::ScopedEnv env_file_;
  testenv::ScopedEnv env_lang_;  // English texts
  testenv::TempDir dir_;
  std::string message_path_;
  std::vector<uint8_t> area_;  // the pools' area when they have a limit
};

}  // namespace reqtest

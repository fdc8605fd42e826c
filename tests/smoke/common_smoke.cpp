// Smoke run of the common runtime library: a context with its pools, the
// message set-up at level 3, the banner and a record count, then the
// orderly end (message control, pools 5, 4, 3, then the heap).
#include <cstdint>
#include <cstdio>
#include <string>

#include "common/msg.h"
#include "common/pool.h"
#include "dravonix/dvxcommon.h"
#include "platform/sysinfo.h"

namespace {

struct SmokeContext {
  CommonContextHeader header;  // the library's part
  uint64_t records;            // records "processed" by this run
};

}  // namespace

int main() {
  int status = 0;
  auto* ctx = static_cast<SmokeContext*>(pool_create(nullptr, 0, sizeof(SmokeContext), 0, &status));
  if (ctx == nullptr) {
    std::fprintf(stderr, "pool_create failed with status %d\n", status);
    return 1;
  }
  if (msg_init(ctx, nullptr, 3, 1, 0) != 0) {
    std::fprintf(stderr, "msg_init failed with result %d\n", ctx->header.result_code);
    pool_free(ctx, POOL_DESTROY);
    return 1;
  }
  std::string date = "----/--/--", time = "--:--:--";
  clock_local_texts(&date, &time);
  msg_put(ctx, 0, 1052, 3, "Dravonix 5.0", date.c_str(), time.c_str());

  // A count above 32 bits travels as a decimal text.
  ctx->records = 4294967296ull + 42;
  char count[24];
  std::snprintf(count, sizeof count, "%llu", static_cast<unsigned long long>(ctx->records));
  msg_put(ctx, 0, 1044, 3, count);

  int failed = ctx->header.result_code != 0;
  msg_close(ctx);
  pool_free(ctx, POOL_TEMP);
  pool_free(ctx, POOL_SORT_WORK);
  pool_free(ctx, POOL_REQUEST);
  pool_free(ctx, POOL_DESTROY);
  return failed;
}

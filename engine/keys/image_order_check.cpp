// The order check of the merges in a build with assertions (see
// image_order_check.h): the state of each running merge, under its owner.
#include "engine/keys/image_order_check.h"

#ifndef NDEBUG

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "engine/keys/key_compare.h"

// Keeps one state block per running merge in a process-wide map keyed by the owner's address. Each
// departing record is compared with a saved copy of its predecessor's image, so the caller may
// reuse its record memory at once. The closing call takes the block out of the map and compares
// the counts. The mutex guards the map only; calls that update one block need their own ordering.
struct ImageOrderCheck {
  uint32_t key_length = 0;
  bool own_images = false;
  bool any = false;             // a record has left
  uint32_t last_input = 0;      // the input of the last record out
  uint64_t left = 0;            // records out
  // Signed, because blocks written back are subtracted.
  int64_t in = 0;               // records in
  std::vector<uint8_t> last;    // the image of the last record out
};

namespace {

std::mutex& checks_lock() {
  static std::mutex lock;
  return lock;
}

std::unordered_map<const void*, std::unique_ptr<ImageOrderCheck>>& checks() {
  static std::unordered_map<const void*, std::unique_ptr<ImageOrderCheck>> map;
  return map;
}

[[noreturn]] void fail(const char* what, const ImageOrderCheck& c) {
  std::fprintf(stderr, "merge order check: %s (record %llu out)\n", what, static_cast<unsigned long long>(c.left));
  std::abort();
}

}  // namespace

ImageOrderCheck* image_check_start(const void* owner, uint32_t key_length, bool own_images) {
  auto check = std::make_unique<ImageOrderCheck>();
  check->key_length = key_length;
  check->own_images = own_images;
  // Sized once here for the copy made at each departure; the zeros are never compared, since `any`
  // is still false.
  check->last.assign(key_length, 0);
  ImageOrderCheck* at = check.get();
  std::lock_guard<std::mutex> hold(checks_lock());
  // Starting again under the same owner destroys the earlier block, so pointers to it become
  // invalid.
  checks()[owner] = std::move(check);
  return at;
}

ImageOrderCheck* image_check_of(const void* owner) {
  std::lock_guard<std::mutex> hold(checks_lock());
  auto found = checks().find(owner);
  return found != checks().end() ? found->second.get() : nullptr;
}

void image_check_leave(ImageOrderCheck* c, const uint8_t* image, uint32_t input) {
  if (c->any) {
    const int order = compare_key_images(c->last.data(), image, c->key_length);
    if (order > 0) fail("a key image lower than the one before it", *c);
    if (order == 0 && c->own_images) fail("a sequence key not higher than the one before it", *c);
    // Inputs 0, 0, 2 pass for equal images; 2 followed by 1 stops the program.
    if (order == 0 && input < c->last_input) fail("equal key images out of input order", *c);
  }
  if (c->key_length != 0) std::memcpy(c->last.data(), image, c->key_length);
  c->last_input = input;
  c->any = true;
  ++c->left;
}

void image_check_add(ImageOrderCheck* c, int64_t records) { c->in += records; }

void image_check_end(const void* owner, uint64_t put) {
  std::unique_ptr<ImageOrderCheck> check;
  {
    std::lock_guard<std::mutex> hold(checks_lock());
    auto found = checks().find(owner);
    if (found == checks().end()) return;
    // Ownership moves out under the lock, so the comparison and the freeing happen after it is
    // released.
    check = std::move(found->second);
    checks().erase(found);
  }
  // The sign is tested first because -1 would turn into a huge unsigned count.
  const bool all_out = check->in >= 0 && check->left == static_cast<uint64_t>(check->in);
  if (!all_out || (put != 0 && check->left != put)) {
    std::fprintf(stderr, "merge order check: %lld records in, %llu put, %llu out\n",
                 static_cast<long long>(check->in), static_cast<unsigned long long>(put),
                 static_cast<unsigned long long>(check->left));
    std::abort();
  }
}

#endif

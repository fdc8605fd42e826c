// What a build with assertions checks of every merge: the records leave it
// in order and each exactly once.
//
//   - each record's KeyImage is not lower than the one before it;
//   - where every image is the record's own (it ends in a sequence key:
//     input order kept, or a first/last choice), each is higher;
//   - among equal images the input number does not go down (a merge of
//     inputs gives equal images by input number, lower first);
//   - at the end, as many records have left as went in, and as many as
//     the request put (where it counts them).
//
// A merge makes one ImageOrderCheck when it starts (image_check_start, under
// the owner it names: its request, or its own record), tells it of the
// records that go in (image_check_in: a block loaded, less a block written
// back; a record put into the chain), hands it every record that leaves
// (image_check_record) and ends it (image_check_end) with the number of
// records the request put. The state lives beside the merge, under
// its owner, so the merge's own records and the request's memory stay the
// same with and without assertions; a later start under the same owner
// replaces what an abandoned merge left. A failed check stops the program.
//
// A build without assertions (NDEBUG) keeps nothing: every routine is empty
// and answers null.
#pragma once

#include <cstdint>

struct ImageOrderCheck;

#ifdef NDEBUG

inline ImageOrderCheck* image_check_start(const void*, uint32_t, bool) { return nullptr; }
inline ImageOrderCheck* image_check_of(const void*) { return nullptr; }
inline void image_check_in(ImageOrderCheck*, int64_t) {}
inline void image_check_record(ImageOrderCheck*, const uint8_t*, uint32_t = 0) {}
inline void image_check_end(const void*, uint64_t) {}

#else

// A fresh check under `owner` for images of `key_length` bytes; `own_images`:
// every image is the record's own, so each must be higher than the last.
ImageOrderCheck* image_check_start(const void* owner, uint32_t key_length, bool own_images);
// The check under `owner`, or null when none was started.
ImageOrderCheck* image_check_of(const void* owner);
// `records` more go into the merge (fewer, when negative: written back).
void image_check_add(ImageOrderCheck* check, int64_t records);
inline void image_check_in(ImageOrderCheck* check, int64_t records) {
  if (check != nullptr) image_check_add(check, records);
}
// One record leaves (its image at `image`, from input `input`).
void image_check_leave(ImageOrderCheck* check, const uint8_t* image, uint32_t input);
inline void image_check_record(ImageOrderCheck* check, const uint8_t* image, uint32_t input = 0) {
  if (check != nullptr) image_check_leave(check, image, input);
}
// The merge under `owner` is over: every record that went in must have
// left, and as many as `put`, the records the request put (0: the merge's
// records were placed without being put, as a unit test does). The check
// is gone after it.
void image_check_end(const void* owner, uint64_t put);

#endif

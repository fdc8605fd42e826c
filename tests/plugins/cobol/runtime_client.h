// A small client of the run-time stand-in (klxfrm.so) for its own tests:
// loads the library, starts a session and sends requests built from a list
// of items, as the plug-ins do, returning the reply's status, detail, handle
// and record length.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <vector>

#include "common/cobol_protocol.h"

namespace cobol_test {

// `form` picks the run-time builder that send() calls. `value` counts for NUMBER alone and `bytes`
// for STRING and FLAGS; the bytes may include zeros because their length is passed with them.
struct ClientItem {
  enum Form { NUMBER, STRING, FLAGS } form;
  uint32_t code;
  int32_t value;
  std::string bytes;
};
inline ClientItem num(uint32_t code, int32_t value) { return {ClientItem::NUMBER, code, value, ""}; }
inline ClientItem str(uint32_t code, const std::string& bytes) { return {ClientItem::STRING, code, 0, bytes}; }
inline ClientItem flags(uint32_t code, const std::string& bytes) { return {ClientItem::FLAGS, code, 0, bytes}; }

// The defaults mark what the reply did not give: status stays 0xFF and organisation and length
// stay -1 when the call fails, the scan returns 0 or the item is absent. A test can so tell a
// missing length from a length of 0.
struct Answer {
  int32_t manager = 0;     // FileManager's result
  uint8_t status = 0xFF;   // first status byte
  int32_t detail = 0;
  std::string handle;      // item 5
  int organisation = -1;   // item 3's first byte
  int32_t length = -1;     // item 30
};

class RuntimeClient {
 public:
  explicit RuntimeClient(const char* path) {
    module_ = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(module_, nullptr) << dlerror();
    resolve(init_, "InitFileManager");
    resolve(build_, "InitReqMsgBuild");
    resolve(num_, "BldNumParm");
    resolve(str_, "BldStrParm");
    resolve(flags_, "BldFlagParm");
    resolve(manager_, "FileManager");
    resolve(scan_, "InitMsgScan");
    resolve(item_, "ScanParmType");
    resolve(term_, "TermFileManager");
    session_ = init_();
    EXPECT_NE(session_, 0u);
    // Item 0 carries the request code: 16 opens the session here, and 17 releases it in the
    // destructor.
    EXPECT_EQ(send({num(0, 16), num(19, 2), num(34, 5), num(35, 1)}).status, 0);
  }
  // The order matters: the release request needs a live session, and the library is unloaded last
  // because the entry points called here lie inside it.
  ~RuntimeClient() {
    if (session_ != 0) {
      send({num(0, 17)});
      term_(session_);
    }
    if (module_ != nullptr) dlclose(module_);
  }
  // A copy would end the same session and close the same library handle a second time.
  RuntimeClient(const RuntimeClient&) = delete;
  RuntimeClient& operator=(const RuntimeClient&) = delete;

  // Ends the session without closing its files.
  int32_t terminate() {
    const int32_t r = term_(session_);
    // Zero keeps the destructor from sending to this session or terminating it again.
    session_ = 0;
    return r;
  }

  // The request is built in buffer_ and the reply is scanned from the same buffer, so each send
  // overwrites the one before. What a caller needs is therefore copied into the Answer.
  Answer send(const std::vector<ClientItem>& items, uint8_t* area = nullptr) {
    build_(buffer_, cobfs::kMessageAnnounced);
    for (const ClientItem& i : items) {
      uint8_t ok = 0;
      const auto* bytes = reinterpret_cast<const uint8_t*>(i.bytes.data());
      const auto n = static_cast<uint32_t>(i.bytes.size());
      if (i.form == ClientItem::NUMBER) ok = num_(i.code, i.value);
      else if (i.form == ClientItem::STRING) ok = str_(i.code, n, bytes);
      else ok = flags_(i.code, n, bytes);
      EXPECT_EQ(ok, 1) << "item " << i.code;
    }
    Answer a;
    a.manager = manager_(session_, area, buffer_, cobfs::kMessageAnnounced, 0);
    if (a.manager != 0 || scan_(buffer_, 2, cobfs::kMessageAnnounced) == 0) return a;
    uint32_t length = 0;
    uint8_t* bytes = nullptr;
    int32_t value = 0;
    // An item can be present with no bytes, so the length is tested before the first byte is read.
    // The detail is the number that comes with the same item.
    if (item_(1, &length, &bytes, &value) && length > 0) {
      a.status = bytes[0];
      a.detail = value;
    }
    if (item_(5, &length, &bytes, &value)) a.handle.assign(reinterpret_cast<char*>(bytes), length);
    if (item_(3, &length, &bytes, &value) && length > 0) a.organisation = bytes[0];
    if (item_(30, &length, &bytes, &value)) a.length = value;
    return a;
  }

  // Reads one record into a fresh area of `room` bytes.
  Answer read(const std::string& handle, int organisation, uint32_t room, std::string* record) {
    // The 16 bytes after `room` are a guard filled with 0xEE; the loop below reports each one that
    // changed.
    std::vector<uint8_t> area(room + 16, 0xEE);
    Answer a = send({num(0, 10), num(3, organisation), str(5, handle), flags(25, "\x80"), num(30, static_cast<int32_t>(room))},
                    area.data());
    // On a failed read, or a reply without item 30, `record` keeps what it held.
    if (a.status == 0 && a.length >= 0) record->assign(reinterpret_cast<char*>(area.data()), static_cast<size_t>(a.length));
    // Nothing is written past the area.
    for (size_t i = room; i < area.size(); ++i) EXPECT_EQ(area[i], 0xEE) << "byte " << i;
    return a;
  }

  Answer write(int request, const std::string& handle, int organisation, const std::string& record) {
    // The area is passed as a writable pointer, so the run-time gets a copy and the caller's
    // record stays as it is.
    std::string copy = record;
    std::vector<ClientItem> items = {num(0, request), num(3, organisation), str(5, handle)};
    // Only request 14 carries item 26, a single zero byte. The count constructor is needed because
    // a "\0" literal would give an empty string.
    if (request == 14) items.push_back(flags(26, std::string(1, '\0')));
    items.push_back(num(30, static_cast<int32_t>(record.size())));
    items.push_back(num(37, 2));
    return send(items, reinterpret_cast<uint8_t*>(copy.data()));
  }

  Answer close(const std::string& handle, int organisation) {
    return send({num(0, 3), num(3, organisation), str(5, handle)});
  }

 private:
  // The pointer comes back through `out` because ASSERT_ macros can only be used in a function
  // that returns void.
  template <typename Fn>
  void resolve(Fn& out, const char* name) {
    out = module_ != nullptr ? reinterpret_cast<Fn>(dlsym(module_, name)) : nullptr;
    ASSERT_NE(out, nullptr) << name;
  }
  void* module_ = nullptr;
  CobfsSession session_ = 0;
  uint8_t buffer_[cobfs::kMessageBufferBytes] = {};
  InitFileManagerProc init_ = nullptr;
  InitReqMsgBuildProc build_ = nullptr;
  BldNumParmProc num_ = nullptr;
  BldStrParmProc str_ = nullptr;
  BldFlagParmProc flags_ = nullptr;
  FileManagerProc manager_ = nullptr;
  InitMsgScanProc scan_ = nullptr;
  ScanParmTypeProc item_ = nullptr;
  TermFileManagerProc term_ = nullptr;
};

}  // namespace cobol_test

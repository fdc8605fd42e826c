// The request and reply messages of our COBOL file-system run-time
// stand-in (klxfrm.so): how items are laid out in the caller's buffer,
// the builders and the scanner the callers use, and the request reader and
// reply writer that FileManager uses.
//
// A message is an 8-byte head and items back to back:
//   head   bytes 0-3 "KLXQ" (a request) or "KLXR" (a reply); bytes 4-7 the
//          bytes of items that follow (little endian)
//   item   bytes 0-1 item code, byte 2 form (1 number, 2 string, 3 flag
//          bytes), byte 3 zero, bytes 4-7 length of the item's bytes,
//          bytes 8-11 its value (signed), then the bytes; all little endian
// A number item has no bytes in a request; in a reply it carries its value
// as bytes too (one byte for the organisation item 3, four little-endian
// bytes otherwise), so a caller may read either. The status item 1 of a
// reply holds the status bytes, its value the detail code (errno).
//
// The builders and the scanner take no buffer: InitReqMsgBuild and
// InitMsgScan choose the buffer the calls after them work on. A builder
// answers 0 when the item would not fit the announced size (or no buffer
// was chosen); nothing is written then.
#pragma once

#include <cstdint>

namespace klx {

constexpr uint32_t kHeadBytes = 8;
constexpr uint32_t kItemHeadBytes = 12;
constexpr uint32_t kMostItems = 48;     // items a request may carry

enum ItemForm : uint8_t { FORM_NUMBER = 1, FORM_STRING = 2, FORM_FLAGS = 3 };

// One item of a request, as FileManager reads it.
struct Item {
  uint32_t code;           // item code
  uint8_t form;            // ItemForm
  uint32_t length;         // bytes of the item (0 for a number)
  int32_t value;           // the number (numbers)
  const uint8_t* bytes;    // the bytes (strings, flags), inside the buffer
};

// A request read from a buffer: its items in the order sent.
struct Request {
  Item items[kMostItems];
  uint32_t count;
  // The item of this code (the first one sent), or nullptr.
  const Item* find(uint32_t code) const;
  // The value of a number item of this code; false when missing or not a number.
  bool number(uint32_t code, int32_t* value) const;
};

// Reads the request in buffer (size bytes announced). false when it is not
// a well-formed request: wrong head, items running past the end, too many.
bool read_request(const uint8_t* buffer, uint32_t size, Request* out);

// Bytes of a well-formed message, its head included.
uint32_t message_bytes(const uint8_t* buffer);

// Writes a reply into buffer item by item. Nothing past `size` is written;
// an item that does not fit marks the reply as failed (ok() false).
class ReplyWriter {
 public:
  ReplyWriter(uint8_t* buffer, uint32_t size);
  void status(uint8_t status, int32_t detail);
  void number(uint32_t code, int32_t value);
  void byte_item(uint32_t code, uint8_t value);
  void bytes(uint32_t code, const uint8_t* data, uint32_t length);
  bool ok() const { return ok_; }
  bool empty() const { return used_ == 0; }

 private:
  void put(uint32_t code, uint8_t form, int32_t value, const uint8_t* data, uint32_t length);
  uint8_t* buffer_;
  uint32_t size_;
  uint32_t used_;
  bool ok_;
};

// The callers' side: the builders and the scanner (see the exports).
void build_start(uint8_t* buffer, uint32_t size);
uint8_t build_item(uint32_t code, uint8_t form, int32_t value, const uint8_t* bytes, uint32_t length);
uint8_t scan_start(uint8_t* buffer, uint32_t mode, uint32_t size);
uint8_t scan_item(uint32_t code, uint32_t* length, uint8_t** bytes, int32_t* value);

}  // namespace klx

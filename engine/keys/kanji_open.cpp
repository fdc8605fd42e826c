// Opening and closing the kanji key libraries of a request.
//
//   kzr0kopn     runs once per request at the end of the key-table build,
//                when the request has kanji keys: builds the conversion
//                table (one entry per distinct field type among the kanji
//                keys and their reading fields, each DVKANJI pointing at
//                the entries of its two types), allocates the work buffers
//                sized by the longest key and reading field, loads the
//                attribute library and the conversion library from the
//                folder in the registry value `insdir`, resolves their
//                entry points, opens one conversion per type that needs
//                one (179 from "sjisms", 203 from "U90"; 177 and 218 are in
//                the library's code already) and opens the attribute table
//                with the user attribute file (DRAVO_USERATTR).
//   kanji_close  runs at the request end when the request has kanji keys:
//                closes the conversions and the attribute table that are
//                open and unloads both libraries, whatever failed before.
//   kanji_attr_error  the error number the attribute library left in its
//                handle block (for the messages of every kanji file)
//
// The libraries are the suite's stand-ins kcxattr.so and kcxicnv.so for
// the maker's KCXATTR.DLL and KCXICNV.DLL: a logical name maps to its file
// as for every library of the system, and a message names the file that
// was tried. They are looked for only in the `insdir` folder (machine
// registry, key SOFTWARE\Talvera\TESSALIN\Tessalin), never through the
// environment, the request or the current directory: a folder that is
// not absolute is taken from the folder of the store file that names it.
#include <cstdint>
#include <cstring>
#include <string>

#include "common/libload.h"
#include "common/msg.h"
#include "common/msgnum.h"
#include "dravonix/dvxfield.h"
#include "engine/context/request_codes.h"
#include "engine/context/setup_alloc.h"
#include "engine/context/sort_context.h"
#include "engine/keys/kanji_keys.h"
#include "platform/dynlib.h"
#include "platform/registry.h"

namespace {

constexpr char kProductKey[] = "SOFTWARE\\Talvera\\TESSALIN\\Tessalin";
constexpr char kProductName[] = "Tessalin";  // what message 85 names for the key or `insdir`
constexpr char kInstallFolder[] = "insdir";
constexpr char kAttributeLibrary[] = "KCXATTR.DLL";
constexpr char kConversionLibrary[] = "KCXICNV.DLL";
constexpr char kTargetCode[] = "Vokkana";
constexpr char kFromShiftJis[] = "sjisms";
constexpr char kFromKanjiCode[] = "U90";
constexpr size_t kFolderMax = 1024;  // longest `insdir` read, NUL included

// The system error of an entry point a library does not have (the error
// number the system gives for a procedure not found).
constexpr int kErrorProcNotFound = 127;
constexpr uint8_t kOpen = 'O';

// A zero-filled block of pool kind 3 of n bytes rounded up to 4.
template <typename T>
T* take(SortContext* ctx, uint64_t n) {
  return static_cast<T*>(setup_alloc_zeroed(ctx, (n + 3) & ~uint64_t{3}));
}

KanjiConversion* entry_of(SortContext* ctx, uint8_t type) {
  for (uint32_t i = 0; i < ctx->kanji_conversion_count; ++i) {
    if (ctx->kanji_conversions[i].type == type) return &ctx->kanji_conversions[i];
  }
  return nullptr;
}

// Step 1: the conversion table and the links from every DVKANJI.
int link_conversions(SortContext* ctx) {
  KeyTable* table = ctx->key_table;
  uint32_t kanji = 0;
  for (uint32_t i = 0; i < table->count; ++i) {
    if ((table->entries[i].attributes & KEYATTR_KANJI) != 0 && table->entries[i].extra.kanji != nullptr) ++kanji;
  }
  ctx->kanji_conversions = take<KanjiConversion>(ctx, (2ull * kanji + 1) * sizeof(KanjiConversion));
  if (ctx->kanji_conversions == nullptr) return -1;
  ctx->kanji_conversion_count = 0;
  auto add = [ctx](uint8_t type) {
    KanjiConversion* e = entry_of(ctx, type);
    if (e == nullptr) {
      e = &ctx->kanji_conversions[ctx->kanji_conversion_count++];
      e->type = type;
    }
    return e;
  };
  for (uint32_t i = 0; i < table->count; ++i) {
    KeyDescriptor& d = table->entries[i];
    if ((d.attributes & KEYATTR_KANJI) == 0 || d.extra.kanji == nullptr) continue;
    DVKANJI* k = d.extra.kanji;
    k->key_conversion = add(d.type);
    k->reading_conversion = k->reading_type != 0 ? add(k->reading_type) : nullptr;
  }
  return 0;
}

// Step 2: the work buffers.
int allocate_buffers(SortContext* ctx) {
  const uint64_t key_max = ctx->kanji_key_max;
  const uint64_t sub_max = ctx->kanji_sub_max;
  const bool split = ctx->attributes.record_form == RECORD_FORM_TEXT && ctx->text_field_mode == FIELDMODE_SPLIT;
  const uint64_t convert = (2 * (key_max > sub_max ? key_max : sub_max) + 3) & ~uint64_t{3};
  ctx->kanji_convert_size = static_cast<uint32_t>(convert);
  ctx->kanji_convert_buffer = take<uint8_t>(ctx, convert);
  if (ctx->kanji_convert_buffer == nullptr) return -1;
  if (split) {
    ctx->kanji_key_copy = take<uint8_t>(ctx, key_max);
    if (ctx->kanji_key_copy == nullptr) return -1;
  }
  if (sub_max != 0) {
    ctx->kanji_classes = take<KanjiClassEntry>(ctx, sub_max * sizeof(KanjiClassEntry));
    if (ctx->kanji_classes == nullptr) return -1;
    if (split) {
      ctx->kanji_reading_copy = take<uint8_t>(ctx, sub_max);
      if (ctx->kanji_reading_copy == nullptr) return -1;
    }
  }
  ctx->kanji_attributes = take<KanjiAttributeRecord>(ctx, key_max * sizeof(KanjiAttributeRecord));
  if (ctx->kanji_attributes == nullptr) return -1;
  ctx->kanji_attr_handle = take<uint8_t>(ctx, KANJI_HANDLE_BLOCK_SIZE);
  return ctx->kanji_attr_handle == nullptr ? -1 : 0;
}

// Step 3: the product folder; "" (after message 85) when it cannot be used.
std::string product_folder(SortContext* ctx) {
  char folder[kFolderMax];
  size_t length = 0;
  if (reg_open_key(REG_MACHINE, kProductKey) == REG_OK &&
      reg_read_string(REG_MACHINE, kProductKey, kInstallFolder, folder, sizeof folder, &length) == REG_OK &&
      length > 0) {
    return reg_resolve_path(REG_MACHINE, folder);
  }
  ctx->header.sub_error_code = 0;
  msg_put(ctx, RC_KANJI_ATTRIBUTE, MSG_LOAD_FAILED, MSGLEVEL_ERROR, kProductName);
  return std::string();
}

// Steps 4 and 5: one library from the product folder.
void* load_library(SortContext* ctx, const std::string& folder, const char* name) {
  void* module = lib_load(dl_join(folder.c_str(), name).c_str());
  if (module == nullptr) {
    const std::string file = dl_file_name(name);
    msg_put(ctx, RC_KANJI_ATTRIBUTE, MSG_LOAD_FAILED, MSGLEVEL_ERROR, file.c_str());
  }
  return module;
}

// One entry point into *out; false after message 90 "kzr0saddr (name)".
template <typename Fn>
bool resolve(SortContext* ctx, void* module, const char* name, int result, Fn* out) {
  void* entry = nullptr;
  if (kzr0saddr(&entry, module, name) != 0) {
    const std::string trace = std::string("kzr0saddr (") + name + ")";
    msg_put(ctx, result, MSG_KANJI_CONVERSION, MSGLEVEL_ERROR, trace.c_str(), kErrorProcNotFound);
    return false;
  }
  *out = reinterpret_cast<Fn>(entry);
  return true;
}

// Step 6: one conversion per converted type.
int open_conversions(SortContext* ctx) {
  for (uint32_t i = 0; i < ctx->kanji_conversion_count; ++i) {
    KanjiConversion& e = ctx->kanji_conversions[i];
    const char* from = nullptr;
    switch (e.type) {
      case FT_EBC:
      case FT_VOK:
        continue;
      case FT_SJI:
        from = kFromShiftJis;
        break;
      case FT_KANJI_FIELD:
        from = kFromKanjiCode;
        break;
      default:
        msg_put(ctx, RC_LOGIC_ERROR, MSG_LOGIC_ERROR, MSGLEVEL_ERROR, "kzr0kopn", 130);
        return -1;
    }
    void* handle = ctx->kanji_entries.conv_open(kTargetCode, from);
    if (handle == nullptr || handle == reinterpret_cast<void*>(static_cast<intptr_t>(-1))) {
      ctx->header.sub_error_code = 0;
      msg_put(ctx, RC_KANJI_CONVERSION, MSG_KANJI_CONVERSION, MSGLEVEL_ERROR, "iconv_open", 0);
      return -1;
    }
    e.handle = handle;
    e.open = kOpen;
  }
  return 0;
}

}  // namespace

int32_t kanji_attr_error(const SortContext* ctx) {
  int32_t error;
  std::memcpy(&error, ctx->kanji_attr_handle, sizeof error);
  return error;
}

int kzr0kopn(SortContext* ctx) {
  if (link_conversions(ctx) != 0 || allocate_buffers(ctx) != 0) return -1;

  const std::string folder = product_folder(ctx);
  if (folder.empty()) return -1;

  KanjiLibraryEntries& e = ctx->kanji_entries;
  ctx->kanji_attr_module = load_library(ctx, folder, kAttributeLibrary);
  if (ctx->kanji_attr_module == nullptr) return -1;
  void* attr = ctx->kanji_attr_module;
  if (!resolve(ctx, attr, "kzwjopat", RC_KANJI_ATTRIBUTE, &e.open_attributes) ||
      !resolve(ctx, attr, "kzwjgtat", RC_KANJI_ATTRIBUTE, &e.get_attributes) ||
      !resolve(ctx, attr, "kzwjclat", RC_KANJI_ATTRIBUTE, &e.close_attributes))
    return -1;

  ctx->kanji_conv_module = load_library(ctx, folder, kConversionLibrary);
  if (ctx->kanji_conv_module == nullptr) return -1;
  void* conv = ctx->kanji_conv_module;
  if (!resolve(ctx, conv, "iconv_open", RC_KANJI_CONVERSION, &e.conv_open) ||
      !resolve(ctx, conv, "iconv", RC_KANJI_CONVERSION, &e.conv) ||
      !resolve(ctx, conv, "iconv_close", RC_KANJI_CONVERSION, &e.conv_close) ||
      !resolve(ctx, conv, "iconv_error", RC_KANJI_CONVERSION, &e.conv_error))
    return -1;

  if (open_conversions(ctx) != 0) return -1;

  if (e.open_attributes(ctx->kanji_attr_handle, ctx->user_attribute_file) != 0) {
    ctx->header.sub_error_code = kanji_attr_error(ctx);
    msg_put(ctx, RC_KANJI_ATTRIBUTE, MSG_KANJI_CONVERSION, MSGLEVEL_ERROR,
            "kzwjopat", static_cast<int>(kanji_attr_error(ctx)));
    return -1;
  }
  ctx->kanji_attr_open = kOpen;
  return 0;
}

int kanji_close(SortContext* ctx) {
  int result = 0;
  KanjiLibraryEntries& e = ctx->kanji_entries;
  for (uint32_t i = 0; i < ctx->kanji_conversion_count; ++i) {
    KanjiConversion& c = ctx->kanji_conversions[i];
    if (c.open != kOpen) continue;
    if (e.conv_close == nullptr || e.conv_close(c.handle) != 0) {
      ctx->header.sub_error_code = 0;
      msg_put(ctx, RC_KANJI_CONVERSION, MSG_KANJI_CONVERSION, MSGLEVEL_ERROR, "iconv_close", 0);
      result = -1;
    }
    c.open = 0;
    c.handle = nullptr;
  }
  if (ctx->kanji_attr_open == kOpen && e.close_attributes != nullptr) {
    if (e.close_attributes(ctx->kanji_attr_handle) != 0) {
      ctx->header.sub_error_code = kanji_attr_error(ctx);
      msg_put(ctx, RC_KANJI_ATTRIBUTE, MSG_KANJI_CONVERSION, MSGLEVEL_ERROR,
              "kzwjclat", static_cast<int>(kanji_attr_error(ctx)));
      result = -1;
    } else {
      ctx->kanji_attr_open = 0;
    }
  }
  kzr0sdelt(ctx->kanji_attr_module);
  kzr0sdelt(ctx->kanji_conv_module);
  ctx->kanji_attr_module = nullptr;
  ctx->kanji_conv_module = nullptr;
  ctx->kanji_entries = KanjiLibraryEntries{};
  return result;
}

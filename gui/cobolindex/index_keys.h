// The keys of a COBOL indexed output as the user writes them, and the
// engine's index description built from them.
//
// A key text: optional leading blanks, an optional 'D' (duplicate values
// allowed; without it the key is unique) directly before '(', then
// position,length pairs separated by '/', and ')' as the last character:
// "(0,10)", "D(0,4/10,2)". Positions count from 0 as the engine counts.
//
//   check_index_key_text   the pair count of a text (1 to 254), 0 for a
//                          text of blanks only, or a negative error code
//                          (IndexKeyError).
//   parse_index_key_text   the pairs and the duplicates mark of a text that
//                          passed the check.
//   strip_leading_blanks   a key text as it is kept (no leading blanks).
//   build_index_description
//                          the IndexDescription bytes of a main key and its
//                          sub keys: idx_flag, three zero bytes, the item
//                          count, then one 12-byte IndexKeyItem per pair
//                          (main key first, then each sub key in order).
//   show_key_check_error   the message of a failed check, in the form the
//                          index dialog shows (Add, Update, OK) or the form
//                          used while a storage file is loaded.
//   build_index_from_storage
//                          the storage loader's index builder: checks every
//                          key text the loader read from QuellanIdx and
//                          builds index_block; false after a message.
//
// The index block of a Definition holds the whole IndexDescription in its
// entry bytes (8 + 12 x count bytes), count its IndexKeyItem entries, so a
// run hands entries.data() to the engine as it stands.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GuiWorkArea;
struct EngineBlock;
class Messages;

enum IndexKeyError : int {
  kIndexKeyForm = -1,         // the text does not have the form
  kIndexKeyPosition = -2,     // a position above 31999 (or of more than five digits)
  kIndexKeyTotalLength = -3,  // the lengths of the key's pairs add up to more than 254
  kIndexKeyLength = -4,       // a length outside 1 to 254 (or of more than three digits)
  kIndexKeyEnd = -5,          // a pair's position plus length above 32000
};

constexpr uint32_t kIndexMaxPosition = 31999;
constexpr uint32_t kIndexMaxEnd = 32000;
constexpr uint32_t kIndexMaxKeyLength = 254;
constexpr int kIndexMaxSubKeys = 125;

struct IndexKeyPair {
  uint32_t position;
  uint32_t length;
};

struct IndexKey {
  bool duplicates = false;           // the text begins with D
  std::vector<IndexKeyPair> pairs;
};

int check_index_key_text(const std::string& text);

// False when the text does not pass check_index_key_text with 1 pair or more.
bool parse_index_key_text(const std::string& text, IndexKey* key);

std::string strip_leading_blanks(const std::string& text);

// keys[0] is the main key. Every text must have passed the check.
std::vector<uint8_t> build_index_description(const std::vector<std::string>& keys, uint8_t idx_flag);

// Where a failed check is reported: in the index dialog, or while a storage
// file is loaded. error is a result of check_index_key_text below 1.
enum class KeyCheckPlace { kDialog, kStorage };
void show_key_check_error(Messages& messages, int error, KeyCheckPlace place);

// The description as a Definition keeps it: count = its IndexKeyItem
// entries, entries = all its bytes.
EngineBlock index_block_of(const std::vector<uint8_t>& description);

bool build_index_from_storage(GuiWorkArea& area, Messages& messages);

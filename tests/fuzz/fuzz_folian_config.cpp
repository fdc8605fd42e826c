// Fuzz target: the documentation viewer's configuration file
// (viewer/folian_config.h) of any content.
//
// The text is read into a document tree, with "#REG=" values from a fixed
// machine store of the target's own (a short path, one that just fits, one
// too long), then cleaned as the viewer does after a good read. Properties:
//   - a failed read leaves an empty tree and one or two messages; a good
//     one shows none;
//   - every entry of a good tree is complete and its links agree: a folder
//     has a name and a level of 1 to 5, one level below its parent folder;
//     a document has a name and a path of at most 259 characters, and
//     only a PDF document's path has an extension that begins with "pdf";
//   - after cleaning no folder is empty and no document lacks a path;
//   - a mask of all folders expanded sets one bit for each of the first 64
//     folders and gives them back;
//   - the frame's key name is never empty and never over 99 characters
//     unless it is the default.
//
// Input: the file's bytes.
//
// Links: dvx_viewer_model dvx_platform
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "viewer/folian_config.h"
#include "viewer/saved_state.h"

namespace {

constexpr char kFolder[] = "/opt/dravonix/bin/";

class FixedMachine : public MachineValues {
 public:
  bool open_key(const std::string& key) override {
    open_ = key == kDefaultTreeKey || key == "K";
    return open_;
  }
  bool read(const std::string& name, size_t limit, std::string* text) override {
    FUZZ_CHECK(open_);
    std::string value;
    if (name == "a") value = "C:\\manuals\\a.pdf";
    if (name == "b") value = "/" + std::string(258, 'b');
    if (name == "c") value = "/" + std::string(259, 'c');
    if (value.empty() || value.size() > limit) return false;
    *text = value;
    return true;
  }

 private:
  bool open_ = false;
};

void check_chain(const DocEntry* first, const DocEntry* parent) {
  const DocEntry* prev = nullptr;
  for (const DocEntry* e = first; e != nullptr; e = e->next_sibling) {
    FUZZ_CHECK(e->parent == parent);
    FUZZ_CHECK(e->prev_sibling == prev);
    FUZZ_CHECK(!e->name.empty() && e->name.size() < kNameRoom);
    if (e->kind == kKindFolder) {
      FUZZ_CHECK(e->level >= kLowestLevel && e->level <= kDeepestLevel);
      if (parent != nullptr) FUZZ_CHECK(parent->level == e->level - 1);
      check_chain(e->first_child, e);
    } else {
      FUZZ_CHECK(e->first_child == nullptr);
      FUZZ_CHECK(!e->path.empty() && e->path.size() < kPathRoom);
      const size_t dot = e->path.rfind('.');
      std::string ext = dot == std::string::npos ? std::string() : e->path.substr(dot + 1, 3);
      for (char& c : ext) c = static_cast<char>(c | 0x20);
      FUZZ_CHECK((e->kind == kKindPdf) == (ext == "pdf"));
      FUZZ_CHECK(e->kind == kKindPdf || e->kind == kKindOther);
    }
    prev = e;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 16384) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  FixedMachine machine;
  DocTree tree;
  FolianResult r = parse_folian(text, kFolder, machine, &tree);
  FUZZ_CHECK(!r.key.empty());
  if (!r.tree_ok) {
    FUZZ_CHECK(tree.empty());
    FUZZ_CHECK(r.messages.size() == 1 || r.messages.size() == 2);
  } else {
    FUZZ_CHECK(r.messages.empty());
    if (!tree.empty()) FUZZ_CHECK(tree.root()->parent == nullptr);
    // The root may be a folder of any level; below it the levels step by one.
    check_chain(tree.root(), nullptr);

    tree.clean();
    size_t folders = 0;
    for (const DocEntry* e : tree.preorder()) {
      if (e->kind == kKindFolder) {
        FUZZ_CHECK(e->first_child != nullptr);
        ++folders;
      } else {
        FUZZ_CHECK(!e->path.empty());
      }
    }
    const TreeMask mask = compute_tree_mask(tree, [](const DocEntry&) { return true; });
    size_t bits = 0;
    for (uint8_t byte : mask) bits += static_cast<size_t>(__builtin_popcount(byte));
    const size_t kept = folders < kMaskedFolders ? folders : kMaskedFolders;
    FUZZ_CHECK(bits == kept);
    FUZZ_CHECK(folders_to_expand(tree, mask).size() == kept);
  }
  const std::string frame = frame_key_name(text);
  FUZZ_CHECK(!frame.empty());
  FUZZ_CHECK(frame.size() <= 99 || frame == kDefaultFrameKey);
  return 0;
}

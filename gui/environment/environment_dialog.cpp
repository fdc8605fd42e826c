// The Environment dialog's presenter and folder history
// (environment_dialog.h).
#include "gui/environment/environment_dialog.h"

#include "gui/profile/profile.h"
#include "gui/profile/top_of_list.h"
#include "gui/text/message_ids.h"

namespace {

// Checks and stores the work memory size and work folder a user enters, and keeps a short folder
// history in a profile file. on_init loads the history and then shows the work area's values.
// on_ok validates the size first, then updates the work area, the combo and the history file, so a
// refused size leaves all three as they were.
constexpr const char kSectionOption[] = "Option";

// Large enough to stand for "too large" without wrapping.
constexpr uint64_t kNumberCap = 100000000000ULL;

std::string history_key(int n) { return "DRAVO_TMPDIR" + std::to_string(n); }

}  // namespace

const LabelEntry kEnvironmentLabels[] = {
    {kIdEnvCaption, "Environment Set", "環境設定"},
    {kIdEnvMemory, "&Memory Size:", "メモリサイズ(&M):"},
    {kIdEnvMemoryUnit, "KB", "KB"},
    {kIdEnvTempDir, "&Direction of Temporary File:", "作業ファイルのディレクトリ(&D):"},
    {kIdEnvOk, "OK", "OK"},
    {kIdEnvCancel, "Cancel", "キャンセル"},
    {kIdEnvHelp, "&Help", "ヘルプ(&H)"},
};
const size_t kEnvironmentLabelCount = sizeof kEnvironmentLabels / sizeof kEnvironmentLabels[0];

std::vector<std::string> read_temp_dir_history(const std::string& history_path) {
  std::vector<std::string> list;
  for (int n = 1; n <= kTempDirHistoryCount; ++n) {
    list.push_back(profile_get(history_path, kSectionOption, history_key(n).c_str(), ""));
  }
  return list;
}

void write_temp_dir_history(const std::string& history_path, const std::vector<std::string>& list) {
  if (list.empty()) return;
  ProfileWriter w(history_path);
  // With A to E listed, a new folder F on top gives F, A, B, C, D; E falls past the fifth key and
  // is not written.
  for (size_t i = 0; i < list.size() && i < static_cast<size_t>(kTempDirHistoryCount); ++i) {
    w.put(kSectionOption, history_key(static_cast<int>(i) + 1), list[i]);
  }
  w.commit();  // a history that cannot be written is not reported
}

int check_memory_size(const std::string& t, uint32_t* kb) {
  if (t.empty()) return kMsgMemorySizeMissing;
  size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  uint64_t v = 0;
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
    v = v * 10 + static_cast<uint64_t>(t[i] - '0');
    // Capping at each digit keeps the next v * 10 + 9 near 10^12, far inside 64 bits, and a capped
    // value still fails the maximum check.
    if (v > kNumberCap) v = kNumberCap;
  }
  // "6 4" stops the digit loop after the 6 and is refused here at the 4, as is "64KB"; a format
  // error is therefore reported before a range error.
  for (; i < t.size(); ++i) {
    if (t[i] != ' ') return kMsgMemorySizeNotNumeric;
  }
  // Zero passes both range checks and is stored as 0.
  if (v >= 1 && v < kMemoryKbMin) return kMsgMemorySizeTooSmall;
  if (v > kMemoryKbMax) return kMsgMemorySizeTooLarge;
  *kb = static_cast<uint32_t>(v);
  return 0;
}

void EnvironmentPresenter::on_init() {
  view_.set_list(kIdEnvTempDir, read_temp_dir_history(history_path_));
  if (area_.environment_block) {
    view_.set_text(kIdEnvMemory, std::to_string(static_cast<uint32_t>(area_.environment_block->memory_kb)));
    view_.set_text(kIdEnvTempDir, area_.environment_block->temp_directory);
  }
}

void EnvironmentPresenter::on_ok() {
  uint32_t kb = 0;
  const std::string memory = view_.text(kIdEnvMemory);
  if (int msg = check_memory_size(memory, &kb)) {
    messages_.show(msg, kSevWarning);
    if (msg != kMsgMemorySizeMissing) view_.select_all(kIdEnvMemory);
    view_.focus(kIdEnvMemory);
    return;
  }
  const std::string folder = view_.text(kIdEnvTempDir);
  if (!area_.environment_block) area_.environment_block = EnvironmentBlock{};
  area_.environment_block->memory_kb = static_cast<int32_t>(kb);
  area_.environment_block->temp_directory = folder;
  std::vector<std::string> list = view_.list_items(kIdEnvTempDir);
  // A blank folder is stored in the block above but does not enter the history.
  if (folder.find_first_not_of(' ') != std::string::npos) {
    list = move_to_top(list, folder);
    view_.set_list(kIdEnvTempDir, list);
    view_.set_text(kIdEnvTempDir, folder);
  }
  write_temp_dir_history(history_path_, list);
  view_.close(1);
}

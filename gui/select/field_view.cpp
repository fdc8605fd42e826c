// The selection field view's presenter (field_view.h): its texts, and OK,
// which checks the position and length it shows (as the parameter window
// checks its numeric edits) and writes them into the compared or the
// comparing field of the selection dialog that opened it.
#include "gui/select/field_view.h"

#include <string>

#include "gui/edits/file_names.h"
#include "gui/preview/field_picking.h"
#include "gui/select/select_ids.h"

const LabelEntry kFieldViewLabels[] = {
    {kIdFieldViewCaption, "Record Selection Field - View", "レコード選択フィールド - 表示"},
    {kIdFieldViewPosition, "&Position:", "位置(&P):"},
    {kIdFieldViewLength, "&Length:", "長さ(&L):"},
    {kIdFieldViewContents, "&Contents:", "内容(&C):"},
    {kIdFieldViewOk, "OK", "OK"},
    {kIdFieldViewCancel, "Cancel", "キャンセル"},
    {kIdFieldViewHelp, "&Help", "ヘルプ(&H)"},
};
const size_t kFieldViewLabelCount = sizeof(kFieldViewLabels) / sizeof(kFieldViewLabels[0]);

namespace {

constexpr size_t kEditLimit = 32;

}  // namespace

void FieldViewPresenter::on_ok() {
  std::string position;
  std::string length;
  if (check_numeric_edit(messages_, &position, view_.text(kIdFieldViewPosition), kNumPosition, kEditLimit) < 0) {
    view_.select_all(kIdFieldViewPosition);
    view_.focus(kIdFieldViewPosition);
    return;
  }
  if (check_numeric_edit(messages_, &length, view_.text(kIdFieldViewLength), kNumLength, kEditLimit) < 0) {
    view_.select_all(kIdFieldViewLength);
    view_.focus(kIdFieldViewLength);
    return;
  }
  const bool compared = target_ == kPickTargetCompared;
  selection_.set_text(compared ? kIdSelComparedPosition : kIdSelComparingPosition, position);
  selection_.set_text(compared ? kIdSelComparedLength : kIdSelComparingLength, length);
  view_.close(1);
}

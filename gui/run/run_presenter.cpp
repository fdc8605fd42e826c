// The run dialog's presenter (run_presenter.h): completing the engine
// records, calling the engine (which runs inside drvoopen and pumps this
// dialog's events through pump()), progress ticks, Cancel reaching the
// engine through its cancel flag, the outcome turned into a message or the
// result box, and drvoclse. The window only forwards its events here.
#include "gui/run/run_presenter.h"

#include <cstring>

#include "gui/run/input_faults.h"
#include "gui/run/progress.h"
#include "gui/run/result_messages.h"
#include "gui/text/message_ids.h"

const LabelEntry kRunLabels[] = {
    {kTextRunCaption, "Processing status", "処理状況"},
    {kIdRunCancel, "Cancel", "キャンセル"},
    {kTextResultCaption, "Dravonix", "Dravonix"},
    {kTextFinished, "Finished Successfully.", "正常に終了しました。"},
    {kTextInputRecords, "Input Records:", "入力レコード数:"},
    {kTextOutputRecords, "Output Records:", "出力レコード数:"},
    {kTextDeletedRecords, "Deleted Records:", "削除レコード数:"},
    {kIdResultOk, "OK", "OK"},
};
const size_t kRunLabelCount = sizeof kRunLabels / sizeof kRunLabels[0];

namespace {

constexpr char kNoDirectory = 3;  // first byte of the hand-over text: no directory chosen

void call(const std::function<void()>& f) {
  if (f) f();
}

}  // namespace

RunPresenter::RunPresenter(RunView& view, GuiWorkArea& area, int process_kind, Messages& messages, Clock& clock,
                           Engine& engine, RunOwner owner)
    : view_(view), area_(area), process_(process_kind), messages_(messages), clock_(clock), engine_(engine),
      owner_(std::move(owner)) {}

RunPresenter::~RunPresenter() {
  // A dialog torn down with the program while the engine is open still
  // ends the request, so its work files and library go.
  if (engine_open_) engine_.close(&area_.drvo_func, &area_.drvo_prim, &area_.drvo_rec);
}

void RunPresenter::on_init() {
  // "Processing status - Sort": the process's name as the window's
  // language names it.
  const GuiLanguage lang = gui_language();
  std::string caption = label_text(kRunLabels, kRunLabelCount, kTextRunCaption, lang);
  if (process_ >= kProcSort && process_ <= kProcCopy) {
    caption += std::string(" - ") + string_text(process_name_id(process_), lang);
  }
  view_.set_title(caption);
  const RunSpecText& rs = *area_.current.run_spec_text;
  total_ = total_input_size(rs.input_names);
  pending_ = true;
  shown_ = 0;
  handover_ = area_.environment_block ? area_.environment_block->temp_directory : std::string();
  if (handover_.empty()) handover_ = std::string(1, kNoDirectory);
  view_.post_run();
  if (owner_.iconic) call(owner_.minimize_main);
}

void RunPresenter::refuse() {
  finished_ = true;
  failed_ = true;
  area_.run_success = false;
  view_.destroy();
  call(owner_.enable_param);
  call(owner_.focus_param_input);
}

void RunPresenter::bring_back_main() {
  // Iconic minimized the windows on purpose and brings the main window back
  // after the boxes; a batch run's box closes itself as the program ends.
  if (owner_.iconic || owner_.batch_mode) return;
  if (owner_.main_minimized && owner_.main_minimized()) call(owner_.activate_main);
}

void RunPresenter::on_run() {
  finished_ = false;
  failed_ = false;
  area_.run_success = true;
  DRVOKEY* key = nullptr;
  int param = 0;
  int refusal = complete_run_records(area_, process_, &buffers_, &key, &param);
  if (refusal != 0) {
    if (param) {
      messages_.show(refusal, {MessageParam::str(kStrCopy), MessageParam::str(param)});
    } else {
      messages_.show(refusal);
    }
    refuse();
    return;
  }
  area_.drvo_func = DRVOFUNC{};
  area_.drvo_rec = DRVOREC{};
  context_ = nullptr;
  engine_open_ = true;
  open_result_ = engine_.open(&area_.drvo_func, &area_.drvo_prim, &area_.drvo_rec, key, &area_.drvo_file,
                              &area_.drvo_opt, this);
  const DRVOREC& rec = area_.drvo_rec;
  // A Cancel that reached the engine while it waited in its set-up ends
  // the set-up as a failure without a result code: it is a cancel.
  if (open_result_ == -1 && cancel_sent_ && rec.result_code == 0) open_result_ = 1;
  if (open_result_ == -2) engine_open_ = false;
  if (open_result_ == 1) {
    finished_ = true;
    failed_ = true;
    area_.run_success = false;
  } else if (open_result_ == -1 || open_result_ == -2) {
    finished_ = true;
    bring_back_main();
    outcome_to_message(messages_, open_result_, rec, run_inputs());
    failed_ = true;
    area_.run_success = false;
  } else if (open_result_ == 0) {
    const SortContextPublished* ctx = rec.request_handle;
    if (ctx) {
      counts_.output = ctx->output_count;
      if (process_ == kProcCopy) {
        counts_.input = ctx->input_count;
        counts_.deleted = ctx->dropped_by_select;
      } else {
        counts_.input = ctx->record_sequence + ctx->dropped_by_select;
        counts_.deleted = ctx->suppressed_by_suppress + ctx->suppressed_by_sum + ctx->dropped_by_select;
      }
    }
    finished_ = true;
    if (shown_ < 100) {
      shown_ = 100;
      view_.set_progress(100);
    }
  } else {
    finished_ = true;
    bring_back_main();
    error_to_message(messages_, open_result_, rec.result_code, rec.sub_error_code);
    failed_ = true;
    area_.run_success = false;
  }
  view_.post_close();
}

RunInputs RunPresenter::run_inputs() const {
  const RunSpecText& rs = *area_.current.run_spec_text;
  const DRVOPRIM& p = area_.drvo_prim;
  RunInputs in;
  in.names = rs.input_names;
  in.record_length = rs.record_length;
  // A field mode makes the records text lines, whatever the record form.
  in.text_records = p.fieldmode != 0;
  in.separator = record_separator(p.linedlmt);
  in.byte_positions = p.fieldmode != FIELDMODE_SPLIT;
  const Definition& d = area_.current;
  if (d.sum_text) in.sum_items = d.sum_text->items;
  if (d.sum_block && d.sum_block->entries.size() == d.sum_block->count * sizeof(SummationField)) {
    in.sum_fields.resize(d.sum_block->count);
    std::memcpy(in.sum_fields.data(), d.sum_block->entries.data(), d.sum_block->entries.size());
  }
  return in;
}

void RunPresenter::tick() {
  const RunSpecText& rs = *area_.current.run_spec_text;
  ProgressInput in = read_progress(context_, rs.input_names.size(), process_, total_);
  int p = progress_percent(in);
  if (p != shown_) {
    shown_ = p;
    view_.set_progress(p);
  }
}

int RunPresenter::pump() {
  if (!context_ && area_.drvo_rec.request_handle) {
    context_ = area_.drvo_rec.request_handle;
    if (cancel_pending_) {
      context_->cancel_requested = 1;
      cancel_sent_ = true;
    }
  }
  if (pending_ && context_) {
    context_->gui_temp_directory = handover_.c_str();
    pending_ = false;
  }
  int handled = 0;
  const uint64_t now = clock_.milliseconds();
  if (!pumped_ || now - last_tick_ >= kPumpIntervalMs) {
    pumped_ = true;
    last_tick_ = now;
    tick();
    view_.process_events();
    handled = 1;
  }
  // The engine looks at its cancel flag only after a handled message.
  if (context_ && context_->cancel_requested == 1) handled = 1;
  return handled;
}

void RunPresenter::on_cancel() {
  SortContextPublished* ctx = context_ ? context_ : area_.drvo_rec.request_handle;
  if (ctx) {
    ctx->cancel_requested = 1;
    cancel_sent_ = true;
  } else if (!finished_) {
    cancel_pending_ = true;
  }
}

void RunPresenter::on_close() {
  if (open_result_ != -2 && engine_open_) {
    engine_open_ = false;
    close_result_ = engine_.close(&area_.drvo_func, &area_.drvo_prim, &area_.drvo_rec);
    if (close_result_ == -1) {
      bring_back_main();
      error_to_message(messages_, -1, area_.drvo_rec.result_code, area_.drvo_rec.sub_error_code);
      failed_ = true;
      area_.run_success = false;
      call(owner_.enable_param);
      call(owner_.focus_param_ok);
      view_.destroy();
      return;
    }
  }
  if (failed_) {
    call(owner_.enable_param);
  } else {
    bring_back_main();
    outcome_to_message(messages_, close_result_, area_.drvo_rec, run_inputs());
    view_.show_result_box(counts_, owner_.batch_mode);
    call(owner_.end_definition);
    call(owner_.focus_main);
    if (owner_.batch_mode) call(owner_.close_main);
  }
  if (owner_.iconic) call(owner_.activate_main);
  if (failed_) call(owner_.focus_param_ok);
  view_.destroy();
}

// The run dialog EXECUTION ("Processing status"): completes the engine
// records, runs the definition through the engine with progress and
// Cancel, reports the outcome and, after a success, shows the record
// counts and ends the definition.
//
//   on_init      caption, total input size, temporary-directory hand-over
//                pending, posts the run; with Iconic the main window is
//                minimized.
//   on_run       completes the records (refusals end the run at once:
//                message 538 for Copy with Suppress or Reverse), calls the
//                engine, then by its result: 1 (or a cancel that ended
//                the set-up) closes silently; -1 and -2 show the result's
//                message; 0 takes the record counts from the context and
//                shows 100 %. Posts the close.
//   pump         called by the engine inside its loops: takes the context
//                once it exists (setting a Cancel pressed before that),
//                hands the temporary directory over on the first call
//                whatever the dialog's visibility, and at most every
//                kPumpIntervalMs updates the bar and handles waiting
//                window events (paint, Cancel, the main window).
//   on_cancel    Cancel or Esc: the context's cancel flag, or remembered
//                until the context exists.
//   on_close     closes the engine (message after a failing close), then
//                either gives the parameter window its OK and Cancel back
//                (failure or cancel) or reports the summation outcome,
//                shows the result box, ends the definition and focuses
//                the main window (success; in batch mode the program then
//                ends). A run that succeeds while the user has minimized
//                the windows brings the main window back, with its
//                windows, before its boxes, so that they do not stand alone
//                on an empty desktop; with Iconic the program minimized
//                them itself and the main window comes back only at the
//                end, after the boxes. A failed or cancelled run makes
//                the parameter window the active window with its OK
//                focused as the dialog goes, whichever window the user
//                clicked last, so that the next Enter there runs the
//                definition again.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "gui/run/engine.h"
#include "gui/run/result_messages.h"
#include "gui/run/run_records.h"
#include "gui/services/messages.h"
#include "gui/services/system_services.h"
#include "gui/text/labels.h"
#include "gui/workarea/work_area.h"

// Control ids of EXECUTION and DMSUCCESS, and ids of their texts.
enum RunControlId : int {
  kIdRunCancel = 2,
  kIdProgressBar = 4020,
  kIdResultInput = 4022,
  kIdResultOutput = 4023,
  kIdResultDeleted = 4024,
  kIdResultOk = 1,
  kTextRunCaption = 9401,       // "Processing status"
  kTextResultCaption = 9402,    // "Dravonix"
  kTextFinished = 9403,         // "Finished Successfully."
  kTextInputRecords = 9404,
  kTextOutputRecords = 9405,
  kTextDeletedRecords = 9406,
};
extern const LabelEntry kRunLabels[];
extern const size_t kRunLabelCount;

struct RunCounts {
  uint64_t input = 0;
  uint64_t output = 0;
  uint64_t deleted = 0;
};

class RunView {
 public:
  virtual ~RunView() = default;
  virtual void set_title(const std::string& s) = 0;
  // The bar shows this percentage (0 to 100).
  virtual void set_progress(int percent) = 0;
  // Handles the window events waiting now (nested inside the engine).
  virtual void process_events() = 0;
  virtual void post_run() = 0;
  virtual void post_close() = 0;
  // The dialog goes away (after on_close or a refused run), once the
  // window asked to become active (the parameter or the main window) is.
  virtual void destroy() = 0;
  // The modal result box with the three counts; in batch mode it closes
  // itself. False when it cannot be shown.
  virtual bool show_result_box(const RunCounts& counts, bool batch) = 0;
};

// What the run needs of the parameter and main windows.
struct RunOwner {
  std::function<void()> enable_param;       // OK and Cancel of the parameter window again
  std::function<void()> focus_param_ok;     // the parameter window active, its OK focused
  std::function<void()> focus_param_input;  // focus the input combo
  std::function<void()> end_definition;     // post 4011 and close to the parameter window
  std::function<void()> focus_main;
  std::function<void()> close_main;         // batch mode: post close to the main window
  std::function<void()> minimize_main;      // Iconic: at the start of the run
  std::function<void()> activate_main;      // the main window back (with its windows), when minimized
  std::function<bool()> main_minimized;     // the main window is minimized now
  bool batch_mode = false;
  bool iconic = false;
};

constexpr uint64_t kPumpIntervalMs = 40;

class RunPresenter : public EnginePump {
 public:
  RunPresenter(RunView& view, GuiWorkArea& area, int process_kind, Messages& messages, Clock& clock,
               Engine& engine, RunOwner owner);
  ~RunPresenter() override;

  void on_init();
  void on_run();
  int pump() override;
  void on_cancel();
  void on_close();

  // State for the window layer and tests.
  int shown_percent() const { return shown_; }
  bool finished() const { return finished_; }
  bool failed() const { return failed_; }
  int open_result() const { return open_result_; }
  const RunCounts& counts() const { return counts_; }
  uint64_t total() const { return total_; }
  bool handover_pending() const { return pending_; }
  const std::string& handover_text() const { return handover_; }

 private:
  void refuse();
  void bring_back_main();
  void tick();
  RunInputs run_inputs() const;

  RunView& view_;
  GuiWorkArea& area_;
  int process_;
  Messages& messages_;
  Clock& clock_;
  Engine& engine_;
  RunOwner owner_;
  RunBuffers buffers_;
  std::string handover_;          // the directory text handed to the engine (first byte 3: none)
  SortContextPublished* context_ = nullptr;
  bool pending_ = false;          // hand-over still to do
  bool cancel_pending_ = false;   // Cancel pressed before the context existed
  bool cancel_sent_ = false;
  bool finished_ = false;
  bool failed_ = false;
  bool engine_open_ = false;      // open was called and close not yet
  bool pumped_ = false;
  int open_result_ = 0;
  int close_result_ = 0;
  int shown_ = 0;
  uint64_t total_ = 0;
  uint64_t last_tick_ = 0;
  RunCounts counts_;
};

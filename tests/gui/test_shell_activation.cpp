// The window that takes the activation back after the main window comes
// back from a minimize: scripts of activations, minimizes, restores and the
// settling after them, with what the keeper answers at each step.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "gui/shell/activation_keeper.h"

namespace test_shell_activation {
namespace {

// The windows of the scripts.
constexpr int kMain = 1;
// Window numbers start at 1 because 0 is the keeper's answer for nothing to activate.
constexpr int kSort = 2;
constexpr int kDialog = 3;  // a dialog or message box over the Sort window
constexpr int kBox = 4;     // another box, opened after the restore

// kRestore asks the keeper which window to activate; kProgramRestore tells it that the program has
// shown the windows itself and gets no answer. kSettle ends the time in which the main window's
// activation is still answered with the old window.
enum class Do { kActivate, kMinimize, kRestore, kProgramRestore, kSettle, kClose };

// One event of a script. The steps of a case share one keeper, so what a step answers depends on
// those before it.
struct Step {
  Do what;
  int window = 0;  // kActivate, kClose
  int want = 0;    // what kActivate and kRestore answer
};

// The default of 0 means the activation is let stand.
Step activate(int w, int want = 0) { return {Do::kActivate, w, want}; }
Step minimize() { return {Do::kMinimize}; }
Step restore(int want) { return {Do::kRestore, 0, want}; }
Step program_restore() { return {Do::kProgramRestore}; }
Step settle() { return {Do::kSettle}; }
Step close(int w) { return {Do::kClose, w}; }

// The last window active before the minimize is the one to return to. After restore(kSort) an
// activation of the main window is answered with kSort, as often as it comes, until kSort is
// active, another window is taken or the time is settled. From then on activations are recorded
// again: activate(kMain, 0) followed by a minimize makes the next restore answer 0.
TEST(ActivationKeeper, TheWindowThatHadTheActivationHasItBack) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"the Sort window had it", {activate(kMain), activate(kSort), minimize(), restore(kSort)}},
      {"a dialog over the Sort window had it",
       {activate(kSort), activate(kDialog), minimize(), restore(kDialog)}},
      {"the main window had it: nothing to do", {activate(kSort), activate(kMain), minimize(), restore(0)}},
      {"nothing was ever active", {minimize(), restore(0)}},
      {"the window that had it closed while minimized", {activate(kSort), minimize(), close(kSort), restore(0)}},
      {"activations while minimized are not the user's (a task bar's, the window manager's)",
       {activate(kSort), minimize(), activate(kMain), activate(kBox), restore(kSort)}},
      {"no restore without a minimize (a minimize a dialog took instead)", {activate(kDialog), restore(0)}},
      {"the window manager activates the main window before the Sort window is back: asked again",
       {activate(kSort), minimize(), restore(kSort), activate(kMain, kSort), activate(kMain, kSort), activate(kSort),
        activate(kMain, 0), minimize(), restore(0)}},
      {"the window manager's activation never comes: settled by time",
       {activate(kSort), minimize(), restore(kSort), settle(), activate(kMain, 0), minimize(), restore(0)}},
      {"settled, a click on the main window counts",
       {activate(kSort), minimize(), restore(kSort), activate(kSort), settle(), activate(kMain, 0), minimize(),
        restore(0)}},
      {"another window taken while settling ends it",
       {activate(kSort), minimize(), restore(kSort), activate(kBox), activate(kMain, 0), activate(kBox), minimize(),
        restore(kBox)}},
      {"the program brings the windows back itself and activates its box: that counts",
       {activate(kSort), minimize(), program_restore(), activate(kBox), activate(kMain), minimize(), restore(0)}},
      {"the program brought them back: activations count again, nothing is asked for",
       {activate(kSort), minimize(), program_restore(), activate(kMain, 0), activate(kDialog), minimize(),
        restore(kDialog)}},
      {"a second minimize and restore",
       {activate(kSort), minimize(), restore(kSort), activate(kSort), settle(), activate(kDialog), minimize(),
        restore(kDialog)}},
  };
  for (const Case& c : cases) {
    // A new keeper for each case, so no remembered window leaks from one script into the next.
    ActivationKeeper keeper(kMain);
    std::set<int> open = {kMain, kSort, kDialog, kBox};
    // Steps are numbered from 1 in the failure text.
    int n = 0;
    for (const Step& s : c.steps) {
      ++n;
      switch (s.what) {
        case Do::kActivate:
          EXPECT_EQ(keeper.on_activated(s.window), s.want) << c.what << ", step " << n;
          break;
        case Do::kMinimize: keeper.on_minimized(); break;
        case Do::kRestore:
          // The keeper keeps no list of open windows; it asks through this function at restore
          // time, and a window that has gone gives 0.
          EXPECT_EQ(keeper.on_restored([&open](int w) { return open.count(w) > 0; }), s.want)
              << c.what << ", step " << n;
          break;
        case Do::kProgramRestore: keeper.on_restored_by_program(); break;
        case Do::kSettle: keeper.on_settled(); break;
        // The keeper is not told of the close, which makes the question at the restore the one
        // place where it can find out.
        case Do::kClose: open.erase(s.window); break;
      }
    }
  }
}

}  // namespace
}  // namespace test_shell_activation

// The guard over what a thread shows, checked in builds with assertions.
//
// A request's thread shows everything a caller can see in one order: the
// messages it puts, the window messages it pumps, the work files it makes.
// Where something that must show first is still under way elsewhere (the
// engine's output write-behind: a block's write on a helper, whose window
// message and failure message come before anything the filling of the
// next block shows), the thread holds back: show_guard_hold, until
// show_guard_release. Every such sink calls show_guard_check, which stops
// the program with the sink's name on standard error when the calling
// thread holds back, so that a path that would show something too early
// fails the first test that takes it instead of changing an order
// silently. A few sinks may come while the thread holds back, because
// their order against what is under way does not show (a window message
// pumped while waiting for a helper, or for a work-file read that goes
// ahead of the write): they run inside a ShowGuardAside.
//
// The guard is the calling thread's own: helpers hold nothing back and
// never reach a sink. A build without assertions (NDEBUG) keeps no state
// and checks nothing: every call is empty.
//
//   show_guard_hold / show_guard_release  begin and end holding back
//   show_guard_held     the calling thread holds back
//   show_guard_check    a sink: stops the program when the thread holds back
//   ShowGuardAside      a scope in which the thread holds nothing back
#pragma once

// Whether this build checks the guard (assertions on).
#ifdef NDEBUG
constexpr bool kShowGuardChecked = false;
#else
constexpr bool kShowGuardChecked = true;
#endif

#ifdef NDEBUG

inline void show_guard_hold() {}
inline void show_guard_release() {}
inline bool show_guard_held() { return false; }
inline void show_guard_check(const char* /*sink*/) {}

#else

// The calling thread holds back what it shows from now on. REQUIRES: it
// does not already.
void show_guard_hold();
// It no longer does (nothing when it did not).
void show_guard_release();
// True while the calling thread holds back.
bool show_guard_held();
// A sink named `sink` ("msg_put") is reached: when the calling thread
// holds back, prints "show_guard: <sink> reached while held back" on
// standard error and aborts.
void show_guard_check(const char* sink);

#endif

// Inside its scope the calling thread holds nothing back; what it held
// before comes back at the scope's end.
class ShowGuardAside {
 public:
  ShowGuardAside() : held_(show_guard_held()) {
    if (held_) show_guard_release();
  }
  ~ShowGuardAside() {
    if (held_) show_guard_hold();
  }
  ShowGuardAside(const ShowGuardAside&) = delete;
  ShowGuardAside& operator=(const ShowGuardAside&) = delete;

 private:
  bool held_;  // the thread held back when the scope began
};

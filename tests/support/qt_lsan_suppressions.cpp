// LeakSanitizer suppressions built into the Qt widget tests: fontconfig
// keeps a small cache for the life of the process (allocated when Qt's
// offscreen platform first loads fonts), which is no leak of ours. The
// sanitizer runtime calls this function when it starts; without the
// sanitizers nothing calls it.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\n";
}

// SortControl: our stand-in for the sort control that the sample drives.
//
// The real control is an ActiveX control, which does not exist on Linux; it
// is not part of this suite. This stand-in understands exactly the dispatch
// ids the sample uses and runs its sort through the control's own engine
// edition, dvxdrvo, loaded by the edition's load stub (dvx_stub_ocx):
//
//   put 4   input file name (string)
//   put 8   output file name (string)
//   put 16  the longest line, its line end included, in bytes (16-bit)
//   put 15  the sort's memory size in kilobytes, 0 for the engine's own
//           sizing (16-bit)
//   call 34 sorts the input's text lines (ended by LF) into the output,
//           each whole line its key, in byte order
//   get 23  the result: 0 success, else the engine's result code (or the
//           load stub's, when the engine could not be started)
//   get 24  the engine's sub-error code of that result
//
// Any other id, or a value of the wrong kind, throws std::invalid_argument.
#pragma once

#include <string>

#include "samples/activex/dispatch.h"

class SortControl : public Dispatch {
 public:
  enum : int {
    kInputFile = 4,
    kOutputFile = 8,
    kMemorySize = 15,
    kLineLength = 16,
    kError = 23,
    kDetail = 24,
    kSort = 34,
  };

  void put(int dispatch_id, const DispatchValue& value) override;
  DispatchValue get(int dispatch_id) override;
  void invoke(int dispatch_id) override;

 private:
  void sort();

  std::string input_;
  std::string output_;
  int16_t line_length_ = 0;
  int16_t memory_kb_ = 0;
  int32_t error_ = 0;
  int32_t detail_ = 0;
};

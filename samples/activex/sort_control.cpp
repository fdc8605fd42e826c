// The sort control stand-in (sort_control.h): each sort is one classic
// request through the control's engine edition, files on both sides.
#include "samples/activex/sort_control.h"

#include <stdexcept>

#include "dravonix/drvo.h"

namespace {

template <typename T>
T value_of(const DispatchValue& value, int dispatch_id) {
  if (const T* v = std::get_if<T>(&value)) return *v;
  throw std::invalid_argument("dispatch id " + std::to_string(dispatch_id) + ": wrong kind of value");
}

}  // namespace

void SortControl::put(int dispatch_id, const DispatchValue& value) {
  switch (dispatch_id) {
    case kInputFile: input_ = value_of<std::string>(value, dispatch_id); return;
    case kOutputFile: output_ = value_of<std::string>(value, dispatch_id); return;
    case kLineLength: line_length_ = value_of<int16_t>(value, dispatch_id); return;
    case kMemorySize: memory_kb_ = value_of<int16_t>(value, dispatch_id); return;
    default: throw std::invalid_argument("no property to put: dispatch id " + std::to_string(dispatch_id));
  }
}

DispatchValue SortControl::get(int dispatch_id) {
  switch (dispatch_id) {
    case kError: return error_;
    case kDetail: return detail_;
    default: throw std::invalid_argument("no property to get: dispatch id " + std::to_string(dispatch_id));
  }
}

void SortControl::invoke(int dispatch_id) {
  if (dispatch_id != kSort) throw std::invalid_argument("no method: dispatch id " + std::to_string(dispatch_id));
  sort();
}

void SortControl::sort() {
  DRVOFUNC func{};
  DRVOPRIM prim{};
  DRVOREC rec{};
  DRVOFILE file{};
  DRVOOPT opt{};
  prim.function = 's';
  prim.recform = 0;       // text records
  prim.fieldmode = 244;   // fixed positions: no key given, the whole line is the key
  prim.linedlmt = 1;      // lines end in LF
  prim.reclen = line_length_ > 0 ? static_cast<uint32_t>(line_length_) : 0;
  prim.memsize = memory_kb_ > 0 ? static_cast<uint32_t>(memory_kb_) * 1024u : 0;

  // The input list: one name (a NameList ends in its names).
  alignas(NameList) unsigned char input_block[sizeof(NameList) + sizeof(const char*)] = {};
  auto* inputs = reinterpret_cast<NameList*>(input_block);
  inputs->count = 1;
  inputs->names[0] = input_.c_str();
  file.input_list = inputs;
  file.output_name = output_.c_str();

  // Files stand on both sides, so drvoopen does the whole sort; drvoclse
  // ends the request. The first failure's codes are the result.
  const int32_t opened = drvoopen(DRVO_WORD_1160, &func, &prim, &rec, nullptr, &file, &opt);
  error_ = opened == 0 ? 0 : (rec.result_code != 0 ? rec.result_code : opened);
  detail_ = rec.sub_error_code;
  if (opened == -2) return;  // nothing was started
  const int32_t closed = drvoclse(DRVO_WORD_1160, &func, &prim, &rec);
  if (error_ == 0 && closed != 0) {
    error_ = rec.result_code != 0 ? rec.result_code : closed;
    detail_ = rec.sub_error_code;
  }
}

// Late-bound calls into a control, by dispatch id.
//
// The sample program drives its sort control only through these three
// calls, the way an automation client drives an ActiveX control: a property
// is put or got by its dispatch id, a method is invoked by its id. A value
// is a string, a 16-bit or a 32-bit integer. A call the control does not
// understand throws std::invalid_argument; the sample does not catch it, so
// such an error ends the program.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

using DispatchValue = std::variant<std::monostate, int16_t, int32_t, std::string>;

class Dispatch {
 public:
  virtual ~Dispatch() = default;
  virtual void put(int dispatch_id, const DispatchValue& value) = 0;
  virtual DispatchValue get(int dispatch_id) = 0;
  virtual void invoke(int dispatch_id) = 0;
};

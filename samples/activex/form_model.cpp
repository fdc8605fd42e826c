// Form1's behaviour (form_model.h).
#include "samples/activex/form_model.h"

#include <cstdio>
#include <memory>

namespace {

// A DispatchValue may hold either integer width, so both are tried; a 16-bit code widens to 32
// bits, and a string or empty value gives 0.
int32_t as_code(const DispatchValue& value) {
  if (const int32_t* v = std::get_if<int32_t>(&value)) return *v;
  if (const int16_t* v = std::get_if<int16_t>(&value)) return *v;
  return 0;
}

// unique_ptr skips its deleter for a null pointer, so a failed fopen never reaches fclose.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

void on_load(FormModel& form) {
  form.input_name = "./sortin.txt";
  form.output_name = "./sortout.txt";
  form.error_value.clear();
  form.detail_value.clear();
}

void on_sort(FormModel& form, Dispatch& control) {
  form.result_colours = {kBlack, kWhite};
  control.put(4, form.input_name);
  control.put(8, form.output_name);
  // The int16_t matters: a plain 100 would be held as int32_t, which SortControl rejects by
  // throwing. All four puts must precede invoke(34), which sorts with the values then stored.
  control.put(16, int16_t{100});
  control.put(15, int16_t{0});
  control.invoke(34);

  const int32_t error = as_code(control.get(23));
  const int32_t detail = as_code(control.get(24));
  form.error_value = std::to_string(error);
  form.detail_value = std::to_string(detail);
  form.result_colours = {kWhite, error == 0 ? kBlue : kRed};

  if (as_code(control.get(23)) == 0) form.output_view_enabled = true;
}

std::vector<std::string> first_lines(const std::string& path) {
  std::vector<std::string> lines;
  // The file is closed on every way out, a failed read included.
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return lines;
  std::string line;
  // An int, not a char, so that a 0xFF byte stays distinct from EOF.
  int c;
  bool open_line = false;
  while (lines.size() < kViewLines && (c = std::fgetc(file.get())) != EOF) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      line.clear();
      open_line = false;
    } else {
      line.push_back(static_cast<char>(c));
      open_line = true;
    }
  }
  // Keeps a last line without LF: "a\nb" gives "a" and "b", while "a\n" gives only "a".
  if (open_line && lines.size() < kViewLines) lines.push_back(line);
  return lines;
}

void view_input(FormModel& form) { form.input_lines = first_lines(form.input_name); }
void view_output(FormModel& form) { form.output_lines = first_lines(form.output_name); }

// Record put routines with reconstruction (put_rebuilt.cpp): the input
// record is first rebuilt from SortContext.reconstruction_table. Call form
// and results as put_record.h says.
#pragma once

#include <cstdint>

struct SortContext;

int64_t put_rebuilt_fixed(SortContext* ctx, const uint8_t* record, uint8_t* destination);
int64_t put_rebuilt_variable(SortContext* ctx, const uint8_t* record, uint8_t* destination);
int64_t put_rebuilt_text(SortContext* ctx, const uint8_t* record, uint8_t* destination);
int64_t put_rebuilt_text_split(SortContext* ctx, const uint8_t* record, uint8_t* destination);

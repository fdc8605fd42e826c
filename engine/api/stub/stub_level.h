// The interface version word: which words the engine accepts and the layout
// level each one stands for (module kzr0drvovl of the load stub).
//
// Only the high 16 bits of a word count. The parameter checks compare the
// layout level, never the word itself, so two words with one level (0x1110
// and 0x1151 both give 8) enable the same fields.
#pragma once

#include <cstdint>

// 0 when the word is one the engine accepts, -1 otherwise.
int check_interface_level(uint32_t word);

// The layout level of an accepted word (0, 1, 3, 4, 5, 6, 8, 9, 100, 102),
// -1 for any other word. No word yields 2 or 7.
int interface_level_index(uint32_t word);

// true when the word selects the extended records and kzr5ex_init
// (top four bits 2); says nothing about whether the word is accepted.
bool interface_word_is_extended(uint32_t word);

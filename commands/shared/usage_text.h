// The usage texts of the commands, written to the standard error stream.
#pragma once

// Whole texts, NUL-terminated (exposed for the tests).
extern const char kDravoUsageText[];
extern const char kDravoexUsageText[];

void print_dravo_usage();
void print_dravoex_usage();

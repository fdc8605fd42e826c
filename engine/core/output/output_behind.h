// The output write-behind of a sort (output_behind.cpp).
#pragma once

struct SortContext;

// kzr5octl's block loop with each full block's plug-in write done on a
// helper while the next block is filled. Answers 1 when the request does
// not qualify (the caller then runs the plain loop; nothing has happened),
// else what the plain loop would answer: 0, or -1 after a reported
// failure or a cancel. The output files are open; the answer 0 means the
// loop ended with the flush call and the files still have to be closed.
int output_behind_run(SortContext* ctx);

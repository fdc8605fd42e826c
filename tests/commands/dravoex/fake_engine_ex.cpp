// Stand-in engine library for the dravoex program tests. kzr5ex_init
// writes the extended records it received, as "name=value" lines
// (ex_record_dump.h, after the interface word and whether a memory area
// came), to the file named by DVXTEST_ENGINE_DUMP, and then behaves as
// DVXTEST_ENGINE_PLAN says (the plan words are in
// support/stand_in_engine.h); kzr5term appends "term".
#include "dravonix/drvo.h"
#include "ex_record_dump.h"
#include "support/stand_in_engine.h"

int32_t kzr5ex_init(uint32_t word, DRVOFUNC*, void* prim, DRVOREC* rec, DRVOKEY* key, void* file, void* opt) {
  const auto& p = *static_cast<DRVOPRIM_EX*>(prim);
  stand_in::dump(stand_in::dump_head(word, p.memarea) +
                 dravoextest::dump_text(dravoextest::dump_records(p, key, *static_cast<DRVOFILE_EX*>(file),
                                                                  *static_cast<DRVOOPT_EX*>(opt))));
  return stand_in::answer_init(rec);
}

int32_t kzr5term(void*, DRVOREC*) { return stand_in::answer_term(); }

int32_t kzr5chkp(DRVOREC*) { return -1; }
int32_t kzr5chkg(DRVOREC*) { return -1; }
int32_t kzr5chkm(DRVOREC*) { return -1; }

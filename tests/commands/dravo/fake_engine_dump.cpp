// Stand-in engine library for the dravo command tests. kzr5init writes the
// records it received, as "name=value" lines (record_dump.h, after the
// interface word and whether a memory area came), to the file named by
// DVXTEST_ENGINE_DUMP, and then behaves as DVXTEST_ENGINE_PLAN says (the
// plan words are in support/stand_in_engine.h); kzr5term appends "term".
#include "dravonix/drvo.h"
#include "record_dump.h"
#include "support/stand_in_engine.h"

int32_t kzr5init(uint32_t word, DRVOFUNC*, void* prim, DRVOREC* rec, DRVOKEY* key, void* file, void* opt) {
  const auto& p = *static_cast<DRVOPRIM*>(prim);
  stand_in::dump(stand_in::dump_head(word, p.memarea) +
                 dravotest::dump_text(dravotest::dump_records(p, key, *static_cast<DRVOFILE*>(file),
                                                              *static_cast<DRVOOPT*>(opt))));
  return stand_in::answer_init(rec);
}

int32_t kzr5term(void*, DRVOREC*) { return stand_in::answer_term(); }

int32_t kzr5chkp(DRVOREC*) { return -1; }
int32_t kzr5chkg(DRVOREC*) { return -1; }
int32_t kzr5chkm(DRVOREC*) { return -1; }

// The load stub of the sort control's edition: with no engine named in the
// machine store it loads its own edition, dvxdrvo.
#include "engine/api/stub/stub_edition.h"

const char* stub_default_engine_name() { return "dvxdrvo.dll"; }

// The ordinary edition's load stub: without a DLL_Name in the machine store
// there is no engine to load.
#include "engine/api/stub/stub_edition.h"

const char* stub_default_engine_name() { return nullptr; }

// What the load stub of each engine edition does differently.
//
// The engine is delivered twice from the same sources: the ordinary edition
// dvxsort and the edition dvxdrvo for the sort control. Their load stubs
// differ in one rule only, which this header names; each edition links its
// own definition (stub_edition_sort.cpp, engine/activex/stub_edition_ocx.cpp).
#pragma once

// The engine library the stub loads when the machine store names none (the
// key cannot be opened, or DLL_Name is missing or empty): a logical library
// name, or nullptr when the edition then fails to load (the ordinary one).
const char* stub_default_engine_name();

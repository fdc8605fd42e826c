// The precompiled header of the test programs (cmake/DvxHelpers.cmake):
// GoogleTest and the standard headers most test files include. Every test
// file still includes what it uses; this only spares each compile the
// parsing of these. It is compiled once per build and reused by every
// test program, so it must stay free of the suite's own headers, whose
// changes would rebuild all tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

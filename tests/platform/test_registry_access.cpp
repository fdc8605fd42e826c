// Opening a key of the registry store for changing: refused for a missing
// store or key before anything is written; a key that exists only as the
// parent of another section counts as there.
#include <gtest/gtest.h>

#include <string>

#include "platform/registry.h"
#include "support/testenv.h"

namespace test_registry_access {
namespace {

TEST(RegistryAccess, OpenForWriteNeedsTheStoreAndTheKey) {
  testenv::TempDir dir;
  const std::string store = dir.file("machine.ini");
  testenv::ScopedEnv hklm("DRAVONIX_HKLM", store.c_str());
  EXPECT_EQ(reg_open_key_for_write(REG_MACHINE, "SOFTWARE\\Talvera\\Dravomat"), REG_NO_STORE);

  testenv::write_file(store, "[SOFTWARE\\Talvera\\Dravomat\\Sub]\nA=sz:1\n");
  struct Case {
    const char* key;
    int status;
  } cases[] = {
      {"SOFTWARE\\Talvera\\Dravomat\\Sub", REG_OK},
      {"software\\talvera\\dravomat", REG_OK},
      {"SOFTWARE\\Talvera\\Other", REG_NO_KEY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(reg_open_key_for_write(REG_MACHINE, c.key), c.status);
  }
  // Opening changes nothing.
  EXPECT_EQ(testenv::read_file(store), "[SOFTWARE\\Talvera\\Dravomat\\Sub]\nA=sz:1\n");
}

}  // namespace
}  // namespace test_registry_access

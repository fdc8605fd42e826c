// Owner names of the Btrieve interface library. An owner name guards a
// file like a password, so a file never holds it: it holds a random 16-byte
// salt and PBKDF2-HMAC-SHA256 of the name under that salt (10,000 rounds,
// 32 bytes). An open hashes the name it is given under the file's salt and
// compares the two hashes in constant time. The same name gives another
// hash in every file, so two files cannot be matched by their hashes.
//
//   owner_salt  16 random bytes from the system (getrandom).
//   owner_hash  the stretched hash of a name under a salt.
//   same_hash   constant-time comparison.
#include <sys/random.h>

#include <cerrno>

#include "plugins/btrieve/standin/btrv_standin.h"
#include "plugins/btrieve/standin/sha256.h"

namespace btrv {

bool owner_salt(uint8_t salt[kSaltSize]) {
  size_t have = 0;
  while (have < kSaltSize) {
    const ssize_t got = getrandom(salt + have, kSaltSize - have, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    have += static_cast<size_t>(got);
  }
  return true;
}

void owner_hash(const char* name, size_t length, const uint8_t salt[kSaltSize],
                uint8_t hash[kOwnerHashSize]) {
  pbkdf2_sha256(name, length, salt, kSaltSize, kOwnerRounds, hash, kOwnerHashSize);
}

bool same_hash(const uint8_t* a, const uint8_t* b, size_t length) {
  uint8_t differ = 0;
  for (size_t i = 0; i < length; ++i) differ |= static_cast<uint8_t>(a[i] ^ b[i]);
  return differ == 0;
}

}  // namespace btrv

// ASCII and EBCDIC translation tables of the three EBCDIC variants
// (the request's ebcdic_variant, the commands' altmode 0, 1, 2), shared by
// the engine's character key encoders and the commands' constant encoder.
#pragma once

#include <array>
#include <cstdint>

// T: EBCDIC byte to ASCII byte (0x1A: no equivalent).
extern const std::array<std::array<uint8_t, 256>, 3> ebcdic_to_ascii_table;
// U: ASCII byte to EBCDIC byte (the inverse of T; 0x3F where T gives none).
extern const std::array<std::array<uint8_t, 256>, 3> ascii_to_ebcdic_table;

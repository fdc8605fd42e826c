/* Field type codes and the small byte vocabularies that go with a key.
 *
 * One byte names the data type of every key, selection operand, summation
 * field and reconstruction literal (161 to 240): KeyEntry.type of the
 * public key list, the type bytes of the selection, reconstruction and
 * summation records, and the type names of both commands. The same codes
 * serve all four uses; which uses a type admits is settled by the engine's
 * table builders, and how each type becomes an order-preserving key image
 * by its encoders. The three-letter names are the ones the front ends
 * write ("asc", "pdl", ...). Codes not listed here are refused by the
 * engine's encoder choice (kzr1setf).
 *
 * The order byte (KeyEntry.order), the key option bits (KeyEntry.options)
 * and the character form byte go with them, and so do the other bytes the
 * front ends write into the records of a request: the operator, action
 * and operand-kind bytes of a selection condition, the kind byte of a
 * reconstruction item and the text field mode. Each vocabulary is one byte:
 * in C++ the enumerations have uint8_t as their type; C sees plain
 * enumerations of the same values.
 *
 * Declarations only: no routine lives here. */
#ifndef DRAVONIX_DVXFIELD_H
#define DRAVONIX_DVXFIELD_H

#include <stdint.h>

#ifdef __cplusplus
#define DVX_BYTE_ENUM(name) enum name : uint8_t
#else
#define DVX_BYTE_ENUM(name) enum name
#endif

/* FieldTypeCode: the type byte of a field. */
DVX_BYTE_ENUM(FieldTypeCode) {
  FT_ASC = 161,           /* "asc": characters in the record's code (form 0 plain, 1 locale collation, 2 Shift-JIS characters) */
  FT_ZDL = 162,           /* "zdl": signed zoned decimal, sign in the last byte */
  FT_ALS = 163,           /* "als": sign character, then digits */
  FT_ATS = 164,           /* "ats": digits, then a sign character */
  FT_ALO = 165,           /* "alo": zoned decimal, sign in the first byte */
  FT_ATO = 166,           /* "ato": zoned decimal, sign in the last byte (keys as zdl) */
  FT_ZDU = 167,           /* "zdu": unsigned zoned decimal */
  FT_DIGITS_SIGN = 168,   /* one digit per byte, then a sign byte (0x0D negative) */
  FT_DIGITS = 169,        /* one digit per byte, unsigned */
  FT_AZU = 170,           /* "azu": unsigned zoned decimal */
  FT_FBM = 172,           /* "fbm": signed binary, least significant byte first */
  FT_UFL = 173,           /* "ufl": unsigned binary, least significant byte first */
  FT_UFM = 174,           /* "ufm": unsigned binary, least significant byte first */
  FT_PDU = 175,           /* "pdu": unsigned packed decimal, every nibble a digit */
  FT_EBC = 177,           /* "ebc": characters compared in EBCDIC order */
  FT_SJI = 179,           /* "sji": Shift-JIS characters (also kanji keys) */
  FT_BIT = 193,           /* "bit": one byte under a mask */
  FT_FBI = 194,           /* "fbi": signed binary, most significant byte first */
  FT_IFL = 195,           /* "ifl": floating point, least significant byte first */
  FT_MFL = 196,           /* "mfl": floating point, least significant byte first */
  FT_PDL = 197,           /* "pdl": signed packed decimal, sign nibble last (B, D negative) */
  FT_UFB = 198,           /* "ufb": unsigned binary, most significant byte first */
  FT_FBL = 199,           /* "fbl": signed binary, least significant byte first */
  FT_PDF = 200,           /* "pdf": packed decimal with sign nibble F */
  FT_COL = 202,           /* "col": characters ranked by a 256-byte user collating table */
  FT_KANJI_FIELD = 203,   /* kanji field ("euc" reading type); an image only as a kanji key */
  FT_YYC = 209,           /* "yyc": two-digit year in characters (2 bytes; 4 under code sets 240, 242) */
  FT_YYZ = 210,           /* "yyz": two-digit year, zoned (2 bytes) */
  FT_YYP = 211,           /* "yyp": two-digit year, packed (2 bytes) */
  FT_YYD = 212,           /* "yyd": two-digit year, one packed byte */
  FT_UC2 = 213,           /* "uc2": UTF-16 little endian */
  FT_UC2_BE = 214,        /* UTF-16 big endian (written for "uc2" when the commands' byte order is big endian) */
  FT_UT8 = 215,           /* "ut8": UTF-8 (form 0 bytes, 1 locale collation, 2 characters) */
  FT_VOK = 218,           /* "vok": the maker's kanji code */
  FT_RESERVED_222 = 222,  /* reserved: image space is planned, no encoder exists */
  FT_RESERVED_223 = 223,  /* reserved: as 222 */
  FT_COPY = 236,          /* internal: copy of record bytes carried behind the key image */
  FT_INPUT_ORDER = 238,   /* internal: input-order key, the 8-byte record sequence number */
  FT_RECORD_CHECK = 239,  /* internal: record-check entry; no builder makes one, skipped by the text-field check */
  FT_FIRST_LAST = 240,    /* internal: first/last key, the 8-byte record sequence number */
};

/* Order byte of a key (KeyEntry.order, and of the encoder calls). The
 * sequence entries and copy entries carry 0. */
DVX_BYTE_ENUM(KeyOrder) {
  ORDER_NONE = 0x00,        /* sequence keys and copy entries */
  ORDER_ASCENDING = 0x10,
  ORDER_DESCENDING = 0x20,  /* the finished image part is complemented */
};

/* Option bits of a key (KeyEntry.options; the engine's KeyDescriptor
 * attributes: text key options, kanji flag) and the option byte of a
 * selection entry, which the text encoders read the same way. */
DVX_BYTE_ENUM(KeyAttributeBit) {
  KEYATTR_SKIP_BLANKS = 0x01,   /* blanks and tabs at the start of the field are not part of the key */
  KEYATTR_DICTIONARY = 0x02,    /* only letters, digits and blanks count */
  KEYATTR_NO_CONTROLS = 0x04,   /* control characters are dropped */
  KEYATTR_FOLD_CASE = 0x08,     /* lower case compared as upper case */
  KEYATTR_ARITHMETIC = 0x10,    /* the field compares as a signed decimal number */
  KEYATTR_KANJI = 0x20,         /* kanji key: the extra word points to the engine's DVKANJI copy */
  KEYATTR_TEXT_NUMBER_IN = 0x40,  /* classic caller's spelling of "text part then number part" */
  KEYATTR_TEXT_NUMBER = 0x80,   /* text part, then number part (the builders store 0x40 as 0x80) */
};

/* Character form byte of keys and selection entries. */
DVX_BYTE_ENUM(CharacterForm) {
  CHARFORM_PLAIN = 0,      /* byte-wise */
  CHARFORM_COLLATE = 1,    /* locale collation (UTF-8 text keys only; otherwise no image) */
  CHARFORM_CHARS = 2,      /* character-wise: 2 image bytes a Shift-JIS character, 3 a UTF-8 character */
};

/* Operator byte of a selection condition. */
DVX_BYTE_ENUM(SelectOperator) {
  SELOP_EQ = 209,
  SELOP_NE = 210,
  SELOP_GT = 211,
  SELOP_GE = 212,
  SELOP_LT = 213,
  SELOP_LE = 214,
};

/* Action bytes of a selection condition (true and false action). */
DVX_BYTE_ENUM(SelectAction) {
  SELACT_KEEP = 230,  /* keep the record and stop */
  SELACT_DROP = 231,  /* drop it and stop */
  SELACT_JUMP = 232,  /* go on at the condition named by the target */
  SELACT_NEXT = 233,  /* go on with the next condition */
};

/* Operand-2 kinds of a selection condition other than a field's
 * FieldTypeCode. */
DVX_BYTE_ENUM(SelectOperandKind) {
  SELKIND_CONSTANT = 241,       /* operand 2 is a constant of operand 1's type */
  SELKIND_RECORD_NUMBER = 242,  /* operand 2 is the record number (extended interface) */
};

/* Kind byte of a reconstruction item. */
DVX_BYTE_ENUM(ReconstructionKind) {
  RECON_FIELD = 240,      /* a field: source position (split text: field number) and length */
  RECON_CONSTANT = 241,   /* a constant of `length` bytes */
  RECON_TYPED = 242,      /* extended only: a literal kept with its type */
  RECON_CONVERTED = 243,  /* extended only: a type conversion (converted length always 0) */
  RECON_TO_END = 244,     /* from the source position to the end of the record */
};

/* Text field mode of a request (DRVOPRIM.fieldmode, DRVOPRIM_EX.fieldmode). */
DVX_BYTE_ENUM(TextFieldMode) {
  FIELDMODE_NONE = 0,
  FIELDMODE_SPLIT = 243,  /* fields are numbered and found by the splitters */
  FIELDMODE_FIXED = 244,  /* fields at byte positions of the line */
};

#undef DVX_BYTE_ENUM

#endif

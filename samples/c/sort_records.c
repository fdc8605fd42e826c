/* sort_records: the engine used as a library, in C.
 *
 * The program hands four text lines to the engine one by one, lets it sort
 * them by the count (byte 6, descending) and then by the name (bytes 0 to
 * 4), and takes the sorted lines back one by one:
 *
 *   apple 7
 *   kiwi  7
 *   fig   5
 *   pear  3
 *
 * drvoopen loads the engine the machine store names (etc/dravonix/
 * registry.ini of the installation, or the file DRAVONIX_HKLM names) and
 * prepares the request; the put slot of DRVOFUNC takes the records, a put
 * with DRVO_REQUEST_END ends the input (and answers 1: the records are
 * sorted), the get slot hands the output out until it answers 1 (end of
 * data); drvoclse ends the request and unloads the engine. The engine
 * prints its own messages for a failed request; the load stub prints
 * nothing: drvoopen answers -2 with result code 2 when no engine can be
 * loaded.
 *
 * Build it against an installation with either of
 *   cc sort_records.c $(pkg-config --cflags --libs dravonix) \
 *     -Wl,-rpath,$(pkg-config --variable=libdir dravonix) -o sort_records
 *   cmake -S . -B build && cmake --build build      (find_package(Dravonix))
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <dravonix/drvo.h>

/* Puts one record (or, with status DRVO_REQUEST_END, the end of the input). */
static int put(DRVOFUNC *func, DRVOREC *rec, const char *line, uint8_t status) {
  rec->record = (void *)line;
  rec->record_length = line != NULL ? (uint32_t)strlen(line) : 0;
  rec->request_status = status;
  return func->put(rec);
}

int main(void) {
  static const char *const lines[] = {"pear  3\n", "apple 7\n", "fig   5\n", "kiwi  7\n"};
  const size_t count = sizeof lines / sizeof lines[0];
  DRVOFUNC func;
  DRVOPRIM prim;
  DRVOREC rec;
  DRVOFILE file;
  DRVOOPT opt;
  DRVOKEY *key;
  int32_t result;
  size_t i;

  /* Every record starts zero-filled: 0 means "not given" throughout. */
  memset(&func, 0, sizeof func);
  memset(&prim, 0, sizeof prim);
  memset(&rec, 0, sizeof rec);
  memset(&file, 0, sizeof file);
  memset(&opt, 0, sizeof opt);

  prim.function = 's';                   /* sort */
  prim.fieldmode = FIELDMODE_FIXED;      /* text lines, key positions are byte offsets */
  prim.linedlmt = 1;                     /* lines end in LF */
  prim.reclen = 20;                      /* the longest line, its LF included */
  prim.recoprat = DRVO_PASS_PUT_RECORDS | DRVO_PASS_GET_RECORDS;

  /* Two keys, the first ranking highest; positions count from 0. */
  key = calloc(1, sizeof *key + 2 * sizeof(KeyEntry));
  if (key == NULL) return 1;
  key->count = 2;
  key->keys[0].position = 6;
  key->keys[0].length = 1;
  key->keys[0].type = FT_ASC;
  key->keys[0].order = ORDER_DESCENDING;
  key->keys[1].position = 0;
  key->keys[1].length = 5;
  key->keys[1].type = FT_ASC;
  key->keys[1].order = ORDER_ASCENDING;

  result = drvoopen(DRVO_WORD_1160, &func, &prim, &rec, key, &file, &opt);
  if (result == -2) {
    /* The engine was not started; the stub prints nothing itself. */
    if (rec.result_code == DRVO_RC_NO_ENGINE) {
      fprintf(stderr, "sort_records: the engine could not be loaded: no machine store names a loadable "
                      "engine (etc/dravonix/registry.ini of the installation, or DRAVONIX_HKLM)\n");
    } else {
      fprintf(stderr, "sort_records: the engine was not started (result code %d)\n", (int)rec.result_code);
    }
    free(key);
    return 1;
  }
  if (result != 0) {
    /* The engine has printed its message; the request still needs closing. */
    fprintf(stderr, "sort_records: the request failed (result code %d)\n", (int)rec.result_code);
    drvoclse(DRVO_WORD_1160, &func, &prim, &rec);
    free(key);
    return 1;
  }

  /* A put answers 0 for a record taken, 1 when the end of the input has
   * been taken (the sort is done), -1 after a failure. */
  for (i = 0; i < count && result == 0; ++i) result = put(&func, &rec, lines[i], DRVO_REQUEST_RECORD);
  if (result == 0) result = put(&func, &rec, NULL, DRVO_REQUEST_END);
  /* A get answers 0 with a record, 1 at the end of the data, -1 after a
   * failure. */
  if (result == 1) {
    do {
      result = func.get(&rec);
      if (result == 0) fwrite(rec.record, 1, rec.record_length, stdout);
    } while (result == 0);
  }
  if (result != 1) fprintf(stderr, "sort_records: the sort failed (result code %d)\n", (int)rec.result_code);

  if (drvoclse(DRVO_WORD_1160, &func, &prim, &rec) != 0) result = -1;
  free(key);
  return result == 1 ? 0 : 1;
}

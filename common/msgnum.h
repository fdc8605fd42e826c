// Message numbers, result codes and message levels: the one vocabulary of
// the message catalogue (msgcat.h) for the common library, the engine and
// the commands.
//
// A message number picks a catalogue text; the comment of each is its
// English text. A result code is what a request or a command ends with
// after a failure (the first nonzero one is kept in the context's header);
// one code serves every place that reports the same kind of failure, so a
// code has one name here even where several messages go with it. The load
// stub's own codes are DRVO_RC_* in drvo.h.
//
// Statistics and information lines are reported under 1000 + their
// catalogue number (msg_statistics); msg_put prints the same text.
//
// Declarations only: no routine lives here.
#pragma once

// Catalogue numbers (msg_put's msg_no). Entries 97 and 174 have no text.
enum MessageNumber : int {
  MSG_NOT_FOUND = 0,                // "Message(No.%d) not found!!"
  MSG_OPTION_MISSING = 1,           // "Option (%s) is not specified."
  MSG_OPTIONS_EXCLUSIVE = 2,        // "Exclusive options (%s), (%s) are specified."
  MSG_OPTION_DUPLICATE = 3,         // "Duplicate options (%s) are specified."
  MSG_OPTION_INVALID = 4,           // "Invalid option (%s) is specified."
  MSG_VALUE_INVALID = 5,            // "Invalid value (%s) is specified."
  MSG_SYNTAX = 6,                   // "Syntax error (%s)."
  MSG_KEY_FIELD = 7,                // "The mistake is found in the key-field(%d) specification."
  MSG_SUMMATION_FIELD = 8,          // "The mistake is found in the summation-field(%d) specification."
  MSG_RECONSTRUCTION_FIELD = 9,     // "The mistake is found in the reconstruction-field(%d) specification."
  MSG_SELECTION_FIELD = 10,         // "The mistake is found in the selection-field(%d) specification."
  MSG_BAD_ENVIRONMENT = 11,         // "Invalid environment variable is specified."
  MSG_BAD_STARTUP_FILE = 12,        // "Invalid startup file is specified."
  MSG_STARTUP_FILE = 13,            // "The mistake is found in startup file."
  MSG_DRVOPRIM = 14,                // "The mistake is found in DRVOPRIM(%s) specified by the drvoopen function."
  MSG_DRVOFILE = 15,                // "The mistake is found in DRVOFILE(%s) specified by the drvoopen function."
  MSG_SUM_OVERLAP = 16,             // "Key field and summation field positions, or summation fields positions ..."
  MSG_NOT_SUPPORTED = 17,           // "Non-support function is specified."
  MSG_PUT_MISUSE = 18,              // "Invalid use for drvoput function."
  MSG_GET_MISUSE = 19,              // "Invalid use for drvoget function."
  MSG_MERGE_MISUSE = 20,            // "Invalid use for drvomrge function."
  MSG_NO_RECORD_ADDRESS = 21,       // "Record address is not specified in %s function."
  MSG_CALL_RECORD_LENGTH = 22,      // "Invalid record length is specified in %s function."
  MSG_NO_WORK_AREA = 23,            // "An necessary Dravonix working area cannot be secured."
  MSG_MESSAGE_FILE_FULL = 24,       // "The message file capacity was insufficient. ..."
  MSG_WORK_SPACE_SHORT = 25,        // "Not enough temporary file space."
  MSG_WORK_FILE_NOT_MADE = 26,      // "The temporary file cannot be created."
  MSG_NO_FILE = 27,                 // "File(%s) does not exist."
  MSG_SAME_FILE = 28,               // "Same file(%s) is specified."
  MSG_BAD_FORMAT = 29,              // "Invalid format of file (%s)."
  MSG_BAD_ATTRIBUTE = 30,           // "Invalid attribute of file (%s)."
  MSG_NO_RECORD_LENGTH = 31,        // "Record length is not specified."
  MSG_FILE_OPEN = 32,               // "Error occurred during file (%s) open.(%s)"
  MSG_TOO_MANY_FILES = 33,          // "There are too many files open in the system or in the process."
  MSG_FILE_CLOSE = 34,              // "Error occurred during file (%s) close.(%s)"
  MSG_FILE_READ = 35,               // "Error occurred during the file (%s) reading.(%s)"
  MSG_FILE_WRITE = 36,              // "Error occurred during the file (%s) writing.(%s)"
  MSG_NO_READ_PERMISSION = 37,      // "There is no reference permission in file(%s)."
  MSG_NO_WRITE_PERMISSION = 38,     // "There is no writing permission in the file(%s)."
  MSG_NO_PERMISSION = 39,           // "There is no reference or writing permission on the file(%s)."
  MSG_NOT_SORTED = 40,              // "The string was not sorted."
  MSG_SUM_OVERFLOW = 41,            // "The overflow occurred at the summation process."
  MSG_SUM_FIELD_MISSING = 42,       // "Summation field did not exist on the input record. ..."
  MSG_LOGIC_ERROR = 43,             // "Logical error occurred at Dravonix.(%s-%d)"
  MSG_INPUT_COUNT = 44,             // "Number of input records is %s."
  MSG_OUTPUT_COUNT = 45,            // "Number of output records is %s."
  MSG_SUPPRESSED_COUNT = 46,        // "Number of suppress records is %s."
  MSG_INPUT_COUNT_FOR = 47,         // "Number of input records for %s is %s."
  MSG_OUTPUT_COUNT_FOR = 48,        // "Number of output records for %s is %s."
  MSG_SELECT_DROPS = 49,            // "Number of suppress records for SELECT is %s."
  MSG_SUM_DROPS = 50,               // "Number of suppress records for SUM is %s."
  MSG_SUPPRESS_DROPS = 51,          // "Number of suppress records for SUPPRESS is %s."
  MSG_BANNER = 52,                  // "Dravo Kernel  <<< %s >>>  DATE %s TIME %s "
  MSG_OPENING_BANNER = 53,          // "Dravo Kernel  <<< %s >>>  DATE %s TIME %s " and an empty line
  MSG_ELAPSED = 54,                 // "ELAPSED TIME is %d : %02d."
  MSG_CPU_TIME = 55,                // "CPU TIME is %s."
  MSG_PHASE_ELAPSED = 56,           // "ELAPSED TIME of %d phase is %d : %02d."
  MSG_PHASE_CPU_TIME = 57,          // "CPU TIME of %d phase is %s."
  MSG_RUN_COUNT = 58,               // "Number of created strings is %u."
  MSG_INPUT_BLOCKS_FOR = 59,        // "Number of input blocks for %s is %d."
  MSG_OUTPUT_BLOCKS = 60,           // "Number of output blocks is %d."
  MSG_WORK_WRITES_FOR = 61,         // "Number of writing into temporary file for %s is %d."
  MSG_WORK_READS_FOR = 62,          // "Number of reading from temporary file for %s is %d."
  MSG_PHASE2_BLOCKS = 63,           // "Number of WBs is %d at phase-2."
  MSG_PHASE3_INDEX_BLOCKS = 64,     // "Number of WBs is %d at phase-3(index)."
  MSG_PHASE3_DATA_BLOCKS = 65,      // "Number of WBs is %d at phase-3(data)."
  MSG_INCORE_SORT = 66,             // "In-core sort is selected."
  MSG_BUFFER_BYTES = 67,            // "%s buffer size is %d bytes."
  MSG_INTERNAL_LENGTH = 68,         // "Internal record length is %u bytes."
  MSG_RECORDS_IN_STORAGE = 69,      // "Number of records in virtual storage is %d."
  MSG_WORK_FILES_USED = 70,         // "Number of used temporary files is %d."
  MSG_WORKING_STORAGE = 71,         // "Working storage size is %dKB."
  MSG_SELECT_FIELD_MISSING = 72,    // "Selection field did not exist on the input record."
  MSG_RECON_FIELD_MISSING = 73,     // "Reconstruction field did not exist on the input record."
  MSG_BAD_KEY_CODE = 74,            // "Unreasonable code is found in the key field."
  MSG_FILE_SYSTEM = 75,             // "Error occurred in file system(%s)."
  MSG_ARGUMENT_FILE = 76,           // "The mistake is found in argument file."
  MSG_SYMLINK_LOOP = 77,            // "Number of symbolic links ... path name(%s) traversal exceeds MAXSYMLINKS."
  MSG_NAME_TOO_LONG = 78,           // "File path name(%s) is too long."
  MSG_NOT_FOLDER = 79,              // "A path prefix component of %s is not a folder."
  MSG_IS_FOLDER = 80,               // "Specified %s is a folder."
  MSG_NO_SPACE = 81,                // "No space left on the output device."
  MSG_FILE_TOO_LARGE = 82,          // "File(%s) size exceeds the process's file size limit or the maximum file size."
  MSG_SYSTEM_CALL = 83,             // "Error occurred during system call or library function (%s)(%d)."
  MSG_SYSTEM_CALL_PATH = 84,        // "Error occurred during system call or library function (%s)(%d) (path name:%s)."
  MSG_LOAD_FAILED = 85,             // "Error occurred during %s loading."
  MSG_NO_LINE_SEPARATOR = 86,       // "Line feed did not exist on the record specified in %s function."
  MSG_KEY_FIELD_MISSING = 87,       // "Key field did not exist on the input record."
  MSG_BAD_RECORD_LENGTH = 88,       // "Invalid record length is specified."
  MSG_SUM_INVALID_DIGITS = 89,      // "Unreasonable code is found in the summation-field(%d) specification. ..."
  MSG_KANJI_CONVERSION = 90,        // "Error occurred during kanji code conversion (%s)(%d)."
  MSG_WORK_FILE_SIZE_FOR = 91,      // "Size of temporary file for %s is %s bytes."
  MSG_PHASE3_BUFFERS = 92,          // "Number of buffer is %d at phase-3."
  MSG_BAD_VARIABLE = 93,            // "Invalid environment variable (%s) is specified."
  MSG_STARTUP_FILE_AT = 94,         // "The mistake (%s) is found in startup file."
  MSG_DRVOOPT = 95,                 // "The mistake is found in DRVOOPT(%s) specified by the drvoopen function."
  MSG_REBUILT_LENGTH = 96,          // "The mistake is found in record length after the input process."
  MSG_OPTIONS_TOGETHER = 98,        // "Synchronous option (%s), (%s) are not specified."
  MSG_NO_STARTUP_FILE = 99,         // "Startup file(%s) does not exist."
  MSG_BAD_EBCDIC_METHOD = 100,      // "Invalid conversion method between ASCII code and EBCDIC code is specified."
  MSG_FIFO_SUM = 101,               // "Exclusive options, FIFO and summation/suppress are specified."
  MSG_BAD_INDEX_METHOD = 102,       // "Invalid index creation method is specified."
  MSG_DUPLICATE_UNIQUE = 103,       // "Exclusive index options, duplicate key and unique key are specified."
  MSG_NO_INDEX_TYPE = 104,          // "Index data type is not specified."
  MSG_NO_INDEX_METHOD = 105,        // "Index creation method is not specified."
  MSG_INDEX_LENGTH = 106,           // "Invalid index length is specified."
  MSG_INDEX_ORDER = 107,            // "Invalid index order is specified."
  MSG_EXCLUSIVE_KEY_OPTIONS = 108,  // "Exclusive key options, arithmetic comparison ... are specified."
  MSG_BAD_KEY_TYPE = 109,           // "Invalid key type is specified."
  MSG_COPY_OPTIONS = 110,           // "Exclusive options, copy and summation/suppress/reverse are specified."
  MSG_RUN_NUMBER = 111,             // "Invalid string number is specified."
  MSG_CHECK_LEVEL = 112,            // "Invalid check level is specified."
  MSG_FIELD_SEPARATOR = 113,        // "Invalid field separating character-string in the text file is specified."
  MSG_NO_TEXT_FIELDS = 114,         // "Text field format is not specified."
  MSG_DEBUG_INFO = 115,             // "Invalid debug information is specified."
  MSG_BAD_FILE_SYSTEM = 116,        // "Invalid file system is specified."
  MSG_SAME_MESSAGE_STARTUP = 117,   // "Same file(%s) is specified for message file and startup file."
  MSG_BAD_MESSAGE_LEVEL = 118,      // "Invalid message level is specified."
  MSG_BAD_OUTPUT_DELIMITER = 119,   // "Invalid output line delimiter is specified."
  MSG_BAD_RECORD_FORMAT = 120,      // "Invalid record format is specified."
  MSG_NO_RECORD_FORMAT = 121,       // "Record format is not specified."
  MSG_NO_FORMAT = 122,              // "Record format or text field format is not specified."
  MSG_BAD_PASSING = 123,            // "Invalid method of passing and receiving records is specified."
  MSG_INDEX_WITH_LIMIT = 124,       // "Exclusive options, max output file size/max output record number and ..."
  MSG_SUM_SUPPRESS = 125,           // "Exclusive options, summation and suppress are specified."
  MSG_FIRST_LAST_ALONE = 126,       // "First/last option is specified without summation/suppress function."
  MSG_SAME_OUTPUT_STARTUP = 127,    // "Same file(%s) is specified for output file and startup file."
  MSG_SAME_OUTPUT_MESSAGE = 128,    // "Same file(%s) is specified for output file and message file."
  MSG_SAME_OUTPUTS = 129,           // "Same file(%s) is specified for output files."
  MSG_BAD_OUTPUT_FS = 130,          // "Invalid output file system is specified."
  MSG_BAD_INPUT_DELIMITER = 131,    // "Invalid input line delimiter is specified."
  MSG_BAD_OUTPUT_PATH = 132,        // "Invalid output file path name(%s) is specified."
  MSG_SIZE_LIMIT = 133,             // "Invalid max output file size is specified."
  MSG_BAD_LIMIT = 134,              // "Invalid max output file size or max output record number is specified."
  MSG_OVERWRITE_MERGE_COPY = 135,   // "Exclusive options, merge/copy and overwrite are specified."
  MSG_BAD_INPUT_CODE = 136,         // "Invalid input data code is specified."
  MSG_SAME_INPUT_STARTUP = 137,     // "Same file(%s) is specified for input file and startup file."
  MSG_SAME_INPUT_MESSAGE = 138,     // "Same file(%s) is specified for input file and message file."
  MSG_SAME_INPUT_OUTPUT = 139,      // "Same file(%s) is specified for input file and output file."
  MSG_BAD_INPUT_FS = 140,           // "Invalid input file system is specified."
  MSG_BAD_INPUT_PATH = 141,         // "Invalid input file path name(%s) is specified."
  MSG_STDIN_OVERWRITE = 142,        // "Exclusive options, standard input and overwrite are specified."
  MSG_NO_INPUT_PATH = 143,          // "Input file path name is not specified."
  MSG_NO_OUTPUT_PATH = 144,         // "Output file path name is not specified."
  MSG_INPUT_FS_SPEC = 145,          // "The mistake is found in input file system specification."
  MSG_OUTPUT_FS_SPEC = 146,         // "The mistake is found in output file system specification."
  MSG_INDEX_TYPE = 147,             // "Invalid index data type is specified."
  MSG_NATIVE_VARIABLE = 148,        // "Exclusive options, standard file system and variable-length record format ..."
  MSG_PASSING_INDEX = 149,          // "Exclusive options, output record passing and indexed file are specified."
  MSG_NO_DRVOPRIM = 150,            // "DRVOPRIM is not specified by the drvoopen function."
  MSG_KEY_OPTION_BINARY = 151,      // "Key option is specified for binary file."
  MSG_TEXT_EBCDIC = 152,            // "Exclusive options, text file and EBCDIC input data code are specified."
  MSG_BAD_RECORD = 153,             // "The mistake is found in %s(%s) specified by the drvoopen function."
  MSG_ONE_FILE_DIVIDED = 154,       // "Division of output file cannot be specified for one output file."
  MSG_FUNCTIONS_EXCLUSIVE = 155,    // "Exclusive options, -sort, -merge or -copy are specified."
  MSG_OPERAND_INVALID = 156,        // "Invalid operand (%s) is specified."
  MSG_NO_NEXT_FILE = 157,           // "Not enough output file after %s specified for the output devision."
  MSG_SIZE_UNSUPPORTED = 158,       // "Max output file size is specified with the file system which dose not ..."
  MSG_OPERAND_MISSING = 159,        // "Operand (%s) is not specified."
  MSG_VOK_FIELD = 160,              // "The mistake is found in the vok-field(%d) specification."
  MSG_INDEX_FIELD = 161,            // "The mistake is found in the index-field(%d) specification."
  MSG_SYSTEM_VERSION = 162,         // "%s Version %d.%d (Build %d: %s). "
  MSG_PHYSICAL_MEMORY = 163,        // "Physical memory available size is %sKB(%sKB)."
  MSG_VIRTUAL_MEMORY = 164,         // "Virtual memory available size is %sMB(%sMB)."
  MSG_WORK_DISK_FREE = 165,         // "Empty capacity size of temporary disk(%s) is %d kirobytes."
  MSG_ALL_MEMORY = 166,             // "ALL working storage size(allmemsize) is %dB."
  MSG_USABLE_MEMORY = 167,          // "Useable working storage size(usable_size) is %dB."
  MSG_BEST_MEMORY = 168,            // "Best working storage size(bestmemsize) is %dB."
  MSG_COMMON_AREA = 169,            // "Common area table size is %dB."
  MSG_USED_MEMORY = 170,            // "Used working storage size(usable_size) is %dB."
  MSG_USED_SM_MEMORY = 171,         // "Used working storage size(smsize) is %dB."
  MSG_MODULE_SELECTED = 172,        // "%s module was selected."
  MSG_ATTRIBUTE_ERROR = 173,        // "Attribute acquisition error of file(%s). (%s)"
};

// The number under which a statistics or information line is reported:
// 1000 + its catalogue number (msg_put(ctx, 0, msg_statistics(MSG_INPUT_COUNT), ...)).
constexpr int msg_statistics(MessageNumber n) { return 1000 + n; }

// Result codes (DRVOREC +4, the context header's result_code, the commands'
// exit-code policy).
enum ResultCode : int {
  RC_OK = 0,                    // no failure
  RC_NO_WORK_AREA = 50,         // the engine's own sizing (or a command's environment copy) found too little memory
  RC_POOL_EXHAUSTED = 52,       // the pool routines ran out (limit, heap, no context block)
  RC_BAD_AREA = 53,             // a caller's memory area without a size, or too small
  RC_INPUT = 55,                // an input file, its name or the input table refused
  RC_PARAMETER = 56,            // a DRVOPRIM value, option combination or message level refused
  RC_EXCLUSIVE = 57,            // options that exclude each other
  RC_KEY_FIELD = 59,            // a key field refused (message 7)
  RC_SUM_FIELD = 60,            // a summation field refused (message 8)
  RC_SUM_OVERLAP = 61,          // key and summation fields overlap (message 16)
  RC_NOT_SUPPORTED = 62,        // a function this engine does not support (message 17)
  RC_SELECT_FIELD = 63,         // a selection entry refused (message 10)
  RC_RECON_FIELD = 64,          // a reconstruction item refused (message 9)
  RC_FILE_SYSTEM = 65,          // a file system (plug-in) refused or not found
  RC_SELECT_FIELD_MISSING = 66, // a selection field beyond a short record (message 72)
  RC_RECON_FIELD_MISSING = 67,  // a reconstruction field beyond a short record (message 73)
  RC_OUTPUT = 68,               // an output file, its name or the output table refused
  RC_OPTION = 69,               // a DRVOOPT value refused
  RC_PUT_MISUSE = 101,          // drvoput used out of order (also DRVO_RC_PUT_NO_REQUEST)
  RC_GET_MISUSE = 102,          // drvoget used out of order (also DRVO_RC_GET_NO_REQUEST)
  RC_MERGE_MISUSE = 103,        // drvomrge used out of order (also DRVO_RC_MERGE_NO_REQUEST)
  RC_NO_RECORD_ADDRESS = 110,   // put or merge without a record address or length (message 21)
  RC_BAD_RECORD_LENGTH = 111,   // a record longer than the record length (messages 22, 88, 96)
  RC_UNSORTED_INPUT = 114,      // merge input not in order
  RC_SUM_OVERFLOW = 115,        // completion code: summation overflow
  RC_SUM_FIELD_MISSING = 116,   // completion code: summation field beyond a short record
  RC_NO_LINE_SEPARATOR = 117,   // a text record without its separator (message 86)
  RC_KEY_FIELD_MISSING = 118,   // split text with fewer fields than the keys need (message 87)
  RC_SUM_INVALID_DIGITS = 119,  // completion code: invalid digits in a summation field
  RC_READ_FAILED = 200,         // a plug-in read failed (message 35)
  RC_WRITE_FAILED = 201,        // a plug-in write failed (messages 36, 81, 134, 157, 158)
  RC_NO_ATTRIBUTES = 202,       // a file's attributes could not be obtained (message 173)
  RC_BAD_FORMAT = 204,          // a file of the wrong format (message 29)
  RC_SAME_FILE = 205,           // one file named twice where two are needed
  RC_BAD_RECORD_FORMAT = 206,   // a record format the file or its plug-in does not take
  RC_BAD_FILE_LENGTH = 207,     // a file whose length does not fit its record length
  RC_OPEN_FAILED = 208,         // a file (or the message file) did not open (message 32)
  RC_TOO_MANY_FILES = 209,      // no room for another work file (message 33)
  RC_CLOSE_FAILED = 210,        // a file did not close (message 34)
  RC_WORK_SPACE_SHORT = 212,    // not enough work-file space (message 25)
  RC_WORK_FILE_NOT_MADE = 214,  // a work file could not be made (message 26)
  RC_NO_FILE = 215,             // a file does not exist or has no full path (message 27)
  RC_NO_RECORD_LENGTH = 222,    // no record length for the records (message 31)
  RC_WORK_WRITE = 224,          // a work-file write failed
  RC_WORK_READ = 225,           // a work-file read failed
  RC_BAD_ENVIRONMENT = 226,     // an environment variable refused (messages 11, 93)
  RC_BAD_STARTUP = 227,         // a startup file refused
  RC_STARTUP_FILE = 228,        // a mistake inside a startup file (message 13)
  RC_BAD_KEY_CODE = 230,        // a key field with an unreasonable code (message 74)
  RC_NAME_TOO_LONG = 233,       // a path name too long (message 78)
  RC_NOT_FOLDER = 234,          // a path prefix that is not a folder (message 79)
  RC_FILE_TOO_LARGE = 237,      // a file or count beyond the engine's sizes
  RC_SYSTEM_CALL = 238,         // a system call failed (message 83): the message file probe, work-file transfers
  RC_INDEX = 243,               // an index description refused
  RC_LOGIC_ERROR = 250,         // internal inconsistency (message 43)
  RC_KANJI_DEFINITION = 600,    // a kanji key definition refused
  RC_KANJI_ATTRIBUTE = 601,     // the kanji attribute library (and the loading of either library)
  RC_KANJI_CONVERSION = 602,    // the kanji code-conversion library
};

// Message levels of msg_put.
enum MessageLevel : int {
  MSGLEVEL_ERROR = 2,
  MSGLEVEL_SUMMARY = 3,
  MSGLEVEL_FILE_STATS = 4,
  MSGLEVEL_SYSTEM = 5,
  MSGLEVEL_DEBUG = 6,
};

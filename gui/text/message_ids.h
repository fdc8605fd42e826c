// Named string ids of the front end's string table (string_table.h). The
// number beside each name is the id the message is known by; the comment
// gives the English text.
#pragma once

// Texts of the file dialogs and file lists.
constexpr int kStrFileFilter = 34;            // "All files (*.*)|*.*|WORD (*.DOC;*.TXT)|*.doc;*.txt|"
constexpr int kStrInputFile = 35;             // "Input File"
constexpr int kStrOutputFile = 36;            // "Output File"

// Main window commands.
constexpr int kMsgFileNotValid = 201;         // "File '%s' does not exist, or there is an error ..."
constexpr int kMsgNoProcess = 202;            // "Processing is not defined.  Select the processing."
constexpr int kMsgCannotOutput = 204;         // "The program cannot output to file '%s'."

// Environment dialog.
constexpr int kMsgMemorySizeMissing = 271;    // "Specify the memory size."
constexpr int kMsgMemorySizeNotNumeric = 272; // "Specify a numeric value for the memory size."
constexpr int kMsgMemorySizeTooSmall = 273;   // "Specify 0 or a value of 64 KB or more."
constexpr int kMsgMemorySizeTooLarge = 274;   // "Specify a value of 2097151 KB or less."
constexpr int kMsgSeparatorLength = 275;      // "Specify by using 1 to 16 characters."

// Names put into other messages.
constexpr int kStrMenu = 300;                 // "Menu"
constexpr int kStrIcon = 301;                 // "Icon"
constexpr int kStrBitmap = 303;               // "Bitmap"
constexpr int kStrPen = 305;                  // "Pen"
constexpr int kStrButton = 306;               // "Button"
constexpr int kStrClass = 307;                // "Class"
constexpr int kStrSort = 320;                 // "Sort"
constexpr int kStrMerge = 321;                // "Merge"
constexpr int kStrCopy = 322;                 // "Copy"
// The string that names a process, Sort, Merge or Copy (its kind counted
// from 1 in that order).
constexpr int process_name_id(int process_kind) { return kStrSort + process_kind - 1; }
constexpr int kStrKey = 323;                  // "Key"
constexpr int kStrKeyPosition = 324;          // "Key Position"
constexpr int kStrKeyLength = 325;            // "Key Length"
constexpr int kStrKeyFormat = 326;            // "Key Format"
constexpr int kStrKeyOption = 327;            // "Key Option"
constexpr int kStrRecordLength = 328;         // "Record Length"
constexpr int kStrPosition = 329;             // "Position"
constexpr int kStrLength = 330;               // "Length"
constexpr int kStrMemorySize = 331;           // "Memory Size"
constexpr int kStrInputFileFormat = 332;      // "Input File Format"
constexpr int kStrOutputFileFormat = 333;     // "Output File Format"
constexpr int kStrDialogue = 335;             // "Dialogue"
constexpr int kStrKeyField = 336;             // "Key Field"
constexpr int kStrKeyAlterableSequence = 337; // "Key Alterable Sequence"
constexpr int kStrProcessingPassage = 338;    // "Processing Passage"
constexpr int kStrProcessingDialogue = 339;   // "Processing Dialogue"
constexpr int kStrEnvironment = 340;          // "Environment"
constexpr int kStrRecord = 341;               // "Record"
constexpr int kStrKeyDialog = 342;            // "Key"
constexpr int kStrAbout = 343;                // "About"
constexpr int kStrSuppress = 344;             // "Suppress"
constexpr int kStrReverse = 345;              // "Reverse"
constexpr int kStrSave = 346;                 // "Save"
constexpr int kStrInput = 347;                // "Input"
constexpr int kStrPageNumber = 350;           // "Page number"
constexpr int kStrFieldView = 351;            // "Field View"
constexpr int kStrLogicalExpression = 352;    // "Logical Expression"
constexpr int kStrIndex = 353;                // "Index"

// Services and resources.
constexpr int kMsgNoMemory = 400;             // "%s bytes of memory cannot be allocated."
constexpr int kMsgCannotFree = 401;           // "The memory of %s cannot be freed."
constexpr int kMsgCannotLock = 402;           // "The memory of %s cannot be locked."
constexpr int kMsgResourceNotLoaded = 410;    // "Resource '%s' cannot be loaded."
constexpr int kMsgResourceNotLocked = 412;    // "The resource of %s cannot be locked."
constexpr int kMsgObjectNotLoaded = 414;      // "%s'%s' cannot be loaded."
constexpr int kMsgObjectNotDeleted = 415;     // "%s of %s cannot be deleted."
constexpr int kMsgNotRegistered = 420;        // "%s'%s' cannot be registered."
constexpr int kMsgNotCreated = 421;           // "%s'%s' cannot be created."

// Field checks.
constexpr int kMsgSpecError = 423;            // "There is an error in the %s specification."
constexpr int kMsgSpecPairError = 424;        // "There is an error in the %s and %s specifications."
constexpr int kMsgErrorInOf = 425;            // "There is an error in the %s of %s."
constexpr int kMsgExceeds = 426;              // "%s exceeds %s."
constexpr int kMsgIndexKeyExceeds = 427;      // "%s of Index key exceeds %s."
constexpr int kMsgKeyNotAcquired = 441;       // "The key cannot be acquired."
constexpr int kMsgPositionError = 443;        // "There is an error in the position specification."
constexpr int kMsgLengthError = 444;          // "There is an error in the length specification."
constexpr int kMsgMemoryNotAllocated = 445;   // "Memory cannot be allocated."
constexpr int kMsgNotSelected = 446;          // "Not selected."
constexpr int kMsgCannotDelete = 447;         // "Cannot be deleted."
constexpr int kMsgLogicalError = 448;         // "Logical error."
constexpr int kMsgExpressionError = 449;      // "There is an error in the logical expression specification."
constexpr int kMsgValueLengthError = 450;     // "There is an error in the self-regulated value length."
constexpr int kMsgValueCodeError = 452;       // "... self-regulated value and code combination."
constexpr int kMsgKeyTypeCodeError = 453;     // "... key type and code combination."
constexpr int kMsgTypePairError = 454;        // "... compared field type and comparison field type combination."
constexpr int kMsgFieldPositionError = 455;   // "There is an error in the field position specification."
constexpr int kMsgFieldLengthError = 456;     // "There is an error in the field length specification."
constexpr int kMsgTypeValueCodeError = 457;   // "... compared field type and self-regulated value code combination."
constexpr int kMsgValueError = 459;           // "There is an error in the self-regulated value specification."

// Definition check of the parameter window.
constexpr int kMsgNoInputName = 460;          // "Specify the input file name."
constexpr int kMsgNoOutputName = 461;         // "Specify the output file name."
constexpr int kMsgNoInputFormat = 463;        // "Select the input file format."
constexpr int kMsgNoOutputFormat = 464;       // "Select the output file format."
constexpr int kMsgTextFilesOnly = 465;        // "The input and output files must be text files."
constexpr int kMsgFormatCombination = 466;    // "The combination of current input and output files format is illegal."
constexpr int kMsgNoRecordLength = 467;       // "Set the record length."
constexpr int kMsgRecordLengthRange = 468;    // "Specify a record length from 1 to 32000."
constexpr int kMsgMultipleOutputs = 470;      // "Multiple output files cannot be set."
constexpr int kMsgSumWithEqualKey = 472;      // "SUM and FIFO or SUM and SUPPRESS cannot be specified at the same time."
constexpr int kMsgExceedsRecordLength = 473;  // "%s specification exceeds the record length."
constexpr int kMsgBitLength = 474;            // "Specify a value from 1 to 255 in the BIT value."
constexpr int kMsgKeyExceedsRecord = 475;     // "The key specification exceeds the record length."
constexpr int kMsgLengthZero = 476;           // "Set a value larger than 1 in the length."
constexpr int kMsgExceeds31999 = 477;         // "%s specification exceeds 31999."
constexpr int kMsgExceeds32000 = 478;         // "%s specification exceeds 32000."
constexpr int kMsgKeyNotGotten = 480;         // "The key was not gotten."

// Shell.
constexpr int kMsgNotCalled = 500;            // "%s was not called."
constexpr int kMsgNotCalledPair = 501;        // "%s%s was not called."
constexpr int kMsgNameTooLong = 513;          // "%s file name is too long."
constexpr int kMsgRegistryError = 514;        // "There is an error in the Registry key."
constexpr int kMsgFileSpecError = 515;        // "There is an error in the %s file specification."
constexpr int kMsgTwoProcesses = 531;         // "Two or more processes cannot be started."
constexpr int kMsgDialogBusy = 532;           // "Close the currently processing dialog."
constexpr int kMsgNoMoreLetters = 533;        // "No more letters can be input."
constexpr int kMsgNoImage = 534;              // "Dravonix image cannot be created."
constexpr int kMsgUndefinedField = 535;       // "There is an undefined field.  Close without defining?"
constexpr int kMsgOutputIsInput = 536;        // "Output file '%s' is used as the input file.  Check the file name."
constexpr int kMsgFileContents = 537;         // "There is an error in the history file or storage file contents."
constexpr int kMsgKeyInfoRefused = 538;       // "%s processing cannot specify key information %s."
constexpr int kMsgCannotAddField = 539;       // "Can not add to Field List."
constexpr int kMsgOfExceeds31999 = 540;       // "%s of %s exceeds 31999."
constexpr int kMsgCannotDeleteField = 543;    // "Can not delete from Field List."
constexpr int kMsgCannotMoveField = 549;      // "Can not move to other position in Field List."
constexpr int kMsgSubKeyLimit = 550;          // "Sub keys number reached limit(%s)."
constexpr int kMsgValueTo254 = 551;           // "Specify a value from 1 to limit(254) in %s."
constexpr int kMsgNotSpecified = 552;         // "%s is not specified."
constexpr int kMsgNotGotten = 553;            // "%s could not be gotten."
constexpr int kMsgIndexValueTo254 = 554;      // "Specify a value from 1 to limit(254) in %s of Index key."
constexpr int kMsgSpecifyThe = 555;           // "Specify the %s."
constexpr int kMsgOddHexDigits = 560;         // "Specify the hexadecimal value in 2-character (1 byte) units."

// Logical expressions and stored specifications.
constexpr int kMsgParenCount = 700;           // "Logical expression parentheses do not correspond."
constexpr int kMsgParenOrder = 701;           // "Logical expression parentheses order is incorrect."
constexpr int kMsgConditionRange = 702;       // "Logical expression array number is outside the specified range."
constexpr int kMsgConditionNotNumeric = 703;  // "Logical expression array number is not numeric."
constexpr int kMsgReconstructNotRead = 705;   // "The reconstruction specification cannot be read from the storage file."
constexpr int kMsgSelectionNotRead = 706;     // "Selection specification cannot be read from the storage file."

// Field-separator literal.
constexpr int kMsgMissingQuote = 800;         // "Missing quotation marks."
constexpr int kMsgNoSeparator = 801;          // "Specify the separator."
constexpr int kMsgAfterQuote = 802;           // "There is a character other than a quotation mark."
constexpr int kMsgHexDigits = 803;            // "Specify a hexadecimal number (0-9, a-f, or A-F)."
constexpr int kMsgHexPairs = 804;             // "Specify a hexadecimal number in 2-character (1 byte) units."
constexpr int kMsgSeparatorHasRecordEnd = 805;// "The field separator includes a record separator."
constexpr int kMsgSeparatorForm = 806;        // "Enclose characters in single quotes (') and prefix with an x ..."

// Run outcomes (engine result codes to messages).
constexpr int kMsgInterrupted = 1001;         // "Processing was ended by the process interrupt command."
constexpr int kMsgSameInputOutput = 1018;     // "File '%s' is specified as both the input file and output file.\nContinue processing?"
constexpr int kMsgSumOverflow = 1037;         // "Sum processing was interrupted because an overflow was occurred."
constexpr int kMsgSumShortRecord = 1038;      // "... a record without a sum field was input."
constexpr int kMsgGuiLogicalError = 1057;     // "A logical error was detected during Dravonix GUI processing."
constexpr int kMsgUnknownResult = 1058;       // "An error was detected during Dravonix error code setting."
constexpr int kMsgIllegalReturn = 1059;       // "An illegal code was detected in the Dravonix DLL return value."
constexpr int kMsgSumInvalidData = 1060;      // "There was an illegal code in the sum field.  ..."
constexpr int kMsgBtrieveStatus = 1062;       // "An error was occurred in Btrieve file system.\nStatus Code:%s"
constexpr int kMsgIndexFieldError = 1063;     // "There is an error in the Index field specification."
constexpr int kMsgQuellanStatus = 1064;       // "An error was occurred in Quellan file system.\nStatus Code:%s"
// Result codes 251 to 372 show the message code + kFileErrorMessageOffset
// (1200 to 1321, one text per system file error).
constexpr int kFileErrorMessageOffset = 949;

// Help (a text of our own: the help system of the original named no page).
constexpr int kMsgHelpNotShown = 9401;        // "The help page '%s' cannot be shown."
// A run's failure that a file caused: the failure's message (a string id),
// and in a second line the file (a text of our own, as the commands name
// the file of such a failure).
constexpr int kMsgWithFile = 9402;            // "%s\n%s"
// A key item of the parameter window that ends beyond the record length:
// the item and the length (the run would refuse the key list without
// saying which item).
constexpr int kMsgKeyBeyondRecord = 9403;     // "The key specification %s exceeds the record length %s."
// A run that stopped at an input record longer than the record length:
// the failure's message (a string id), the file, the record's number in
// that file and the record length.
constexpr int kMsgRecordTooLong = 9404;       // "%s\n%s\nRecord %s is longer than the record length %s."
// A failure a file caused, with the reason its file system gave (as the
// commands show it): the message (a string id), the file, the reason.
constexpr int kMsgWithFileReason = 9405;      // "%s\n%s\n(%s)"
// A summation stopped at invalid data: the message (a string id) and the
// sum field at fault; the second form lists every sum field, for when
// the one at fault is not known.
constexpr int kMsgWithSumField = 9406;        // "%s\nSum field: %s"
constexpr int kMsgWithSumFields = 9407;       // "%s\nSum fields: %s"
// A summation item that ends beyond the record length: the item and the
// length.
constexpr int kMsgSumBeyondRecord = 9408;     // "The sum specification %s exceeds the record length %s."
// A summation stopped at a record without its field: the message (a
// string id), the file, the record's number in it and the sum item.
constexpr int kMsgSumFieldMissing = 9409;     // "%s\n%s\nRecord %s ends before the sum field %s."
// A reconstruction item that lies beyond the record length: the item and
// the length.
constexpr int kMsgReconBeyondRecord = 9410;   // "The reconstruction specification %s exceeds the record length %s."
// A selection condition with a field beyond the record length: the
// condition and the length.
constexpr int kMsgSelectionBeyondRecord = 9411;  // "The selection specification %s exceeds the record length %s."

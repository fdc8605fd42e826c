// The plug-in names of the engine edition for the sort control.
//
// That edition is installed with its own copies of the file access
// plug-ins, dvxocxfa01 to dvxocxfa10. When a slot's ordinary plug-in cannot
// be loaded, rename_ocx_plugin gives every slot that carries the failed
// name its copy's name instead, together with the matching underlying
// library name of the slot's status block:
//
//   slot  ordinary          copy            underlying library afterwards
//    4    dvxvql.dll        dvxocxfa09.dll  "" (empty)
//    9    dvxcblrt.dll      dvxocxfa02.dll  "COBOL File System"
//   10    dvxcblrl.dll      dvxocxfa03.dll  "COBOL File System"
//   11    dvxcblidx.dll     dvxocxfa04.dll  "COBOL File System"
//   12    dvxmfcblrt.dll    dvxocxfa05.dll  dvxocxfa01.dll
//   13    dvxmfcblrl.dll    dvxocxfa06.dll  dvxocxfa01.dll
//   14    dvxmfcblidx.dll   dvxocxfa07.dll  dvxocxfa01.dll
//   16    dvxntfs.dll       dvxocxfa01.dll  none (null)
//   18    dvxbtrieve.dll    dvxocxfa08.dll  "DVXBTRV.DLL"
//   19    dvxcblrtl.dll     dvxocxfa10.dll  "COBOL File System"
//
// Other slots (the user-defined ones among them) have no copy and keep
// their names. The renaming touches the current request's table only.
#pragma once

struct SortContext;

// Renames, in slot order, every slot whose plug-in library name equals
// library (exactly, case included) and that has a copy in the table above.
void rename_ocx_plugin(SortContext* ctx, const char* library);

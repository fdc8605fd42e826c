// The documentation viewer's fixed English texts: message boxes, titles,
// menu entries and the About box. The viewer has no message catalogue;
// its messages are these texts as they stand.
#pragma once

namespace viewer_text {

// Configuration file.
inline constexpr char kNoConfiguration[] = "Incorrect run time environment";
// Messages that load_folian answers are shown in their order, one box each, before
// on_tree_initial_update looks at tree_ok, so a message alone does not mean that the tree stays
// empty.
inline constexpr char kNoEnd[] = "Folian.ini file is incorrect because these is no %END statement.";
inline constexpr char kFolderIncomplete[] = "There is a following line before FOLDER is completed.";
inline constexpr char kFolderStructure[] = "There is incorrect FOLDER structure.";
inline constexpr char kDocumentIncomplete[] = "There is next line before DOCUMENT is completed.";
inline constexpr char kRegistryNotOpened[] = "Error occurred at Registry to be opened.";

// From here to kRegInFolder the texts come in pairs, one pair for each # statement. The second
// text names the % statement that has to come first, not the block in the constant's name:
// kFnameInDocument asks for %FOLDER, kFileInFolder for %DOCUMENT.
inline constexpr char kFnameBeforeFolder[] =
    "Folian.ini file is incorrect because there is #FNAME statement before %FOLDER statement.";
inline constexpr char kFnameInDocument[] =
    "Folian.ini file is incorrect because there is no %FOLDER statement before #FNAME statement.";
inline constexpr char kDnameBeforeDocument[] =
    "Folian.ini file is incorrect because there is #DNAME statement before %DOCUMENT statement.";
inline constexpr char kDnameInFolder[] =
    "Folian.ini file is incorrect because there is no %DOCUMENT statement before #DNAME statement.";
inline constexpr char kLevelBeforeFolder[] =
    "Folian.ini file is incorrect because there is #LEVEL statement before %FOLDER statement.";
inline constexpr char kLevelInDocument[] =
    "Folian.ini file is incorrect because there is no %FOLDER statement before #LEVEL statement.";
inline constexpr char kFileBeforeDocument[] =
    "Folian.ini file is incorrect because there is #FILE statement before %DOCUMENT statement.";
inline constexpr char kFileInFolder[] =
    "Folian.ini file is incorrect because there is no %DOCUMENT statement before #FILE statement.";
inline constexpr char kRegBeforeDocument[] =
    "Folian.ini file is incorrect because there is #REG statement before %DOCUMENT statement.";
inline constexpr char kRegInFolder[] =
    "Folian.ini file is incorrect because there is no %DOCUMENT statement before #REG statement.";

// Opening documents.
inline constexpr char kEntryNotFound[] = "The entry cliced cannot be found.";
// open_selected returns after this case without setting last_opened_, so a further click on the
// same PDF entry is not dropped as a repeat.
inline constexpr char kNoPdfReader[] =
    "You need to be installed Adobe Acrobat Reader to view Orbalis Documentation.";

// Windows.
inline constexpr char kApplicationTitle[] = "Documentation Viewer";
// window_title_of compares the end of a title with these exact characters, leading space included.
// navigate has already appended them, so its title passes through unchanged instead of getting the
// suffix twice.
inline constexpr char kTitleSuffix[] = " - Documentation Viewer";
// Only the first title comes from here. fill_tree finds the start entry by the presenter's own
// kStartPageName, so a change here leaves the selection as it is.
inline constexpr char kNewDocumentTitle[] = "Start Page";
inline constexpr char kHtmlViewName[] = "DocumentationViewer";
// In Qt menu texts the ampersand marks the next letter as the access key, as x in "E&xit"; a
// literal ampersand is written twice.
inline constexpr char kMenuFile[] = "&File";
inline constexpr char kMenuPdfSeparate[] = "&PDF in Separate Window";
inline constexpr char kMenuExit[] = "E&xit";
inline constexpr char kMenuHelp[] = "&Help";
inline constexpr char kMenuAbout[] = "&About Documentation Viewer...";
inline constexpr char kAboutTitle[] = "About Documentation Viewer";
inline constexpr char kAboutText[] = "Documentation Viewer Version 9.0";
inline constexpr char kOk[] = "OK";
inline constexpr char kIndicatorCaps[] = "CAP";
inline constexpr char kIndicatorNum[] = "NUM";
inline constexpr char kIndicatorScroll[] = "SCRL";

}  // namespace viewer_text

// The file dialog's own texts (file_dialogs.h).
#include "gui/services/file_dialogs.h"

#include "gui/text/labels.h"

namespace {

constexpr int kTextFolderType = 1;

const LabelEntry kFileDialogTexts[] = {
    {kTextFolderType, "Folder", "フォルダー"},
};

}  // namespace

const char* folder_type_text(GuiLanguage lang) { return label_text(kFileDialogTexts, kTextFolderType, lang); }

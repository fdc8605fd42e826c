// Window texts of the key dialogs (key_dialog_ids.h), English and Japanese:
// the key field dialog DMKEYFLD, "Key Item for All" DMDEFKEY and the field
// option dialogs DMHIFLD/DMHIFLDB. They sit in one table per dialog so the
// Qt windows and the presenters' tests look the same texts up by control
// id, and a label is changed in one place for both languages.
#include "gui/keys/key_dialog_ids.h"

// Holds the texts of the key dialogs in both languages, one table per dialog, as rows of control
// id, English text and Japanese text. A caller passes a table with its count and looks a row up by
// id; KeyFieldPresenter::on_init fetches its window caption that way. The tables must stay
// separate because the dialogs reuse ids: 1 is OK and 2 is Cancel in each of them. The Japanese
// texts carry the same mnemonic letters as the English ones, in parentheses where the letter is
// not part of the word.
const LabelEntry kKeyFieldLabels[] = {
    {kIdKeyFieldCaption, "Key Field", "キーフィールド"},
    {kIdKeyPosition, "&Position:", "位置(&P):"},
    {kIdKeyLength, "&Length:", "長さ(&L):"},
    {kIdKeyContents, "&Contents:", "内容(&C):"},
    {kIdKeyType, "&Type:", "型(&T):"},
    {kIdKeyOrderGroup, "Order", "順序"},
    {kIdKeyAscend, "&Ascend", "昇順(&A)"},
    {kIdKeyReverse, "&Reverse", "降順(&R)"},
    {kIdKeyExpand, "E&xpand...", "拡張(&X)..."},
    {kIdKeyApply, "Appl&y", "適用(&Y)"},
    {kIdKeyList, "&Field List:", "フィールドリスト(&F):"},
    {kIdKeyDelete, "&Delete", "削除(&D)"},
    {kIdKeyFieldOk, "OK", "OK"},
    {kIdKeyFieldCancel, "Cancel", "キャンセル"},
    {kIdKeyFieldHelp, "&Help", "ヘルプ(&H)"},
};
// The count has to be taken here, where the array's size is known; the header declares the array
// without one.
const size_t kKeyFieldLabelCount = sizeof kKeyFieldLabels / sizeof kKeyFieldLabels[0];

// A mnemonic letter may occur once per dialog, which is why "Not &Guarantee the record order" uses
// G and "N&ot Guarantee" uses O, leaving N to the arithmetic option.
const LabelEntry kDefaultKeyLabels[] = {
    {kIdDefKeyCaption, "Key Item for All", "全体のキー項目"},
    {kIdDefEqualGroup, "About the Equal Key", "同一キーについて"},
    {kIdEqualNone, "Not &Guarantee the record order", "レコードの順序を保証しない(&G)"},
    {kIdEqualFifo, "&FIFO", "&FIFO"},
    {kIdEqualSuppress, "&Suppress", "重複削除(&S)"},
    {kIdDefOrderGroup, "Order", "順序"},
    {kIdDefAscend, "&Ascend", "昇順(&A)"},
    {kIdDefReverse, "&Reverse", "降順(&R)"},
    {kIdDefOptionGroup, "Options", "オプション"},
    {kIdDefLowerAsUpper, "Compare Lowercase Letters as Uppercase Letters (&J)", "小文字を大文字として比較する(&J)"},
    {kIdDefDictionary, "&Dictionary Order", "辞書順(&D)"},
    {kIdDefIgnoreBlanks, "Ignore the First &Blanks and Tabulations of the Key Field",
     "キーフィールド先頭の空白とタブを無視する(&B)"},
    {kIdDefIgnoreCtrl, "&Ignore Control Character Codes", "制御文字コードを無視する(&I)"},
    {kIdDefCollGroup, "Collating Sequence", "照合順序"},
    {kIdDefCollNone, "N&ot Guarantee", "保証しない(&O)"},
    {kIdDefWide, "Mixture of multi byte character (&W)", "マルチバイト文字混在(&W)"},
    {kIdDefArith, "Compare, as Arithmetic Value, a &Numeric Characters with a Sign",
     "符号付き数字を算術値として比較する(&N)"},
    {kIdDefNote, "Every group but the equal-key group is used only when no key field is specified.",
     "同一キー以外の項目は、キーフィールドを指定しないときだけ使われます。"},
    {kIdDefKeyOk, "OK", "OK"},
    {kIdDefKeyCancel, "Cancel", "キャンセル"},
    {kIdDefKeyHelp, "&Help", "ヘルプ(&H)"},
};
const size_t kDefaultKeyLabelCount = sizeof kDefaultKeyLabels / sizeof kDefaultKeyLabels[0];

// The option and collating texts repeat those of kDefaultKeyLabels under other ids, so a wording
// change belongs in both tables. The mnemonics J, D, B, I, W and N are also the option letters
// that KeyFieldPresenter::on_apply writes into an item.
const LabelEntry kFieldOptionLabels[] = {
    {kIdFieldOptCaption, "Key Option for Order", "順序のキーオプション"},
    {kIdFieldOptionGroup, "Options", "オプション"},
    {kIdFieldUpper, "Compare Lowercase Letters as Uppercase Letters (&J)", "小文字を大文字として比較する(&J)"},
    {kIdFieldDictionary, "&Dictionary Order", "辞書順(&D)"},
    {kIdFieldBlanks, "Ignore the First &Blanks and Tabulations of the Key Field",
     "キーフィールド先頭の空白とタブを無視する(&B)"},
    {kIdFieldCtrl, "&Ignore Control Character Codes", "制御文字コードを無視する(&I)"},
    {kIdFieldCollGroup, "Collating Sequence", "照合順序"},
    {kIdFieldCollNone, "N&ot Guarantee", "保証しない(&O)"},
    {kIdFieldWide, "Mixture of multi byte character (&W)", "マルチバイト文字混在(&W)"},
    {kIdFieldArith, "Compare, as Arithmetic Value, a &Numeric Characters with a Sign",
     "符号付き数字を算術値として比較する(&N)"},
    {kIdFieldOptOk, "OK", "OK"},
    {kIdFieldOptCancel, "Cancel", "キャンセル"},
    {kIdFieldOptHelp, "&Help", "ヘルプ(&H)"},
};
const size_t kFieldOptionLabelCount = sizeof kFieldOptionLabels / sizeof kFieldOptionLabels[0];

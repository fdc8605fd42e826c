// Texts of the parameter window (param_labels.h), English and Japanese: its
// labels, buttons and caption by control id, looked up by the Qt window and
// by the presenter's tests alike.
#include "gui/param/param_labels.h"

#include "gui/ids/param_ids.h"

const LabelEntry kParamLabels[] = {
    {kIdInputFiles, "&Input File:", "入力ファイル(&I):"},
    {kIdOutputFile, "&Output File:", "出力ファイル(&O):"},
    {kIdKeyLabel, "&Key Field:", "キーフィールド(&K):"},
    {kIdInputFormat, "Input &Format:", "入力形式(&F):"},
    {kIdOutputFormat, "Output For&mat:", "出力形式(&M):"},
    {kIdRecordLength, "Record &Length:", "レコード長(&L):"},
    {kIdViewInput, "&View...", "参照(&V)..."},
    {kIdViewOutput, "Vi&ew...", "参照(&E)..."},
    {kIdViewKeys, "Vie&w...", "参照(&W)..."},
    {kIdParamOk, "OK", "OK"},
    {kIdParamCancel, "Cancel", "キャンセル"},
    {kPopupParamRecord, "&Record", "レコード(&R)"},
    {kCmdRecordSelection, "Record &Selection...", "レコード選択(&S)..."},
    {kCmdRecordReconstruction, "Record &Reconstruction...", "レコード再構成(&R)..."},
    {kCmdRecordSummation, "Record S&ummation...", "レコード集計(&U)..."},
    {kPopupParamIndex, "Inde&x", "インデックス(&X)"},
    {kCmdIndex, "Inde&x...", "インデックス(&X)..."},
    {kPopupParamHelp, "&Help", "ヘルプ(&H)"},
    {kCmdFunctionExplanation, "&Function Explanation", "機能説明(&F)"},
};
const size_t kParamLabelCount = sizeof kParamLabels / sizeof kParamLabels[0];

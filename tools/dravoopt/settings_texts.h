// The fixed English texts of the option tool: its caption, labels and
// messages. The tool has no message catalogue of its own; every text a
// user sees is here.
#pragma once

namespace settings_text {

inline constexpr char kCaption[] = "DRAVO environment setting";
inline constexpr char kGroup[] = "DRAVO environment";
inline constexpr char kOk[] = "OK";
inline constexpr char kCancel[] = "Cancel";
inline constexpr char kMessageCaption[] = "Setup DRAVO Option environment";

inline constexpr char kNoSetup[] = "There is no Dravonix setup information.";
inline constexpr char kOldVersion[] = "This program cannot be used in this version of Dravonix.";
inline constexpr char kSaving[] = "Setup DRAVO optional environment.";
inline constexpr char kSaved[] = "Doing setup DRAVO optional environment was finished.";
inline constexpr char kWriteFailed[] = "An error was occurred when updating Registry information.";

}  // namespace settings_text

// Message boxes of the emoticon dialogs, through the main window manager.
#pragma once

#include <QString>

class CWnd;

namespace facedialogs {

inline constexpr unsigned kBoxOk = 1;
inline constexpr unsigned kBoxYesNo = 2;

// False when there is no main window manager or the user did not confirm.
bool ShowFaceMessage(const QString& caption, const QString& text, unsigned kind, CWnd* parent);

}  // namespace facedialogs

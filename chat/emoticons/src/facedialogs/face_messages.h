// Message boxes of the emoticon dialogs, through the main window manager.
#pragma once

#include <QString>

#include "port/ui/nested_loop.h"
#include "shared/service_source.h"

class CWnd;

namespace facedialogs {

inline constexpr unsigned kBoxOk = 1;
inline constexpr unsigned kBoxYesNo = 2;

// A nested loop for `parent`: false when `services` has no main window manager or the user did
// not confirm.
port::ui::LoopResult<bool> ShowFaceMessage(const ServiceSource& services, const QString& caption, const QString& text,
                                           unsigned kind, CWnd* parent);

}  // namespace facedialogs

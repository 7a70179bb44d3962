// The launcher's failure and question boxes, behind one function that tests replace.
#pragma once

#include <functional>

#include <QString>

namespace launcher {

enum class BoxKind { Error, YesNoTopmost };

// Shows the text; true when a yes/no box was answered with yes.
using MessageBoxHandler = std::function<bool(const QString& text, BoxKind kind)>;

bool ShowMessageBox(const QString& text, BoxKind kind = BoxKind::Error);
// Replaces the handler (null restores the default: a box, or a line appended to the file
// named by ZV_LAUNCHER_MESSAGE_LOG when that is set, answering no).
void SetMessageBoxHandler(MessageBoxHandler handler);

}  // namespace launcher

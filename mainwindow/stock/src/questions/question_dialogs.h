// The question windows the main-window manager opens: the ask dialog of a group and the
// question centre, each created (desktop parent) and not shown.
#pragma once

#include <memory>

#include "manager/shell_hosts.h"

class CWnd;

namespace homedeck::questions {

class QuestionServices;

// Null when the window could not be made.
std::unique_ptr<CWnd> NewQuestionDialog(DWORD group, std::shared_ptr<QuestionServices> services);
// `tab` 0 my questions, 1 questions to answer; `group` preselected (0 none).
std::unique_ptr<QuestionCentre> NewQuestionCentre(BYTE tab, DWORD group, std::shared_ptr<QuestionServices> services);
// Destroys a question window and has the manager delete it (`kind` 0 ask, 1 centre) after the
// click or answer that closed it has returned.
void CloseQuestionWindow(CWnd& window, const std::shared_ptr<QuestionServices>& services, LONG kind);

}  // namespace homedeck::questions

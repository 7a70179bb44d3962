// The record windows' questions and notes, asked through the main window's message box.
#pragma once

#include <QString>

#include "port/types.h"
#include "shared/service_source.h"

class CWnd;

namespace homedeck::records {

// True only when the main window's box (found through `services`) answered OK or yes and
// `parent` outlived it (a nested loop for it): without the box nobody was asked, and nothing
// that needs the answer goes ahead.
bool AskUser(const ServiceSource& services, const QString& text, UINT kind, CWnd* parent);

}  // namespace homedeck::records

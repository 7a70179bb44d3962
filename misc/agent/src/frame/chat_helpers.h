// The chat-session helpers behind the exports, over a module environment.
#pragma once

#include <QString>

#include "frame/module_services.h"
#include "interfaces/chat_session.h"
#include "interfaces/group_finger.h"
#include "interfaces/self_stock.h"
#include "interfaces/stock.h"
#include "interfaces/talkpane_setting.h"
#include "interfaces/tray.h"

struct IIMMsgPack;

namespace sundrix::chat {

// Buddy for relations 1 and 2, temporary session for any other.
LONG ContactKind(const ModuleEnvironment& environment, DWORD uin);
ComPtr<IChatSession> FindSession(const ModuleEnvironment& environment, DWORD id, LONG kind);

HWND SessionWindow(const ModuleEnvironment& environment, DWORD id, LONG kind);
DWORD_PTR SessionState(const ModuleEnvironment& environment, DWORD id, LONG kind);
void OpenSession(const ModuleEnvironment& environment, DWORD id, LONG kind, IBaseData* context);
void OpenContactSession(const ModuleEnvironment& environment, DWORD uin, IBaseData* context);
bool HasChain(const ModuleEnvironment& environment, const QString& mainType, const QString& key);
void ShowPack(const ModuleEnvironment& environment, DWORD id, LONG kind, IIMMsgPack* pack);
void SetFontAndShow(const ModuleEnvironment& environment, DWORD uin, IIMMsgPack* pack);
void Notify(const ModuleEnvironment& environment, DWORD id, LONG kind, IBaseData* tip);

}  // namespace sundrix::chat

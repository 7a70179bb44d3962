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
#include "port/visibility.h"

// Only pointers to it appear below, so the declaration is enough.
struct IIMMsgPack;

namespace sundrix::chat {

// Buddy for relations 1 and 2, temporary session for any other.
ZV_TEST_API LONG ContactKind(const ModuleEnvironment& environment, DWORD uin);
// Null when the session manager is missing or gives no session; does not open one.
ComPtr<IChatSession> FindSession(const ModuleEnvironment& environment, DWORD id, LONG kind);

// Null without a session.
ZV_TEST_API HWND SessionWindow(const ModuleEnvironment& environment, DWORD id, LONG kind);
ZV_TEST_API DWORD_PTR SessionState(const ModuleEnvironment& environment, DWORD id, LONG kind);
// Hands the context to the session manager unchanged; the caller does not learn of a failure.
void OpenSession(const ModuleEnvironment& environment, DWORD id, LONG kind, IBaseData* context);
// The kind comes from ContactKind, so the caller needs only the number.
ZV_TEST_API void OpenContactSession(const ModuleEnvironment& environment, DWORD uin, IBaseData* context);
// Also false when the chains cannot be read, so false does not prove that there is no such chain.
ZV_TEST_API bool HasChain(const ModuleEnvironment& environment, const QString& mainType, const QString& key);
// Does nothing unless the session already exists.
ZV_TEST_API void ShowPack(const ModuleEnvironment& environment, DWORD id, LONG kind, IIMMsgPack* pack);
// Changes the caller's pack, even when no session is there to show it.
ZV_TEST_API void SetFontAndShow(const ModuleEnvironment& environment, DWORD uin, IIMMsgPack* pack);
ZV_TEST_API void Notify(const ModuleEnvironment& environment, DWORD id, LONG kind, IBaseData* tip);

}  // namespace sundrix::chat

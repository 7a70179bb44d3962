// Sundrix's exported helpers: chat sessions reached through the chat windows' session router,
// stock display texts, the skinned message box, the exit state and the hot-key record.
// Every helper runs on the main thread and looks its services up anew on each call.
#pragma once

#include <QString>

#include "port/com.h"
#include "port/visibility.h"

class CSelfStockSearchList;
struct IBaseData;
struct IIMMsgPack;

// Chat session kinds: 0 buddy, 1 group, 2 temporary session, 3 discussion.

namespace AppUtil {

// Destroys a search list made by the main window (its destructor releases what it holds).
void ReleaseHeldObject(CSelfStockSearchList* list);
// Moves the focus to the next tab stop after the focused control of the dialog, unless the
// dialog itself has the focus.
ZV_TEST_API void FocusNextTabItem(HWND dialog);
// The exit flow's exiting flag; 1 when the exit flow cannot be found.
ZV_API DWORD QueryExitState();

}  // namespace AppUtil

namespace ChatAppUtil {

// Flashes the session's window (3 times, 400 ms apart) unless it is the active window.
ZV_API void FlashChatSessionWnd(DWORD id, LONG kind);
// The open session's window; null when there is none.
ZV_API HWND GetChatSessionWnd(DWORD id, LONG kind);
// The open session's window object (its GetWindow); 0 when there is none.
DWORD_PTR GetChatSessionState(DWORD id, LONG kind);
// 1 when a session of (id, kind) is open.
ZV_API DWORD IsChatSessionOpen(DWORD id, LONG kind);
ZV_API void OpenChatSession(DWORD id, LONG kind);
// Opens the session of the contact's kind (buddy for relations 1 and 2, else temporary);
// nothing for the signed-in user's own Uin.
ZV_API void OpenContactChatSession(DWORD uin, IBaseData* context);
// 1 when a message chain has main type `mainType` and key `key` (exact comparison).
DWORD FindListEntry(const QString& mainType, const QString& key);
// Shows the pack in the session's message view (session command 102).
void SendMsgPackToSession(DWORD id, LONG kind, IIMMsgPack* pack);
// Gives the pack the default font and shows it in the contact's session.
ZV_API void SetSessionFont(DWORD uin, IIMMsgPack* pack);
// Hands a tip to the session's notice strip (session command 101).
void NotifySession(DWORD id, LONG kind, IBaseData* tip);
// The same for the contact's session of the contact's kind.
ZV_API void NotifyContactSession(DWORD uin, IBaseData* tip);

}  // namespace ChatAppUtil

namespace StkAppUtil {

// The display texts of a stock ("dwMarketType", "strStockCode") from the stock reference and
// market data. Texts it cannot fill are "  －  " (the name excepted), numbers 0. Returns 0
// when the stock is known but no quote can be had, else 1.
ZV_API BOOL GetStkShowText(IBaseData* stock, QString& name, QString& lastPriceText, QString& changePercentText,
                           DWORD& lastPrice, LONG& changeValue, QString& turnoverRateText, QString& volumeRatioText,
                           QString& averagePriceText, LONG& averageMinusReference, QString& code,
                           QString& changeValueText, QString& highText, QString& lowText);
// A change rate given in hundredths of a per cent (the market data's "nUpDecline") as the
// stock texts show it: "1.25%", "-0.50%".
ZV_API QString ChangeRateText(LONG hundredths);
// One of the last five entries of the own-stock ranking, picked at random. E_FAIL for a null
// out pointer or one that already holds an object; 0x80070490 when there is no stock.
[[nodiscard]] HRESULT QueryRandHotStock(IBaseData** stock);

}  // namespace StkAppUtil

// The main window's skinned message box: style 0 (OK) or 4 (yes/no); any other style shows
// an OK box. The owner window is not used. E_FAIL without the main window's manager.
HRESULT DORMessageBox(HWND owner, const QString& text, const QString& caption, UINT style);

// A hot-key record: the modifier flags and the virtual key.
struct HotKeyInfo {
  DWORD modifiers = 0;
  DWORD virtualKey = 0;
};
ZV_TEST_API HotKeyInfo& HotKeyInfoAssign(HotKeyInfo& destination, const HotKeyInfo& source);
// Sets the virtual key; returns it.
ZV_TEST_API DWORD HotKeyInfoSetValue(HotKeyInfo& record, DWORD virtualKey);

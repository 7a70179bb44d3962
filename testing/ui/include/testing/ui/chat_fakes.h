// Stand-ins for the services the chat windows call besides those of ui_state.h: the stock code
// search, stock reference, market data and shared stocks, the own stocks' folders, file
// sending, screen capture, hot keys and long nicknames. Served from libzv_ui_fakes.so; a test adds them with
// UiCoreOptions{.extra = ChatFakeComponents()} (ui_core.h). UiCore empties the state.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include <QString>

#include "port/com.h"
#include "shared/base_data.h"
#include "testing/stubs/fake_exit_flow.h"
#include "testing/stubs/table_stock_reference.h"

namespace testing_ui {

inline constexpr CLSID CLSID_FakeStockCodeSearcher = "{6B7E1F02-3C4D-4E5F-8A90-1B2C3D4E5F70}"_guid;
inline constexpr CLSID CLSID_FakeStockReference = "{6B7E1F02-3C4D-4E5F-8A90-1B2C3D4E5F71}"_guid;
inline constexpr CLSID CLSID_FakeStockMarket = "{6B7E1F02-3C4D-4E5F-8A90-1B2C3D4E5F72}"_guid;
inline constexpr CLSID CLSID_FakeSameSelfStk = "{6B7E1F02-3C4D-4E5F-8A90-1B2C3D4E5F73}"_guid;
inline constexpr CLSID CLSID_FakeFileTransferFrame = "{6B7E1F02-3C4D-4E5F-8A90-1B2C3D4E5F74}"_guid;
inline constexpr CLSID CLSID_FakeCamera = "{6B7E1F02-3C4D-4E5F-8A90-1B2C3D4E5F75}"_guid;
inline constexpr CLSID CLSID_FakeHotKeys = "{6B7E1F02-3C4D-4E5F-8A90-1B2C3D4E5F76}"_guid;
inline constexpr CLSID CLSID_FakeLongNicks = "{6B7E1F02-3C4D-4E5F-8A90-1B2C3D4E5F77}"_guid;
inline constexpr CLSID CLSID_FakeTalkpaneSetting = "{6B7E1F02-3C4D-4E5F-8A90-1B2C3D4E5F78}"_guid;
inline constexpr CLSID CLSID_FakeExitFlow = "{6B7E1F02-3C4D-4E5F-8A90-1B2C3D4E5F79}"_guid;
inline constexpr CLSID CLSID_FakeCustomFaces = "{6B7E1F02-3C4D-4E5F-8A90-1B2C3D4E5F7A}"_guid;
inline constexpr CLSID CLSID_FakeFileTransfers = "{6B7E1F02-3C4D-4E5F-8A90-1B2C3D4E5F7B}"_guid;
inline constexpr CLSID CLSID_FakeFileRoutes = "{6B7E1F02-3C4D-4E5F-8A90-1B2C3D4E5F7C}"_guid;

struct ChatFakeState {
  // The stocks by index: the reference answers their keys and records, the code search
  // answers the indexes whose code equals the text.
  testing_stubs::StockTable stocks;
  std::vector<QString> codeSearches;

  // Market data by index ("dwLastPx", "nUpDecline", "nUpDownValue", "dwStkTxtime"); none:
  // 0x80070490.
  struct Quote {
    DWORD lastPx = 0;
    LONG upDecline = 0;
    LONG upDownValue = 0;
    DWORD tradeTime = 93000;
  };
  std::map<DWORD, Quote> quotes;
  std::vector<std::pair<DWORD, BOOL>> subscriptions;  // index, subscribe
  int commits = 0;

  // The stocks the own user shares with a Uin (indexes into `stocks`); none: 0x80070490.
  std::map<DWORD, std::vector<DWORD>> sameStocks;
  std::vector<DWORD> sameStockUpdates;  // UpdateSameSelfStk

  // Own-stock folders: IsStockInFolder looks (folder, market, code) up; AddSelfStock is
  // recorded with its sink and answers addAnswer.
  std::set<std::tuple<DWORD, DWORD, QString>> folderStocks;
  HRESULT addAnswer = S_OK;
  struct Added {
    DWORD market;
    QString code;
    DWORD folder;
    ComPtr<IUnknown> sink;
  };
  std::vector<Added> added;

  std::vector<std::pair<DWORD, QString>> sentFiles;  // IFileTransferFrameMgr::SendFile

  // The file-transfer manager of FileTransferFakeComponents(): every command as text
  // ("SendFile <uin> <path>", "Accept <uin> <cookie> <folder>|<path>", "Refuse <uin> <cookie>",
  // "Cancel …", "Close …"). SendFile hands out `sendCookie` and answers `sendAnswer`; Accept
  // answers `acceptAnswer` with `acceptError`.
  struct Transfers {
    std::vector<QString> calls;
    DWORD sendCookie = 1;
    HRESULT sendAnswer = S_OK;
    HRESULT acceptAnswer = S_OK;
    int acceptError = 0;
  };
  Transfers transfers;
  // The data route centre of FileTransferFakeComponents(): each routed item with its behaviours.
  struct Routed {
    QString route;
    ComPtr<IBaseData> item;
    ComPtr<IBaseData> behaviours;
  };
  std::vector<Routed> routed;
  LONG captureAnswer = 0;  // ICameraMgr::StartCapture
  int captures = 0;
  std::function<void()> whileCapturing;  // runs while the capture is open, inside its own loop

  // Hot keys by name; an unknown name answers E_INVALIDARG.
  struct HotKey {
    BOOL usesDefault = FALSE;
    DWORD modifiers = 0;
    DWORD key = 0;
  };
  std::map<QString, HotKey> hotKeys;

  // Long nicknames by Uin (no entry: E_FAIL); every UpdateLongNicks with its Uins.
  std::map<DWORD, QString> longNicks;
  std::vector<std::vector<DWORD>> longNickUpdates;

  // Served by ChatWindowFakeComponents(), not by ChatFakeComponents(): the exit flow and the
  // chat settings.
  ComPtr<testing_stubs::FakeExitFlow> exitFlow = testing_stubs::FakeExitFlow::Make();

  struct Settings {
    BOOL sendByEnter = FALSE;
    BOOL faceCfg = FALSE;
    HRESULT writeAnswer = S_OK;  // of SetSendMsgByEnter and SetTempBlackList
    std::vector<BOOL> sendModeWrites;
    std::vector<BOOL> faceCfgWrites;
    int charFormatWrites = 0;
    QString recvFilePath;              // empty: GetRecvFilePath fails
    std::vector<DWORD> tempBlackList;  // "dwTempID" of the own list, in order
    int tempBlackListWrites = 0;
  } settings;

  // Chat settings (served only with TalkpaneSettingComponent): window positions by key
  // (none: E_FAIL); SetFramePosition stores and answers setFramePositionAnswer.
  std::map<DWORD, RECT> framePositions;
  HRESULT setFramePositionAnswer = S_OK;
  BOOL closeAfterSend = FALSE;
  BOOL showSidebar = TRUE;  // GetShowSidebar
  // The emoticon store: GetAllFaces lists the faces in order; MatchShortcutSuffix answers the
  // face of a listed shortcut (its length; a picture path or a system face index) and records it.
  struct Face {
    QString shortcut;
    QString path;
    LONG sysIndex = -1;
  };
  std::vector<Face> faces;
  std::vector<QString> shortcutMatches;
};
ChatFakeState& ChatState();
void ResetChatState();

}  // namespace testing_ui

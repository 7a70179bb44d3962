// One file transfer, outgoing or incoming, as a row of the file-transfer panel: the file's
// icon, name and size, a progress bar, the amount and the speed, and the buttons of the
// moment. Buttons become calls on the transfer manager; its events come back through the
// item's event sink. The item reports in the chat's notice bar and with a record in the
// message view, and asks its owner to remove it once the transfer has ended.
#pragma once

#include <memory>

#include <QString>

#include "display/file_item_state.h"
#include "items/item_rows.h"
#include "module/talkpane_service.h"
#include "port/com.h"
#include "port/ui/wnd.h"
#include "port/visibility.h"
#include "shared/service_source.h"

class CButtonEx;
class CImageStatic;
class CProgressBar;
class CStaticText;
class CToolTipCtrl;
struct IBaseData;
struct IFileTransferEvent;
struct IFileTransferMgr;

namespace talkpane {

struct IFileItemOwner;
class FileItemEventSink;

// Controls of an item.
inline constexpr UINT kItemProgressId = 4097;
inline constexpr UINT kItemIconId = 4098;
inline constexpr UINT kItemTextId = 4099;
inline constexpr UINT kItemAmountId = 4101;
inline constexpr UINT kItemSpeedId = 4102;
inline constexpr UINT kItemCancelId = 4103;
inline constexpr UINT kItemAcceptId = 4104;
inline constexpr UINT kItemRefuseCommand = 4105;
inline constexpr UINT kItemSaveAsId = 4112;

class ZV_TEST_API CFileItemWnd : public CWnd {
 public:
  explicit CFileItemWnd(ServiceSource services = PlatformService);
  ~CFileItemWnd() override;

  BOOL Create(UINT id, CWnd* panel, const RECT& rect);
  // The sink the panel registers for the manager's events.
  IFileTransferEvent* EventSink() const;
  void SetOwner(IFileItemOwner* owner);

  // Outgoing (before Create): asks the manager to send `path` (aliased) to the peer.
  HRESULT StartSend(const QString& path, DWORD uin);
  // Incoming (after Create): shows the peer's offer.
  void ShowIncoming(DWORD uin, DWORD cookie, const QString& fileName, DWORD fileSize, DWORD receivedLength,
                    IBaseData* data);
  // The chat window goes: the transfer stops, without record, notice or owner call.
  HRESULT CancelByState();

  int State() const { return m_state; }
  DWORD Cookie() const { return m_cookie; }
  DWORD Uin() const { return m_uin; }
  QString Caption() const;
  QString AmountText() const;
  QString SpeedText() const;
  CButtonEx* Button(UINT id) const;

  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void CreateControls();
  // Places the controls whose places depend on the width; the rows follow the fonts.
  void Layout(int width);
  void MoveButton(CButtonEx* button, int left, int width);
  // Places the speed and the amount for the amount's text.
  void PlaceFigures();
  void SetAmount(const QString& text);
  void SetText(CStaticText* label, const QString& text);
  void ShowTransfer();
  void Accept();
  void SaveAs();
  void Cancel();
  void Refuse();
  // Reports 17 and 21 of a failed accept; `place` names where the space is missing.
  void ReportAcceptError(int error, const QString& place);
  void Record(int eventCode, int side, const QString& path, IBaseData* data);
  void Notify(const QString& text);
  // Asks the owner to remove the item; the item may be gone when this returns.
  void Finish();
  ComPtr<IFileTransferMgr> Manager() const;

  HRESULT OnAccepted(DWORD uin, DWORD cookie, DWORD fileSize);
  HRESULT OnProgress(DWORD uin, DWORD cookie, DWORD total, DWORD done, DWORD speed);
  HRESULT OnComplete(DWORD uin, DWORD cookie, int result, IBaseData* data);
  HRESULT OnReport(DWORD uin, DWORD cookie, IBaseData* record);
  bool IsMine(DWORD uin, DWORD cookie) const { return uin == m_uin && cookie == m_cookie; }
  void UnregisterSink();

  std::unique_ptr<CProgressBar> m_progress;
  std::unique_ptr<CImageStatic> m_icon;
  std::unique_ptr<CStaticText> m_name;
  std::unique_ptr<CStaticText> m_caption;
  std::unique_ptr<CStaticText> m_speed;
  std::unique_ptr<CStaticText> m_amount;
  std::unique_ptr<CButtonEx> m_cancel;
  std::unique_ptr<CButtonEx> m_accept;
  std::unique_ptr<CButtonEx> m_saveAs;
  std::unique_ptr<CToolTipCtrl> m_tip;
  QString m_path;
  DWORD m_uin = 0;
  int m_state = kItemIdle;
  DWORD m_cookie = 0;
  QString m_sizeText;
  DWORD m_fileSize = 0;
  DWORD m_transferred = 0;
  int m_lastWidth = 0;
  bool m_narrow = false;
  ItemRows m_rows;
  ComPtr<FileItemEventSink> m_sink;
  ComPtr<IFileItemOwner> m_owner;
  ServiceSource m_services;  // where the file transfer manager is found
  // Expires with the item: a modal dialog's caller checks it before going on.
};

}  // namespace talkpane

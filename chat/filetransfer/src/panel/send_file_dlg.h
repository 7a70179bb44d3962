// The file page of a chat window's side bar: a white, vertically scrolling column of
// file-transfer items with one peer. It adds the items the frame manager hands over, removes
// an item that reports its end, tells its owner when the last one has gone, and stops every
// transfer when the chat window goes.
#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "port/com.h"
#include "port/ui/wnd.h"
#include "port/visibility.h"

struct IBaseData;

namespace lookkit {
class SkinScrollBar;
}

namespace talkpane {

class CFileItemWnd;
class FileItemOwnerSink;
struct IFileItemOwner;

inline constexpr UINT kFilePanelRelayoutTimer = 32770;
inline constexpr int kFileRowHeight = 109;

class ZV_TEST_API CSendFileDlg : public CWnd {
 public:
  CSendFileDlg();
  ~CSendFileDlg() override;

  BOOL CreatePanel(CWnd* parent, UINT id);
  // Told with the target Uin when the last item has gone.
  void SetOwner(IFileItemOwner* owner);
  void SetTarget(DWORD uin, LONG sessionKind);
  DWORD TargetUin() const { return m_targetUin; }

  void AddSendItem(DWORD uin, const QString& path);
  void AddReceiveItem(DWORD uin, DWORD cookie, const QString& fileName, DWORD fileSize, DWORD receivedLength,
                      IBaseData* data);
  // Every item stops its transfer and its window goes.
  void CancelAll();

  int ItemCount() const { return int(m_items.size()); }
  CFileItemWnd* Item(int index) const;
  CFileItemWnd* FindItem(DWORD cookie) const;
  RECT RowRect(int index) const;
  bool ScrollBarShown() const { return m_scrollShown; }
  int ScrollPos() const;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  std::unique_ptr<CFileItemWnd> NewItem();
  UINT NextControlId() const;
  void RemoveItem(DWORD cookie, bool destroy);
  static void FreeItems(std::vector<std::unique_ptr<CFileItemWnd>>& items);
  void UpdateScrollBar();
  void LayoutItems();
  void Scroll(int request, int thumb);
  bool HostMinimised() const;

  std::vector<std::unique_ptr<CFileItemWnd>> m_items;
  // Items taken out while one of their own calls runs; freed on a posted message.
  std::vector<std::unique_ptr<CFileItemWnd>> m_retired;
  ComPtr<FileItemOwnerSink> m_itemOwner;
  ComPtr<IFileItemOwner> m_owner;
  lookkit::SkinScrollBar* m_scroll = nullptr;  // a child of the panel's widget
  bool m_scrollShown = false;
  DWORD m_targetUin = 0;
  LONG m_sessionKind = 0;
};

}  // namespace talkpane

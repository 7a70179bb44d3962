// Stored messages drawn without a browser, 60 to a page: a heading item per day (per
// conversation for search results) and a tall item per record with the sender line and the
// message in its own font and colour. A right-click offers to delete a record; commands empty
// the list and copy an item's text.
#pragma once

#include <vector>

#include <QString>

#include "manager/homedeck_service.h"
#include "port/com.h"
#include "port/ui/list_box.h"
#include "port/visibility.h"

struct IMsgRecordList;

namespace homedeck::records {
inline constexpr int kIdRecordListBox = 6172;
inline constexpr int kListRecordsPerPage = 60;
inline constexpr UINT kListCommandEmpty = 107;
inline constexpr UINT kListCommandDelete = 108;
inline constexpr UINT kListCommandCopy = 109;
inline constexpr DWORD_PTR kHeadingItem = DWORD_PTR(-1);
}  // namespace homedeck::records

class ZV_TEST_API CMsgRecordListBox : public CListBox {
 public:
  explicit CMsgRecordListBox(ServiceSource services = homedeck::PlatformService);
  ~CMsgRecordListBox() override;

  // The conversation shown outside search mode; S_OK when the history holds it.
  HRESULT SetRecordList(const QString& aspect, DWORD key);
  void SetSearchResult(const std::vector<DWORD>& ids);
  int GetRecordCount() const;
  int GetPageCount() const;
  // Fills the list with the page and selects an item (-1: the last).
  void ShowPage(int selection, int page);
  // Shows the page holding index i of n records, selecting the item of `id`; the page.
  int ShowPageOfIndex(int count, int index, DWORD id);
  // Deletes the selected record after asking; the parent hears 1131 with the page.
  void DeleteSelected();
  void CopySelected();
  int CurrentPage() const { return m_page; }

  void DrawItem(DRAWITEMSTRUCT* item) override;
  void MeasureItem(MEASUREITEMSTRUCT* item) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void BuildPage(int start, int count);
  void BuildSearch(int start, int count);
  void AppendHeading(const QString& text);
  int RecordHeight(DWORD id) const;
  void PopupMenu(POINT client);

  bool m_searchMode = false;
  ServiceSource m_services;
  std::vector<DWORD> m_searchIds;
  ComPtr<IMsgRecordList> m_source;
  QString m_aspect;
  int m_page = 0;
  DWORD m_measuring = 0;
  int m_widest = 0;
};

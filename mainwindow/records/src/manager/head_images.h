// The message manager's 16 x 16 pictures, shared by its tree and its conversation list: the
// two gender heads, the group and discussion marks, every group's and friend's head and the
// system-message mark, each found by a key.
#pragma once

#include <map>
#include <memory>

#include <QString>

#include "manager/homedeck_service.h"
#include "port/types.h"
#include "port/visibility.h"

class CImageList;

namespace homedeck::records {

class ZV_TEST_API HeadImages {
 public:
  explicit HeadImages(ServiceSource services = PlatformService);
  ~HeadImages();

  // Rebuilds the list from the skin and the contact and group services.
  void Build();
  CImageList* List() const { return m_list.get(); }

  // A friend's own head; without one the male head for gender 1, else the female head.
  int ContactImage(DWORD uin, BYTE gender) const;
  // The group's head; index 0 when the group has none.
  int GroupImage(DWORD number) const;
  int DiscussionImage() const { return IndexOfKey(kDiscussionKey); }
  int SystemImage() const { return m_system; }

  static constexpr DWORD kMaleKey = 1;
  static constexpr DWORD kFemaleKey = 2;
  static constexpr DWORD kGroupTipKey = 3;
  static constexpr DWORD kDiscussionKey = 4;

 private:
  void Add(const QString& file, DWORD key);
  int IndexOfKey(DWORD key) const;

  ServiceSource m_services;
  std::unique_ptr<CImageList> m_list;
  std::map<DWORD, int> m_byKey;
  // Groups and friends only: the first file of a number stays.
  std::map<DWORD, int> m_heads;
  int m_system = -1;
};

}  // namespace homedeck::records

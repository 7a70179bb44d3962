/*
 * Loads pictures into one image list and files the index of each under a DWORD key. Build starts
 * from nothing: it empties the list and both maps, then adds the fixed marks, the groups' heads
 * and last the friends' heads, so an index taken before a rebuild must not be used after it. The
 * lookups for contacts and groups read the map of numbers, while the fixed marks come from the map
 * of keys.
 */
#include "manager/head_images.h"

#include <set>
#include <utility>

#include "interfaces/contact_info.h"
#include "interfaces/group_mgr.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/web/display_files.h"
#include "lookkit/draw_functions.h"
#include "lookkit/drawing.h"
#include "manager/manager_colours.h"
#include "port/ui/gdi.h"
#include "port/ui/image_list.h"
#include "shared/base_data.h"
#include "storage/file_view.h"

using namespace Qt::StringLiterals;

namespace homedeck::records {

namespace {
constexpr int kSize = 16;
// The mark of the system-message categories.
constexpr UINT kSystemIcon = 6188;
}  // namespace

HeadImages::HeadImages(ServiceSource services)
    : m_services(std::move(services)), m_list(std::make_unique<CImageList>()) {}
HeadImages::~HeadImages() = default;

void HeadImages::Add(const QString& file, DWORD key) {
  const std::unique_ptr<CBitmap> picture(loadPicture(StorageBase::File::ConvertToPureFile(file)));
  const int index = m_list->Add(picture.get(), kTransparentMask);
  // A picture that could not be added gets no entry, so the lookups take their fallback instead of
  // a bad index.
  if (index < 0) return;
  m_byKey[key] = index;
  // An entry already there stays: a number that is both a group and a friend keeps the group's
  // head, because Build adds groups first.
  if (key > kDiscussionKey) m_heads.emplace(key, index);
}

int HeadImages::IndexOfKey(DWORD key) const {
  const auto it = m_byKey.find(key);
  return it == m_byKey.end() ? -1 : it->second;
}

void HeadImages::Build() {
  m_list->DeleteImageList();
  (void)m_list->Create(kSize, kSize, ILC_COLOR24 | ILC_MASK, 0, 1);
  m_byKey.clear();
  m_heads.clear();
  m_system = -1;

  Add(MiscUtilKernel::GetGenderHeadFile2(0), kMaleKey);
  Add(MiscUtilKernel::GetGenderHeadFile2(6), kFemaleKey);
  Add(lookkit::SkinPath(u"Main\\grouptip.bmp"_s), kGroupTipKey);
  Add(lookkit::SkinPath(u"Main\\discuss.bmp"_s), kDiscussionKey);

  ComPtr<IBaseArray> groups;
  if (const auto manager = FindService<IGroupMgr>(m_services)) (void)manager->GetGroupList(groups.Put());
  for (const DWORD number : BaseData::DwordsOf(groups.get()))
    Add(ContactUtil::GetGroupHeadFile(m_services, number), number);

  if (HICON icon = LoadIconFromFile(lookkit::ResourcePath(kSystemIcon, u"ico"_s), kSize, kSize)) {
    m_system = m_list->Add(icon);
    (void)DestroyIcon(icon);
  }

  std::set<DWORD> friends;
  (void)ContactUtil::GetBuddyList(m_services, friends);
  for (const DWORD uin : friends) {
    const auto contacts = FindService<IContactInfoCore>(m_services);
    if (!contacts) break;
    ComPtr<IBaseData> info;
    (void)contacts->GetContactInfo(uin, 1, info.Put());
    // Stays 0 when the contact's data cannot be had; the friend still gets the file chosen for
    // head 0.
    WORD head = 0;
    if (info) (void)info->GetWord(u"wHeadIndex", &head);
    Add(ContactUtil::GetHeadFile2(m_services, uin, head), uin);
  }
}

int HeadImages::ContactImage(DWORD uin, BYTE gender) const {
  if (const auto it = m_heads.find(uin); it != m_heads.end()) return it->second;
  return IndexOfKey(gender == 1 ? kMaleKey : kFemaleKey);
}

int HeadImages::GroupImage(DWORD number) const {
  const auto it = m_heads.find(number);
  // Index 0 is the first picture that loaded, the male head when its file could be read.
  return it == m_heads.end() ? 0 : it->second;
}

}  // namespace homedeck::records

// Picker services answered from a plain state, and a parent window that records what the
// lists and the dialog send it (with the Uin lists the pointers stand for).
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "picker/picker_services.h"
#include "port/ui/wnd.h"
#include "shared/base_data.h"

namespace picker_test {

using namespace homedeck::picker;

inline constexpr DWORD kSelf = 10000;

// Both sides of the fake: the upper fields are answers a test prepares, while boxes, added and
// created collect what the dialog asked for. It is held by shared_ptr, so a test can still read it
// after the dialog and its services are gone.
struct PickerState {
  std::map<DWORD, WORD> statuses;  // absent: no answer
  std::map<DWORD, QString> remarks;
  // Gives the order of the folders, which the maps keyed by id could not.
  std::vector<DWORD> folderIds;
  std::map<DWORD, QString> folderNames;
  std::map<DWORD, std::vector<DWORD>> folderContacts;
  // Somebody absent here has no record: ContactInfo answers nothing, and ContactName falls back to
  // the number.
  std::map<DWORD, PickerContact> contacts;
  std::map<DWORD, PickerGroup> groups;
  std::set<DWORD> buddies;
  std::optional<WORD> memberLimit;
  // When false, DiscussMembers fails with E_FAIL; a discussion that is simply unknown gives
  // S_FALSE instead.
  bool discussService = true;
  std::map<DWORD, std::vector<DWORD>> discussions;
  bool miscService = true;

  struct Box {
    QString caption;
    QString text;
    UINT kind;
  };
  std::vector<Box> boxes;
  HRESULT boxAnswer = S_OK;
  // Holds the array the dialog passed and not a copy of its records, so a later change to it would
  // show here.
  std::vector<std::pair<DWORD, ComPtr<IBaseArray>>> added;
  std::vector<ComPtr<IBaseData>> created;
};

class FakePickerServices final : public PickerServices {
 public:
  explicit FakePickerServices(std::shared_ptr<PickerState> state) : m(std::move(state)) {}

  std::optional<WORD> ContactStatus(DWORD uin) override {
    const auto found = m->statuses.find(uin);
    if (found == m->statuses.end()) return std::nullopt;
    return found->second;
  }
  QString HeadFile(DWORD uin) override { return QStringLiteral("/heads/%1.png").arg(uin); }
  QString GroupHeadFile(DWORD group) override { return QStringLiteral("/groups/%1.png").arg(group); }
  // Checks with count first, so that asking for a missing remark does not insert an empty one.
  QString Remark(DWORD uin) override { return m->remarks.count(uin) ? m->remarks[uin] : QString(); }
  DWORD SelfUin() override { return kSelf; }
  std::vector<DWORD> FolderIds() override { return m->folderIds; }
  // An unknown folder gives an empty name, and operator[] adds that entry to the state;
  // FolderContacts behaves likewise.
  QString FolderName(DWORD folder) override { return m->folderNames[folder]; }
  std::vector<DWORD> FolderContacts(DWORD folder) override { return m->folderContacts[folder]; }
  std::optional<PickerContact> ContactInfo(DWORD uin) override {
    const auto found = m->contacts.find(uin);
    if (found == m->contacts.end()) return std::nullopt;
    return found->second;
  }
  QString ContactName(DWORD uin) override {
    const auto found = m->contacts.find(uin);
    return found == m->contacts.end() ? QString::number(uin) : found->second.name;
  }
  // Comes in ascending order, as the map is sorted by number: 500001 before 500002.
  std::vector<DWORD> GroupNumbers() override {
    std::vector<DWORD> numbers;
    for (const auto& [number, group] : m->groups) numbers.push_back(number);
    return numbers;
  }
  std::optional<PickerGroup> Group(DWORD group) override {
    const auto found = m->groups.find(group);
    if (found == m->groups.end()) return std::nullopt;
    return found->second;
  }
  bool IsBuddy(DWORD uin) override { return m->buddies.count(uin) > 0; }
  // Every other key is answered as not configured, the same as a limit that was not set.
  std::optional<WORD> ConfigWord(const QString& key) override {
    return key == QStringLiteral("SCOPE_DISCUSS_MEMBER_MAXNUM") ? m->memberLimit : std::nullopt;
  }
  // Returns at once with the prepared answer, so no modal loop blocks the test.
  HRESULT MessageBox(const QString& caption, const QString& text, UINT kind, CWnd*) override {
    m->boxes.push_back({caption, text, kind});
    return m->boxAnswer;
  }
  HRESULT DiscussMembers(DWORD discussion, std::vector<DWORD>& members) override {
    if (!m->discussService) return E_FAIL;
    const auto found = m->discussions.find(discussion);
    if (found == m->discussions.end()) return S_FALSE;
    members = found->second;
    return S_OK;
  }
  void AddDiscussMembers(DWORD discussion, IBaseArray* members) override {
    m->added.emplace_back(discussion, ComPtr<IBaseArray>(members));
  }
  // Records the request only on success, so an empty created list also covers the failed call.
  bool CreateDiscuss(IBaseData* request) override {
    if (!m->miscService) return false;
    m->created.emplace_back(request);
    return true;
  }

 private:
  std::shared_ptr<PickerState> m;
};

// Records the picker messages (2025 to 2029) with the Uin list of 2026 and 2029.
class RecordingParent : public CWnd {
 public:
  struct Message {
    UINT id;
    WPARAM wParam;
    // A copy made on arrival, since the sender's vector may be gone by the time a test looks.
    std::vector<DWORD> uins;
  };
  std::vector<Message> messages;

  RecordingParent() { (void)CreateEx(0, QStringLiteral("Recorder"), {}, WS_POPUP, CRect(0, 0, 500, 400), nullptr, 0); }
  // Destroys the window while the object is still a RecordingParent; the check covers a window
  // that is already gone.
  ~RecordingParent() override {
    if (m_hWnd) DestroyWindow();
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message >= 2025 && message <= 2029) {
      Message record{message, wParam, {}};
      // In the other messages wParam is not a pointer to a list: 2027, for instance, must not be
      // dereferenced. A null pointer leaves the list empty.
      if ((message == 2026 || message == 2029) && wParam)
        record.uins = *reinterpret_cast<const std::vector<DWORD>*>(wParam);
      messages.push_back(record);
      // The picker messages end here and do not reach the base class.
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// Member records of an array: (dwMemUin, @cRelation, dwGroupId).
struct Member {
  DWORD uin;
  BYTE relation;
  DWORD group;
  bool operator==(const Member&) const = default;
};

// Reads the records back in array order, so tests can compare whole lists. A null array or a
// failing count gives an empty result, and a record that cannot be fetched is skipped, so the
// result may be shorter than the array.
inline std::vector<Member> Members(IBaseArray* array) {
  std::vector<Member> members;
  UINT count = 0;
  if (!array || FAILED(array->GetCount(&count))) return members;
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> record;
    // The start values differ from the relations and groups the tests expect, so a field that was
    // not filled in does not pass for a real 0.
    Member member{0, 0xFF, 0xFFFFFFFF};
    if (FAILED(array->GetData(i, record.Put())) || !record) continue;
    (void)record->GetDword(u"dwMemUin", &member.uin);
    (void)record->GetByte(u"@cRelation", &member.relation);
    (void)record->GetDword(u"dwGroupId", &member.group);
    members.push_back(member);
  }
  return members;
}

}  // namespace picker_test

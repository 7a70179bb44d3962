// The rows of the pending-message box: one per buddy, group, discussion or kind of system
// message, fed by the message chains' additions and removals. Verification messages (subtype
// "3") share one row, and so do the platform's system messages ("imsysmsg"). A row counts the
// messages its chains still hold and goes when they hold none.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include <QString>

#include "port/types.h"
#include "port/visibility.h"

namespace notibar {

inline constexpr DWORD kVerificationRow = 2000;  // the row of every subtype "3" chain
inline constexpr DWORD kSystemRow = 319;         // the row of every "imsysmsg" chain
inline constexpr int kRowHeight = 20;

struct ZV_TEST_API MsgRow {
  DWORD number = 0;
  QString mainType, subType, keyText;
  QString text, picture;
  DWORD msgId = 0;  // the message that added or last refreshed the row
  DWORD Count() const;

  std::map<QString, DWORD> chainCounts;  // "subtype/key" -> messages that chain holds
};

struct RowLook {
  QString text, picture;
};

// The text and picture of a new row (main type, subtype, number); none: no row is made.
using RowLooks = std::function<std::optional<RowLook>(const QString& mainType, const QString& subType, DWORD number)>;

class ZV_TEST_API MsgRows {
 public:
  explicit MsgRows(RowLooks looks) : m_looks(std::move(looks)) {}

  // A chain gained (add) or lost a message; `count` is what the chain holds now.
  void Update(const QString& mainType, const QString& subType, const QString& keyText, DWORD msgId, DWORD count,
              bool add);
  void Clear();

  std::size_t size() const { return m_order.size(); }
  // Display index 0 is the row added last.
  const MsgRow& At(std::size_t displayIndex) const;

 private:
  using Key = std::pair<DWORD, QString>;
  static Key KeyOf(const QString& mainType, const QString& subType, const QString& keyText);

  RowLooks m_looks;
  std::map<Key, MsgRow> m_rows;
  std::vector<Key> m_order;  // first added first
};

// The decimal number at the start of a key text (white space, zeros and one "+" skipped).
ZV_TEST_API DWORD ParseKeyNumber(const QString& keyText);
// The box's height for that many rows.
inline int BoxHeight(std::size_t rows) { return int(rows) * kRowHeight + 70; }

}  // namespace notibar

/*
 * Folds the additions and removals of many message chains into a short list of rows. KeyOf decides
 * which row a chain belongs to, and the row remembers what each of its chains still holds. m_rows
 * and m_order must hold the same keys, as At looks up one through the other.
 */
#include "msgbox/msg_rows.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace notibar {

DWORD MsgRow::Count() const {
  DWORD total = 0;
  for (const auto& [chain, held] : chainCounts) total += held;
  return total;
}

DWORD ParseKeyNumber(const QString& keyText) {
  qsizetype i = 0;
  while (i < keyText.size() && keyText[i].isSpace()) ++i;
  if (i < keyText.size() && keyText[i] == u'+') ++i;
  DWORD number = 0;
  // Stops at the first non-digit: "0012a" gives 12, and a text without digits gives 0.
  for (; i < keyText.size() && keyText[i] >= u'0' && keyText[i] <= u'9'; ++i)
    number = number * 10 + DWORD(keyText[i].unicode() - u'0');
  return number;
}

MsgRows::Key MsgRows::KeyOf(const QString& mainType, const QString& subType, const QString& keyText) {
  if (subType == u"3") return {kVerificationRow, mainType};
  if (mainType == u"system" && subType == u"imsysmsg") return {kSystemRow, mainType};
  return {ParseKeyNumber(keyText), mainType};
}

void MsgRows::Update(const QString& mainType, const QString& subType, const QString& keyText, DWORD msgId, DWORD count,
                     bool add) {
  const Key key = KeyOf(mainType, subType, keyText);
  const QString chain = subType + u'/' + keyText;
  auto found = m_rows.find(key);
  if (!add) {
    if (found == m_rows.end()) return;
    if (count > 0) {
      found->second.chainCounts[chain] = count;
      return;
    }
    found->second.chainCounts.erase(chain);
    // The row stays while another of its chains still holds messages.
    if (!found->second.chainCounts.empty()) return;
    m_rows.erase(found);
    m_order.erase(std::find(m_order.begin(), m_order.end(), key));
    return;
  }
  if (found == m_rows.end()) {
    const std::optional<RowLook> look = m_looks ? m_looks(mainType, subType, key.first) : RowLook{};
    // Without a look the message is dropped and no row appears.
    if (!look) return;
    MsgRow row;
    row.number = key.first;
    row.mainType = mainType;
    row.subType = subType;
    row.keyText = keyText;
    row.text = look->text;
    row.picture = look->picture;
    found = m_rows.emplace(key, std::move(row)).first;
    m_order.push_back(key);
  }
  found->second.msgId = msgId;
  found->second.chainCounts[chain] = std::max<DWORD>(count, 1);
}

void MsgRows::Clear() {
  m_rows.clear();
  m_order.clear();
}

const MsgRow& MsgRows::At(std::size_t displayIndex) const {
  // With three rows, index 0 reads m_order[2]; the index must be below size().
  return m_rows.at(m_order[m_order.size() - 1 - displayIndex]);
}

}  // namespace notibar

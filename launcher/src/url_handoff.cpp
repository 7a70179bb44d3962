/*
 * Reaches an already running instance over InstanceClient. FindRunningMainWindow asks the
 * instance's windows one after another until one identifies itself; HandOffUrl then sends that
 * window the group number parsed from a URL, and ShowRunningMainWindow sends it a restore command.
 */
#include "url_handoff.h"

#include "instance_channel.h"
#include "port/messages.h"
#include "port/ui/winuser.h"

namespace launcher {

namespace {

constexpr int kAnswerTimeoutMs = 5000;
const QString kAddToGroup = QStringLiteral("addtogroup=");

// As the C library's wide text-to-integer conversion: white space, a sign, digits.
LONG LeadingNumber(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && text[i].isSpace()) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  qint64 value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10 + (text[i].unicode() - u'0');
    // Stops a long run of digits from overflowing qint64; with a 32-bit LONG the clamp below then
    // gives the limit. "99999999999" stops at 9999999999 and becomes 2147483647.
    if (value > qint64(1) << 32) break;  // far out of range already
  }
  value = negative ? -value : value;
  return LONG(std::clamp<qint64>(value, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()));
}

}  // namespace

std::optional<LONG> GroupNumberOf(const QString& url) {
  const QString lower = url.toLower();
  const qsizetype at = lower.indexOf(kAddToGroup);
  if (at < 0) return std::nullopt;
  QString rest = lower.mid(at + kAddToGroup.size());
  const qsizetype semicolon = rest.indexOf(u';');
  if (semicolon >= 0) rest.truncate(semicolon);
  return LeadingNumber(rest);
}

std::optional<quint32> FindRunningMainWindow(InstanceClient& client) {
  const UINT findMessage = RegisterWindowMessage(kFindMainWindowName);
  const QString findName = QString::fromUtf16(kFindMainWindowName);
  for (quint32 window : client.Windows()) {
    const auto answer = client.SendMessage(window, findMessage, findName, 0, 0, kAnswerTimeoutMs);
    // An unanswered send or another number moves on to the next window; the first match wins.
    if (answer && *answer == LRESULT(findMessage)) return window;
  }
  return std::nullopt;
}

bool HandOffUrl(const QString& argument) {
  if (!argument.contains(QStringLiteral("://"))) return false;
  InstanceClient client;
  const std::optional<quint32> mainWindow = client.Connect() ? FindRunningMainWindow(client) : std::nullopt;
  const auto group = GroupNumberOf(argument);
  // A key without digits gives 0, which is a present value, so that request is still sent.
  if (!group || !mainWindow) return true;
  // Synchronous, as the running window handles it at once.
  (void)client.SendMessage(*mainWindow, UM_ADD_TO_GROUP, QString(), 1, *group, kAnswerTimeoutMs);
  return true;
}

bool ShowRunningMainWindow() {
  InstanceClient client;
  if (!client.Connect()) return false;
  const std::optional<quint32> mainWindow = FindRunningMainWindow(client);
  // Any reply counts as success; its value is not examined.
  return mainWindow &&
         client.SendMessage(*mainWindow, WM_SYSCOMMAND, QString(), SC_RESTORE, 0, kAnswerTimeoutMs).has_value();
}

}  // namespace launcher

/*
 * Enters the credentials in the sign-in dialog and polls the main window's contact lists; SignIn
 * returns without waiting, so success shows only through WaitUntilMainWindowLists.
 */
#include "support/sign_in.h"

#include <algorithm>

#include <QJsonValue>

namespace e2e {

void SignIn(ClientProcess& client, const QString& account, const QString& password) {
  const QString dialog = QString::fromUtf16(kLoginWindow);
  client.type(dialog, kAccountBox, account);
  client.type(dialog, kPasswordBox, password);
  client.press(dialog, kPasswordBox, QStringLiteral("Return"));
}

bool WaitUntilMainWindowLists(ClientProcess& client, const std::vector<unsigned>& ids, QJsonArray& items) {
  const QString mainWindow = QString::fromUtf16(kMainWindow);
  return client.waitUntil([&] {
    if (!client.isShown(mainWindow)) return false;
    // Replaced at each look, so after a failed wait the caller still has the last list read; left
    // alone while the window is not shown.
    items = client.listItems();
    return std::all_of(ids.begin(), ids.end(), [&](unsigned id) {
      return std::any_of(items.begin(), items.end(), [id](const QJsonValue& item) {
        return item[QStringLiteral("id")].toInteger() == qint64(id) &&
               !item[QStringLiteral("text")].toString().isEmpty();
      });
    });
  });
}

}  // namespace e2e

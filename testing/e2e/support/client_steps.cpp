/*
 * Sends the client the input for common steps: signing in waits for nothing afterwards, opening a
 * chat waits for its window.
 */
#include "support/client_steps.h"

using namespace Qt::StringLiterals;

namespace e2e {

void TypeSignIn(ClientProcess& client, const QString& account, const QString& password) {
  const QString dialog = QString::fromUtf16(kLoginWindow);
  client.type(dialog, kAccountBox, account);
  client.type(dialog, kPasswordBox, password);
  client.press(dialog, kPasswordBox, u"Return"_s);
}

bool OpenChat(ClientProcess& client, unsigned id, const QString& window) {
  client.selectTab(QString::fromUtf16(kMainWindow), kMainTabs, kTabContacts);
  // The activation is tried again while it fails, so a contact list that fills late still works.
  return client.waitUntil([&] { return client.activateListItem(id); }) &&
         client.waitUntil([&] { return client.isShown(window); });
}

}  // namespace e2e

// The signed-in account's own stores: its folders (the user file views and the registry's
// user path), its info store, its message history, the self Uin of the contact accounts, the
// WAN address the server saw and the receiver's message cache. They are bound anew only when
// another account signs in; the same account signing in again reopens the history that its
// sign-out closed.
#pragma once

#include <QString>

#include "port/types.h"

class UserStores {
 public:
  // After a successful sign-in of `uin`, seen by the server at that address.
  void SignedIn(DWORD uin, const QString& clientIp, WORD clientPort);
  // A sign-out writes and closes the history.
  static void SignedOut();

 private:
  void Bind(DWORD uin, const QString& clientIp, WORD clientPort);
  static void PrepareFolders(DWORD uin);

  DWORD m_boundUin = 0;
};

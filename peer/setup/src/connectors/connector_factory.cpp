// The factory: one class per connector kind, the end of the handshake choosing within a pair.
#include "connectors/connector.h"

CConDBase* CreateConnector(WORD wKind, BOOL bActive, const ServiceSource& services) {
  (void)bActive;
  (void)services;
  switch (wKind) {
    default:
      return nullptr;
  }
}

// The per-user instance socket of a running client: its lock and socket paths, its two
// requests, and the synchronous client that a second launcher or the upgrade program uses to
// reach the running instance's published windows by message. Every frame names the format it is
// written in after its kind, so programs of different versions tell that they cannot talk
// instead of misreading each other; a call in a format the running instance does not speak is
// answered with its own format and kInstanceUnknownFormat. Every call carries a number that its
// reply repeats (kind, format, call number, then the fields), so a reply that comes after its
// caller gave up is told apart from the reply to a later call.
#pragma once

#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>

#include "port/types.h"
#include "port/visibility.h"

class QLocalSocket;

namespace marshald {

inline constexpr char16_t kInstanceName[] = u"E375AF09-763F-4d02-AE89-C0632C311BDA_KMW";

enum class InstanceOp : quint8 { Windows = 1, Send = 2 };

// The format of the frames; a change of their fields takes a new number.
inline constexpr quint8 kInstanceFormat = 2;
// The status of a reply to a call in a format the answering side does not speak.
inline constexpr quint8 kInstanceUnknownFormat = 2;

ZV_API QString InstanceSocketPath();
ZV_API QString InstanceLockPath();

class ZV_API InstanceClient {
 public:
  InstanceClient() = default;
  InstanceClient(const InstanceClient&) = delete;
  InstanceClient& operator=(const InstanceClient&) = delete;
  ~InstanceClient();
  // False when no instance answers.
  bool Connect(int timeoutMs = 5000);
  // The running instance's published windows.
  std::vector<quint32> Windows();
  // Sends a message to one of them and waits up to `timeoutMs` for the result; nullopt
  // when it fails or times out. A registered message travels by its name (each process
  // numbers registered names itself) and a result equal to the receiver's number for that
  // name comes back as this process's number.
  std::optional<LRESULT> SendMessage(quint32 window, UINT message, const QString& registeredName, WPARAM wParam,
                                     LPARAM lParam, int timeoutMs);
  // The format the running instance answered in when it was not this program's; 0 while every
  // answer came in this program's format.
  quint8 OtherFormat() const { return m_otherFormat; }

 private:
  // Sends a call frame (kind, format, call number, fields) and waits for its own reply; replies
  // to earlier calls that come meanwhile are dropped. The reply's fields after the call number;
  // nullopt at once for a reply in another format.
  ZV_LOCAL std::optional<QByteArray> Request(quint32 callId, const QByteArray& frame, int timeoutMs);
  QLocalSocket* m_socket = nullptr;
  QByteArray m_pending;  // received bytes not yet a whole frame
  quint32 m_lastCallId = 0;
  quint8 m_otherFormat = 0;
};

}  // namespace marshald

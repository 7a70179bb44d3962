// The call protocol between the host and its clients. Every frame is a 32-bit big-endian
// length followed by that many bytes; the bytes start with a kind byte:
//   Create  callId, CLSID, IID            -> Reply hr, object id
//   Call    callId, object id, method, arguments  -> Reply hr, out values
//   Reply   callId, hr, out values
//   Release object id, count              (no reply)
// Interface references travel as a tag (none, the sender's object, the receiver's object)
// and an object id; REGINFO as a presence flag and its fields; BSTRs keep null apart from
// empty. Readers check every length and never read past a frame.
#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include "marshald/app_manager.h"
#include "port/visibility.h"

namespace marshald::wire {

inline constexpr quint32 kMaxFrame = 1 << 20;

enum class Kind : quint8 { Create = 1, Call = 2, Reply = 3, Release = 4 };

enum class Method : quint8 {
  ExitPlatform = 1,
  RegisterApp,
  UnregisterApp,
  IsExistApp,
  CreateAppSnapshot,
  EnumAppNext,
  EnumApp,
  ModifyApp,
  GetAppNumber,
  QueryPendingProcess,
  CreateAppProcess,
  CheckValid = 20,
  // Liveness probe of a client, sent to its connection (object id 0) with a window handle:
  // S_OK when that window lives in the client, S_FALSE when not.
  Probe = 30,
};

enum class RefTag : quint8 { None = 0, SenderObject = 1, ReceiverObject = 2 };

struct ObjectRef {
  RefTag tag = RefTag::None;
  quint32 id = 0;
};

// A REGINFO as it travels; owns its texts.
struct RegInfoValue {
  bool present = false;
  DWORD size = 0;
  DWORD processId = 0;
  WORD category = 0;
  WORD type = 0;
  LONG window = 0;
  QString account;  // null stays null
  DWORD uin = 0;
  QString displayName;

  static RegInfoValue From(const REGINFO* info);
};

// A REGINFO filled from a RegInfoValue, with BSTRs it frees itself.
class ZV_API RegInfoHolder {
 public:
  explicit RegInfoHolder(const RegInfoValue& value);
  ~RegInfoHolder();
  RegInfoHolder(const RegInfoHolder&) = delete;
  RegInfoHolder& operator=(const RegInfoHolder&) = delete;
  // Null when the value was absent.
  REGINFO* get() { return m_present ? &m_info : nullptr; }

 private:
  REGINFO m_info;
  bool m_present;
};

class ZV_API Writer {
 public:
  explicit Writer(Kind kind);
  Writer& U8(quint8 v);
  ZV_LOCAL Writer& U16(quint16 v);
  Writer& U32(quint32 v);
  Writer& I32(qint32 v);
  ZV_LOCAL Writer& Guid(const GUID& g);
  Writer& Text(const QString& s);  // null and empty distinct
  Writer& Ref(ObjectRef r);
  ZV_LOCAL Writer& RegInfo(const RegInfoValue& v);
  // The frame with its length prefix.
  QByteArray Frame() const;

 private:
  QByteArray m_body;
};

class ZV_API Reader {
 public:
  explicit Reader(QByteArray body) : m_body(std::move(body)) {}
  std::optional<quint8> U8();
  std::optional<quint16> U16();
  std::optional<quint32> U32();
  std::optional<qint32> I32();
  ZV_LOCAL std::optional<GUID> Guid();
  std::optional<QString> Text();
  std::optional<ObjectRef> Ref();
  std::optional<RegInfoValue> RegInfo();
  bool AtEnd() const { return m_pos == m_body.size(); }

 private:
  bool Need(qsizetype n) const { return n >= 0 && m_body.size() - m_pos >= n; }
  QByteArray m_body;
  qsizetype m_pos = 0;
};

// Splits complete frames off the front of `buffer`; nullopt when the next length is over
// kMaxFrame (the stream is then unusable), an empty list when no frame is complete yet.
ZV_API std::optional<QList<QByteArray>> TakeFrames(QByteArray& buffer);

}  // namespace marshald::wire

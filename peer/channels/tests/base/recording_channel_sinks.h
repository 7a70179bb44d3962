// The channel's two listeners for tests: the user's sink and the owner's sink, recording
// each call in order; the owner may answer Hires with a code of its own.
#pragma once

#include <optional>

#include <QString>
#include <QStringList>

#include "interfaces/peer_channel.h"
#include "port/messages.h"
#include "shared/base_data.h"

// The sinks turn each call-back into a line of text appended to `calls`, so a test can check what
// happened, and in which order, by comparing strings. Each sink has its own list, so the order
// between a user call and an owner call is not recorded. The user sink only listens, while the
// owner sink can also change the outcome of a Hire through `answer`.
class RecordingUserSink final : public ComObject<RecordingUserSink, AtomicCount, ILongCnnChannelSink> {
 public:
  HRESULT OnRecvData(IBaseData* header, const BYTE* data, DWORD length, ILongCnnChannel*) override {
    // The results of the reads below are dropped, so a read that writes nothing shows as 0 in the
    // recorded line.
    WORD cmd = 0;
    WORD seq = 0;
    BYTE sub = 0;
    DWORD from = 0;
    (void)header->GetWord(u"wCmd", &cmd);
    (void)header->GetWord(u"wSeq", &seq);
    (void)header->GetByte(u"cSubCmd", &sub);
    (void)header->GetDword(u"dwFromUin", &from);
    // The payload comes last, as hex, so a test can cut it off at the last space: "ping" on
    // command 60, sequence 5 gives "data 60/0 seq 5 from 20002 70696e67".
    calls << QStringLiteral("data %1/%2 seq %3 from %4 %5")
                 .arg(cmd)
                 .arg(sub)
                 .arg(seq)
                 .arg(from)
                 .arg(QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(data), int(length)).toHex()));
    dataThread = GetCurrentThreadId();
    return S_OK;
  }
  HRESULT OnSendReady(ILongCnnChannel*) override {
    calls << QStringLiteral("ready");
    return S_OK;
  }
  HRESULT OnClosed(IBaseData* context, ILongCnnChannel*) override {
    calls << (context ? QStringLiteral("user closed with context") : QStringLiteral("user closed"));
    return S_OK;
  }
  HRESULT OnFired(BYTE reason, ILongCnnChannel*) override {
    calls << QStringLiteral("fired %1").arg(reason);
    return S_OK;
  }
  HRESULT OnNotice(DWORD value, ILongCnnChannel*) override {
    calls << QStringLiteral("notice %1").arg(value);
    return S_OK;
  }

  QStringList calls;
  DWORD dataThread = 0;

 private:
  // Private, so a test cannot put the sink on the stack or delete it; its reference count decides
  // when it goes.
  ~RecordingUserSink() override = default;
};

class RecordingOwnerSink final : public ComObject<RecordingOwnerSink, AtomicCount, ILongCnnChannelOwnerSink> {
 public:
  HRESULT OnHire(BYTE* code, DWORD sessionId, BOOL active, ILongCnnChannelSetup*) override {
    // Recorded before `answer` is applied, so the line shows the code as offered, not the one
    // handed back.
    calls << QStringLiteral("hire code %1 sid %2 active %3").arg(*code).arg(sessionId).arg(active ? 1 : 0);
    if (answer) *code = *answer;
    return S_OK;
  }
  HRESULT OnClosed(IBaseData* context, ILongCnnChannelSetup*) override {
    calls << (context ? QStringLiteral("owner closed with context") : QStringLiteral("owner closed"));
    return S_OK;
  }

  QStringList calls;
  // Unset: the code stays as given.
  std::optional<BYTE> answer;

 private:
  ~RecordingOwnerSink() override = default;
};

// What the keep-alive asks of the client whose connection it watches.
#pragma once

#include <QString>

#include "port/com.h"

struct IBaseData;
struct IProtocolParseBase;
struct ICSReplySink;

namespace media {

class CCsKeepAlive;

class IKeepAliveOwner {
 public:
  // The connection broke: once per break, until the owner's next successful login.
  virtual void OnConnectionBroken(CCsKeepAlive* keepAlive, const QString& reason) = 0;
  // Sends the keep-alive request over the owner's data connection, the reply awaited; a
  // failure result when it did not go out.
  virtual HRESULT SendKeepAlive(CCsKeepAlive* keepAlive, IBaseData* request, IProtocolParseBase* coder,
                                ICSReplySink* sink) = 0;

 protected:
  ~IKeepAliveOwner() = default;
};

}  // namespace media

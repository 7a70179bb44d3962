/*
 * Exchanges datagrams with one server over a UDP socket. Open creates and binds the socket with
 * the sender paused; OnOpen settles the destination and lets the queue go. Incoming datagrams are
 * checked against the sender's destination before the sinks see them, and time-outs reach the
 * sinks by cookie.
 */
#include "udp_channel.h"

#include "channel_util.h"
#include "network/net_helper.h"
#include "network/socket_factory.h"
#include "proto_log.h"
#include "shared/base_data.h"

CUDPChannel::CUDPChannel() { m_sender.SetTimeOutCallback(this); }

CUDPChannel::~CUDPChannel() {
  if (m_udp) {
    m_udp->RemoveSink(this);
    m_udp->Release();
  }
}

ULONG CUDPChannel::AddRef() { return ComObject::AddRef(); }
ULONG CUDPChannel::Release() { return ComObject::Release(); }

HRESULT CUDPChannel::SetServerAddr(BSTR address, WORD port) {
  m_address = ToQString(address);
  m_port = port;
  // What was queued for the former server is deleted without a time-out, so that it cannot go to
  // the new one.
  m_sender.DeleteAllPacket();
  m_sender.SetDestAddr(m_address, m_port);
  return S_OK;
}

HRESULT CUDPChannel::Open(BSTR address, WORD port, IBaseData* options) {
  // A channel opens once; only a failed Open clears m_udp and allows another try.
  if (m_udp) return E_INVALIDARG;
  VUDPObject* udp = nullptr;
  if (!Network::CreateUDP(0, &udp) && !Network::CreateUDP(1, &udp)) return E_FAIL;

  WORD firstPort = 0;
  WORD lastPort = 0;
  if (options) {
    const bool hasFirst = SUCCEEDED(options->GetWord(u"wBindPortFrom", &firstPort));
    const bool hasLast = SUCCEEDED(options->GetWord(u"wBindPortTo", &lastPort));
    // A range needs both ends. With neither key both ports stay 0; with one the call fails, and
    // the socket is released here because m_udp does not own it yet.
    if (hasFirst != hasLast) {
      udp->Release();
      return E_INVALIDARG;
    }
  }

  m_address = ToQString(address);
  m_port = port;
  tagUDPOpenParam param;
  param.firstPort = firstPort;
  param.lastPort = lastPort;
  param.host = m_address;
  param.port = port;

  m_udp = udp;
  m_openFailed = false;
  m_sender.SetSocket(udp);
  // Paused until OnOpen, since the address may still be a host name without a known destination.
  m_sender.PauseSendData(1);

  udp->AddSink(this);
  if (!udp->Open(param)) {
    // Undoes the steps above in full, so that no pointer to the released socket remains in the
    // channel or its sender.
    udp->RemoveSink(this);
    m_sender.SetSocket(nullptr);
    m_udp = nullptr;
    udp->Release();
    return E_FAIL;
  }
  return S_OK;
}

HRESULT CUDPChannel::SendData(LONG length, const BYTE* data, DWORD* cookie, IBaseData* settings, LONG retry) {
  if (!m_udp) {
    ProtoLog::Assert(__LINE__, u"NULL == m_pUDP");
    return E_ABORT;
  }
  if (length <= 0 || !data || !cookie) {
    ProtoLog::Assert(__LINE__, u"0 >= nBufSize || !pcBuf || !pdwCookie)");
    return E_INVALIDARG;
  }
  // A packet the sender refuses would never be answered or timed out: report it at once.
  if (m_openFailed || !m_sender.SendData(settings, length, data, cookie, retry)) return E_FAIL;
  return S_OK;
}

HRESULT CUDPChannel::RemoveSink(IIMChannelSink* sink) {
  m_sinks.Remove(sink);
  return S_OK;
}

// Gives a numeric address as it stands, else the cached one, else the host name if the cache entry
// is empty. A null string means that the cache lookup failed, and OnOpen then leaves the sender's
// destination alone.
QString CUDPChannel::Destination() const {
  if (UtilNetWorkHelper::StringToIP(m_address) != 0xFFFFFFFFu) return m_address;
  QString cached;
  if (!ChannelUtil::CachedAddress(m_address, cached)) return {};
  return cached.isEmpty() ? m_address : cached;
}

void CUDPChannel::OnOpen(LPCWSTR error, LPCWSTR, UINT) {
  ComPtr<CUDPChannel> self(this);
  if (error) {
    // The sender stays paused and could not time out what it queued later: refuse new
    // packets from now on (the owner makes a new channel).
    m_openFailed = true;
    m_sender.ForceAllPacketsTimeOut();
    // The sinks get no OnConnect for a failed opening; they learn of it through the time-outs of
    // their packets.
    return;
  }
  const QString destination = Destination();
  if (!destination.isNull()) {
    // Set before the pause is lifted, so that the first queued packet already goes to the right
    // place.
    m_sender.SetDestAddr(destination, m_port);
    ChannelUtil::KeepServerFacingAddress(ChannelUtil::SourceAddressToward(destination, m_port));
  }
  m_sender.PauseSendData(0);
  m_sinks.Fire([](IIMChannelSink* sink) { sink->OnConnect(0); });
}

bool CUDPChannel::FromServer(LPCWSTR address, UINT port) const {
  QString destination;
  WORD destinationPort = 0;
  // Taken from the sender, not from m_address, which may hold a host name while the sender has the
  // address found for it.
  m_sender.GetDestAddr(destination, destinationPort);
  const DWORD server = UtilNetWorkHelper::StringToIP(destination);
  if (server == 0xFFFFFFFFu) return true;  // a host name the socket resolves itself: nothing to compare
  // Addresses are compared as numbers, and the port must agree too: with the server at port 8000,
  // a datagram from port 8001 of the same host is dropped.
  return address && UtilNetWorkHelper::StringToIP(QString::fromUtf16(address)) == server && port == destinationPort;
}

void CUDPChannel::OnRecv(LPCWSTR error, LPCWSTR address, UINT port, int length, const BYTE* data, BOOL* handled) {
  if (!handled || *handled) return;
  // The socket is not connected: anybody may send to it. Only the server's datagrams count.
  if (!error && !FromServer(address, port)) {
    ProtoLog::Cs(__LINE__, ProtoLog::kDetail, u"UDP datagram from %s:%u dropped: not the server",
                 address ? address : u"", port);
    return;
  }
  ComPtr<CUDPChannel> self(this);
  m_sinks.Fire([&](IIMChannelSink* sink) {
    sink->OnRecv(error, address, port, length, data, handled);
    return *handled != 0;
  });
}

void CUDPChannel::OnClose(LPCWSTR) {
  ComPtr<CUDPChannel> self(this);
  if (m_udp) m_udp->RemoveSink(this);
  // The sinks are sent no close event, only the time-outs of what was queued. m_udp is kept until
  // destruction, so this channel cannot be opened again.
  m_sender.ForceAllPacketsTimeOut();
}

void CUDPChannel::OnSendDataTimeOut(CDataSenderBase*, LPCWSTR, WORD, DWORD cookie) {
  ComPtr<CUDPChannel> self(this);
  BOOL handled = FALSE;
  m_sinks.Fire([&](IIMChannelSink* sink) {
    sink->OnSendTimeOut(cookie, &handled);
    return handled != 0;
  });
}

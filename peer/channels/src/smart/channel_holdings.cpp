// The channels a smart channel holds: which is current, backups, hand-over of unacknowledged
// packets, and letting channels go.
#include <algorithm>

#include "common/timer.h"
#include "helpers/bound_method.h"
#include "interfaces/long_connection_config.h"
#include "shared/base_data.h"
#include "smart/channel_hired.h"
#include "smart/smart_channel_adapters.h"
#include "smart/smart_channel_log.h"
#include "smart/smart_channel_object.h"

DWORD CSmartChannel::TypeOf(ILongCnnChannel* channel) const {
  ComPtr<IBaseData> info;
  WORD type = 0;
  if (!channel || FAILED(channel->GetConnectionInfo(info.put())) || !info ||
      FAILED(info->GetWord(LongCnnKey::kConnectionType, &type)))
    return 0;
  return type;
}

ILongCnnChannel* CSmartChannel::BestHired(const ChannelStrategy& strategy) const {
  ILongCnnChannel* best = nullptr;
  int bestPriority = ChannelStrategy::kLeastPreferred - 1;
  for (const auto& channel : m_held) {
    if (!IsHired(channel.get())) continue;
    const int priority = strategy.PriorityOf(TypeOf(channel.get()));
    if (priority < bestPriority) {
      best = channel.get();
      bestPriority = priority;
    }
  }
  return best;
}

ILongCnnChannel* CSmartChannel::HiredToFollow() const {
  if (ILongCnnChannel* best = BestHired(m_creational)) return best;
  const auto hired = std::find_if(m_held.begin(), m_held.end(),
                                  [](const ComPtr<ILongCnnChannel>& channel) { return IsHired(channel.get()); });
  return hired == m_held.end() ? nullptr : hired->get();
}

int CSmartChannel::HiredBackupCount() const {
  return int(std::count_if(m_held.begin(), m_held.end(), [&](const ComPtr<ILongCnnChannel>& channel) {
    return channel != m_current && IsHired(channel.get());
  }));
}

bool CSmartChannel::IsHeld(ILongCnnChannel* channel) const {
  return std::find(m_held.begin(), m_held.end(), ComPtr<ILongCnnChannel>(channel)) != m_held.end();
}

bool CSmartChannel::TakeHeld(ILongCnnChannel* channel) {
  const auto found = std::find(m_held.begin(), m_held.end(), ComPtr<ILongCnnChannel>(channel));
  if (found == m_held.end()) return false;
  m_held.erase(found);
  return true;
}

void CSmartChannel::Drop(const ComPtr<ILongCnnChannel>& channel, BYTE fireReason) {
  (void)channel->Unadvise(m_channelSink.get());
  (void)channel->Fire(fireReason);
}

void CSmartChannel::DropLevelOf(int priority, const ChannelStrategy& strategy, BYTE fireReason) {
  const auto atLevel = [&](ILongCnnChannel* channel) { return strategy.PriorityOf(TypeOf(channel)) == priority; };
  for (auto it = m_held.begin(); it != m_held.end();) {
    if (*it != m_current && atLevel(it->get())) {
      const ComPtr<ILongCnnChannel> dropped = *it;
      it = m_held.erase(it);
      Drop(dropped, fireReason);
    } else {
      ++it;
    }
  }
  for (auto it = m_hiring.begin(); it != m_hiring.end();) {
    if (atLevel(it->channel.get())) {
      const HiringChannel dropped = *it;
      it = m_hiring.erase(it);
      if (dropped.outstanding) --Counters(dropped.type).hiring;
      Drop(dropped.channel, fireReason);
    } else {
      ++it;
    }
  }
}

void CSmartChannel::DropOtherTypes() {
  const DWORD currentType = TypeOf(m_current.get());
  for (auto it = m_held.begin(); it != m_held.end();) {
    if (*it != m_current && TypeOf(it->get()) != currentType) {
      const ComPtr<ILongCnnChannel> dropped = *it;
      it = m_held.erase(it);
      Drop(dropped, 2);
    } else {
      ++it;
    }
  }
  const auto hiring = std::exchange(m_hiring, {});
  for (const HiringChannel& dropped : hiring) {
    if (dropped.outstanding) --Counters(dropped.type).hiring;
    Drop(dropped.channel, 2);
  }
}

void CSmartChannel::DropAll(BYTE fireReason) {
  const Channels held = std::exchange(m_held, {});
  for (const auto& channel : held) Drop(channel, fireReason);
  const auto hiring = std::exchange(m_hiring, {});
  for (const HiringChannel& dropped : hiring) {
    if (dropped.outstanding) --Counters(dropped.type).hiring;
    Drop(dropped.channel, fireReason);
  }
  if (m_current) (void)m_current->Unadvise(m_channelSink.get());
  SetCurrent(nullptr);
  m_temporary.reset();
}

void CSmartChannel::SetCurrent(ComPtr<ILongCnnChannel> channel) {
  ComPtr<ILongCnnChannel> old;  // released outside the lock
  std::lock_guard lock(m_currentLock);
  old = std::exchange(m_current, std::move(channel));
}

ComPtr<ILongCnnChannel> CSmartChannel::CurrentChannel() const {
  std::lock_guard lock(m_currentLock);
  return m_current;
}

void CSmartChannel::MakeCurrent(ILongCnnChannel* channel) {
  if (!channel || channel == m_current.get()) return;
  // What the old path still waited to have acknowledged goes out again on the new one.
  const ComPtr<ILongCnnChannel> source = m_temporary ? m_temporary : m_current;
  m_temporary.reset();
  if (source.get() != channel)
    if (const auto handover = source.as<ILongCnnChannelHandover>()) (void)channel->TakeOver(handover.get());
  if (m_current) (void)m_current->SetRealtimeRecv(FALSE);
  SetCurrent(channel);
  (void)channel->SetRealtimeRecv(TRUE);
}

void CSmartChannel::RescuePackets() {
  if (m_temporary || !m_current) return;
  const auto handover = m_current.as<ILongCnnChannelHandover>();
  bool anyHired = false;
  for (const auto& channel : Channels(m_held)) {
    if (channel == m_current || !IsHired(channel.get())) continue;
    anyHired = true;
    if (handover && SUCCEEDED(channel->TakeOver(handover.get()))) {
      m_temporary = channel;
      return;
    }
  }
  if (anyHired) smart_channel_log::Write(u"没有成功把数据切换到临时通道，被动方的可靠数据发送可能被延迟或导致时序中断");
}

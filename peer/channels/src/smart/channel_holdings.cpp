/*
 * Keeps the lists of hired and hiring channels and moves the session from one path to another.
 * Channels are ranked by asking each for its connection type and looking that up in the strategy.
 * When the current path is lost, RescuePackets parks its unacknowledged packets on a backup, and a
 * later MakeCurrent takes them from there. The dropping methods take a listed channel off its list
 * first, then unadvise the sink, then fire the channel.
 */
#include "smart/channel_holdings.h"

#include <algorithm>
#include <utility>

#include "interfaces/long_connection_config.h"
#include "shared/base_data.h"
#include "smart/channel_hired.h"
#include "smart/smart_channel_log.h"

DWORD ChannelHoldings::TypeOf(ILongCnnChannel* channel) {
  ComPtr<IBaseData> info;
  WORD type = 0;
  if (!channel || FAILED(channel->GetConnectionInfo(info.Put())) || !info ||
      FAILED(info->GetWord(LongCnnKey::kConnectionType, &type)))
    return 0;
  return type;
}

ILongCnnChannel* ChannelHoldings::BestHired(const ChannelStrategy& strategy) const {
  ILongCnnChannel* best = nullptr;
  // Starting one below kLeastPreferred keeps out types the strategy does not know; on equal
  // priority the channel held first wins.
  int bestPriority = ChannelStrategy::kLeastPreferred - 1;
  for (const auto& channel : held) {
    if (!IsHired(channel.get())) continue;
    const int priority = strategy.PriorityOf(TypeOf(channel.get()));
    if (priority < bestPriority) {
      best = channel.get();
      bestPriority = priority;
    }
  }
  return best;
}

ILongCnnChannel* ChannelHoldings::HiredToFollow(const ChannelStrategy& strategy) const {
  if (ILongCnnChannel* best = BestHired(strategy)) return best;
  const auto hired = std::find_if(held.begin(), held.end(),
                                  [](const ComPtr<ILongCnnChannel>& channel) { return IsHired(channel.get()); });
  return hired == held.end() ? nullptr : hired->get();
}

int ChannelHoldings::HiredBackupCount() const {
  return int(std::count_if(held.begin(), held.end(), [&](const ComPtr<ILongCnnChannel>& channel) {
    return channel != current && IsHired(channel.get());
  }));
}

bool ChannelHoldings::IsHeld(ILongCnnChannel* channel) const {
  return std::find(held.begin(), held.end(), ComPtr<ILongCnnChannel>(channel)) != held.end();
}

bool ChannelHoldings::TakeHeld(ILongCnnChannel* channel) {
  const auto found = std::find(held.begin(), held.end(), ComPtr<ILongCnnChannel>(channel));
  if (found == held.end()) return false;
  held.erase(found);
  return true;
}

void ChannelHoldings::Drop(const ComPtr<ILongCnnChannel>& channel, BYTE fireReason) {
  (void)channel->Unadvise(m_sink);
  (void)channel->Fire(fireReason);
}

void ChannelHoldings::DropLevelOf(int priority, const ChannelStrategy& strategy, BYTE fireReason) {
  const auto atLevel = [&](ILongCnnChannel* channel) { return strategy.PriorityOf(TypeOf(channel)) == priority; };
  for (auto it = held.begin(); it != held.end();) {
    if (*it != current && atLevel(it->get())) {
      // Erasing gives up the list's reference, so this copy keeps the channel alive through Drop.
      const ComPtr<ILongCnnChannel> dropped = *it;
      it = held.erase(it);
      Drop(dropped, fireReason);
    } else {
      ++it;
    }
  }
  for (auto it = hiring.begin(); it != hiring.end();) {
    if (atLevel(it->channel.get())) {
      const HiringChannel dropped = *it;
      it = hiring.erase(it);
      // A hire whose result was already counted must not be taken off the counter a second time.
      if (dropped.outstanding) --Counters(dropped.type).hiring;
      Drop(dropped.channel, fireReason);
    } else {
      ++it;
    }
  }
}

void ChannelHoldings::DropOtherTypes() {
  const DWORD currentType = TypeOf(current.get());
  for (auto it = held.begin(); it != held.end();) {
    if (*it != current && TypeOf(it->get()) != currentType) {
      const ComPtr<ILongCnnChannel> dropped = *it;
      it = held.erase(it);
      Drop(dropped, 2);
    } else {
      ++it;
    }
  }
  // Every pending hire goes, even one of the current type. The list is emptied first, so a call
  // back into this object during Drop finds none of them.
  const auto wasHiring = std::exchange(hiring, {});
  for (const HiringChannel& dropped : wasHiring) {
    if (dropped.outstanding) --Counters(dropped.type).hiring;
    Drop(dropped.channel, 2);
  }
}

void ChannelHoldings::DropAll(BYTE fireReason) {
  const Channels wasHeld = std::exchange(held, {});
  for (const auto& channel : wasHeld) Drop(channel, fireReason);
  const auto wasHiring = std::exchange(hiring, {});
  for (const HiringChannel& dropped : wasHiring) {
    if (dropped.outstanding) --Counters(dropped.type).hiring;
    Drop(dropped.channel, fireReason);
  }
  // This matters for a current channel that is not in the held list: it is unadvised here but not
  // fired.
  if (current) (void)current->Unadvise(m_sink);
  SetCurrent(nullptr);
  temporary.reset();
}

void ChannelHoldings::SetCurrent(ComPtr<ILongCnnChannel> channel) {
  ComPtr<ILongCnnChannel> old;  // released outside the lock
  // The lock is not recursive, so a last release under it would deadlock if the channel's teardown
  // asked for CurrentChannel.
  std::lock_guard lock(m_currentLock);
  old = std::exchange(current, std::move(channel));
}

ComPtr<ILongCnnChannel> ChannelHoldings::CurrentChannel() const {
  std::lock_guard lock(m_currentLock);
  return current;
}

void ChannelHoldings::MakeCurrent(ILongCnnChannel* channel) {
  if (!channel || channel == current.get()) return;
  // What the old path still waited to have acknowledged goes out again on the new one.
  const ComPtr<ILongCnnChannel> source = temporary ? temporary : current;
  temporary.reset();
  // With current A and temporary B, moving to C takes the packets from B, while moving to B itself
  // needs no hand-over.
  if (source.get() != channel)
    if (const auto handover = source.As<ILongCnnChannelHandover>()) (void)channel->TakeOver(handover.get());
  if (current) (void)current->SetRealtimeRecv(FALSE);
  SetCurrent(channel);
  (void)channel->SetRealtimeRecv(TRUE);
}

void ChannelHoldings::RescuePackets() {
  // One rescue lasts until MakeCurrent or DropAll resets temporary, since the packets already wait
  // on that channel.
  if (temporary || !current) return;
  const auto handover = current.As<ILongCnnChannelHandover>();
  bool anyHired = false;
  // Loops over a copy, so a change to held during TakeOver cannot invalidate the iteration. If one
  // backup refuses, the next is tried.
  for (const auto& channel : Channels(held)) {
    if (channel == current || !IsHired(channel.get())) continue;
    anyHired = true;
    if (handover && SUCCEEDED(channel->TakeOver(handover.get()))) {
      temporary = channel;
      return;
    }
  }
  if (anyHired) smart_channel_log::Write(u"没有成功把数据切换到临时通道，被动方的可靠数据发送可能被延迟或导致时序中断");
}

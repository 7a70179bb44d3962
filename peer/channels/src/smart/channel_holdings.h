// The channels one smart channel holds: the hired ones (one of them current, the others
// backups), those whose hire is still out, the counts per connection type, and the channel
// that carries what the current one still waited to have acknowledged while the path changes.
//
// Everything here runs on the main thread; the current channel changes under a lock, since a
// channel's receive thread reads it (CurrentChannel).
#pragma once

#include <map>
#include <mutex>
#include <vector>

#include "interfaces/peer_channel.h"
#include "smart/channel_strategy.h"

class ChannelHoldings {
 public:
  // Per connection type.
  struct TypeCounters {
    DWORD requested = 0;
    DWORD hiring = 0;
    DWORD failures = 0;
    UINT delayTimer = 0;
  };
  // A channel whose Hire went out; `outstanding` until its result or loss is counted.
  struct HiringChannel {
    ComPtr<ILongCnnChannel> channel;
    DWORD type = 0;
    bool outstanding = true;
  };
  using Channels = std::vector<ComPtr<ILongCnnChannel>>;

  // A dropped channel is unadvised from `sink` (the owner's, which outlives the holdings'
  // use of it) before it is fired.
  explicit ChannelHoldings(ILongCnnChannelSink* sink) : m_sink(sink) {}

  // The connection type of a channel; 0 when it cannot tell.
  [[nodiscard]] static DWORD TypeOf(ILongCnnChannel* channel);
  [[nodiscard]] TypeCounters& Counters(DWORD type) { return counters[type]; }
  [[nodiscard]] ILongCnnChannel* BestHired(const ChannelStrategy& strategy) const;
  // The most preferred hired channel held, or any hired one when no strategy ranks it.
  [[nodiscard]] ILongCnnChannel* HiredToFollow(const ChannelStrategy& strategy) const;
  [[nodiscard]] int HiredBackupCount() const;
  [[nodiscard]] bool IsHeld(ILongCnnChannel* channel) const;
  // Removes it from the held set; false when it was not there.
  bool TakeHeld(ILongCnnChannel* channel);
  void Drop(const ComPtr<ILongCnnChannel>& channel, BYTE fireReason);
  // Drops the held backups and the hiring channels whose type has that priority.
  void DropLevelOf(int priority, const ChannelStrategy& strategy, BYTE fireReason);
  void DropOtherTypes();
  void DropAll(BYTE fireReason);
  void MakeCurrent(ILongCnnChannel* channel);
  void SetCurrent(ComPtr<ILongCnnChannel> channel);
  [[nodiscard]] ComPtr<ILongCnnChannel> CurrentChannel() const;
  // Hands the current channel's unacknowledged packets to a hired backup, for the time the
  // current one is lost.
  void RescuePackets();

  Channels held;
  std::vector<HiringChannel> hiring;
  std::map<DWORD, TypeCounters> counters;
  ComPtr<ILongCnnChannel> current;  // set through SetCurrent only
  ComPtr<ILongCnnChannel> temporary;

 private:
  ILongCnnChannelSink* m_sink;
  mutable std::mutex m_currentLock;
};

/*
 * Passes group events and group system messages to each IGroupEventSink that CVecSink yields, in
 * its order, ignoring what the sinks return.
 */
#include "kernel/groups/group_events.h"

#include "common/vec_sink.h"

namespace GroupEvent {

void Fire(LONG event, DWORD group, std::uintptr_t extra) {
  for (IGroupEventSink* sink : CVecSink<IGroupEventSink>()) (void)sink->OnGroupEvent(event, group, extra);
}

void FireSysMsg(LONG kind, DWORD group, IBaseData* notice) {
  for (IGroupEventSink* sink : CVecSink<IGroupEventSink>()) (void)sink->OnGroupSysMsgEvent(kind, group, notice);
}

}  // namespace GroupEvent

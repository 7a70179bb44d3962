/*
 * Puts the calling thread under SCHED_IDLE, behind normally scheduled threads.
 */
#include <pthread.h>
#include <sched.h>

#include "port/thread_priority.h"

namespace port {

void RunThisThreadWhenIdle() {
  // SCHED_IDLE requires a priority of zero.
  const sched_param idle{};
  ::pthread_setschedparam(::pthread_self(), SCHED_IDLE, &idle);
}

}  // namespace port

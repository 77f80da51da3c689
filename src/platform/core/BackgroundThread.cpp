#include "platform/core/BackgroundThread.h"

#include <pthread.h>
#include <sched.h>

namespace engine {

bool runAsBackgroundThread() {
    // SCHED_BATCH keeps the thread's nice value and weight; only its wake-up preemption goes.
    sched_param param{};
    param.sched_priority = 0;
    return pthread_setschedparam(pthread_self(), SCHED_BATCH, &param) == 0;
}

}  // namespace engine

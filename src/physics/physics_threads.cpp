// The step on several cores: ODE's own thread pool solves separate islands (robots apart from
// each other) side by side, while the step stays dWorldStep.

#include "physics/physics_world.h"

void PhysicsWorld::set_step_threads(int count) {
  if (count < 1) count = 1;
  if (count == step_threads_ && (count == 1 || threading_)) return;
  release_step_threads();
  step_threads_ = count;
  if (count > 1) {
    threading_ = dThreadingAllocateMultiThreadedImplementation();
    // The calling thread takes part in the step: the pool adds the others.
    thread_pool_ = threading_ ? dThreadingAllocateThreadPool(static_cast<unsigned>(count - 1), 0,
                                                             dAllocateFlagBasicData, nullptr)
                              : nullptr;
    if (!thread_pool_) {
      release_step_threads();  // ODE built without threads: one core it is
    } else {
      dThreadingThreadPoolServeMultiThreadedImplementation(thread_pool_, threading_);
    }
  }
  apply_step_threads();
}

void PhysicsWorld::apply_step_threads() {
  if (!world) return;
  if (threading_) {
    dWorldSetStepIslandsProcessingMaxThreadCount(world, static_cast<unsigned>(step_threads_));
    dWorldSetStepThreadingImplementation(world, dThreadingImplementationGetFunctions(threading_),
                                         threading_);
  } else {
    dWorldSetStepThreadingImplementation(world, nullptr, nullptr);
  }
}

void PhysicsWorld::release_step_threads() {
  if (world) dWorldSetStepThreadingImplementation(world, nullptr, nullptr);
  if (threading_) dThreadingImplementationShutdownProcessing(threading_);
  if (thread_pool_) dThreadingFreeThreadPool(thread_pool_);
  if (threading_) dThreadingFreeImplementation(threading_);
  thread_pool_ = nullptr;
  threading_ = nullptr;
  step_threads_ = 1;
}

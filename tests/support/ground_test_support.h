// Shared fixture of the core unit tests: every shared flag and the error state back to rest.
#pragma once

#include <gtest/gtest.h>

#include "ground/ground_internal.h"
#include "lifecycle/lifecycle_internal.h"
#include "message_box_stub.h"

using namespace runtime;

inline void ResetCoreState() {
  eventPending.store(0);
  stopRequested.store(0);
  exitRequests.store(0);
  exitIntercepted.store(0);
  exitInProgress.store(0);
  threadsDone.store(0);
  loopPause.store(0);
  pauseFlag.store(0);
  timerPause.store(0);
  timerThreadRunning.store(0);
  errorState.pendingError.store(0);
  errorState.errorLine = 0;
  ResetMessageBoxStub();
}

class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetCoreState(); }
  void TearDown() override { ResetCoreState(); }
};

// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include "testing/ProcessState.h"

// For tests that use the process-wide objects: each starts from a fresh state.
class ProcessStateTest : public ::testing::Test {
protected:
    void SetUp() override { resetProcessState(); }
    void TearDown() override { resetProcessState(); }
};

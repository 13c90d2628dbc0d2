// Helpers shared by the test programs.
#pragma once

#include "ostrel.h"

#include <gtest/gtest.h>

#include <string>

// Lets a test survive the end of a run: the exit hook throws instead.
struct run_ended {
    int status;
    std::string message;
};

[[noreturn]] inline void throw_run_ended(int status, const char* message) {
    throw run_ended{status, message};
}

// Names each case of a table after its `name` field.
template <typename Case> std::string case_name(const testing::TestParamInfo<Case>& param) {
    return param.param.name;
}

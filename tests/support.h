// Helpers shared by the test programs.
#pragma once

#include "reading.h"

#include <gtest/gtest.h>

#include <string>

// Names each case of a table after its `name` field.
template <typename Case> std::string case_name(const testing::TestParamInfo<Case>& param) {
    return param.param.name;
}

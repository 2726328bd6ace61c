// The configuration model of the core's tests, built from a text.
#pragma once

#include "core/config_file.h"

#include <gtest/gtest.h>

// The configuration model from a text that reads.
inline void TEST_BuildConfig(const char* text)
{
    char fault[PARSER_FAULT_SIZE];
    ASSERT_TRUE(configfile_BuildConfigFile(text, fault)) << fault;
}

// The guard of test_exit.h in a Qt Test program: the test running is Qt
// Test's current test function.
#pragma once

#include "tests/support/test_exit.h"

#include <QTest>

#include <string>

inline void TESTEXIT_GuardQtTest(const char* program)
{
    TESTEXIT_Guard(program, [] {
        const char* function = QTest::currentTestFunction();
        return std::string(function ? function : "");
    });
}

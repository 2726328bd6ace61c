// Shared by the fuzz targets: fatal errors become exceptions that the
// target catches, since a fatal error is a correct answer to bad input.
#pragma once

#include "core/error.h"

#include <stdexcept>

struct FuzzFatal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline void FUZZ_InstallFatalHandler()
{
    ERROR_SetPresenter([](const char* text) { throw FuzzFatal(text); });
}

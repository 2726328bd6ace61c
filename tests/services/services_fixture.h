// The local services layer started on a temporary user folder, and the
// pump as the game step runs it.
#pragma once

#include "services/service_calls.h"
#include "services/services.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

class ServicesTest : public testing::Test {
protected:
    void SetUp() override
    {
        setenv("APPDATA", m_root.Path().c_str(), 1);
        ASSERT_TRUE(SERVICES_Init());
    }
    void TearDown() override
    {
        SERVICES_SetFailureMode(SERVICEFAILURE_NONE);
        SERVICES_Shutdown();
    }
    // Waits for the worker, then delivers what arrived.
    static void Pump()
    {
        SERVICES_WaitForIdle();
        SERVICES_RunCallbacks();
    }
    std::filesystem::path UserFolder() const { return m_root.Path() / "Quarn"; }

    TempFolder m_root;
};

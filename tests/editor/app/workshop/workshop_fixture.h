// The Workshop handler over the local services layer in a temporary user
// folder, with local files to publish and the pump that runs a request to
// its end.
#pragma once

#include "editor/app/workshop/workshop.h"
#include "editor/app/workshop/workshop_handler.h"
#include "services/service_calls.h"
#include "services/services.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class WorkshopTest : public testing::Test {
protected:
    void SetUp() override
    {
        setenv("APPDATA", m_root.Path().c_str(), 1);
        ASSERT_TRUE(SERVICES_Init());
        WORKSHOP_Construct();
        WORKSHOP_SetState(WORKSHOPSTATE_IDLE);
    }
    void TearDown() override
    {
        WORKSHOP_Destruct();
        SERVICES_SetFailureMode(SERVICEFAILURE_NONE);
        SERVICES_SetTestSwitches(0);
        SERVICES_Shutdown();
    }
    static CWorkshopHandler& Handler() { return *WORKSHOP_GetHandler(); }

    // Runs a request's first step as the dialog does, then pumps until it
    // has ended (or no more results come).
    template <class Step> static uint32_t Run(Step step)
    {
        WORKSHOP_SetState(WORKSHOPSTATE_RUNNING);
        step();
        for (int i = 0; i < 50 && WORKSHOP_GetState() == WORKSHOPSTATE_RUNNING; ++i) {
            SERVICES_WaitForIdle();
            SERVICES_RunCallbacks();
        }
        return WORKSHOP_GetState();
    }
    static uint32_t List()
    {
        return Run([] { Handler().RequestPublishedFiles(); });
    }
    // Sets up a publish of the local file with a preview image, as the
    // publish dialogs do.
    static uint32_t Publish(const std::string& file, const std::string& preview, uint32_t visibility = 0)
    {
        CWorkshopHandler& handler = Handler();
        snprintf(handler.m_localPath, sizeof(handler.m_localPath), "%s", file.c_str());
        handler.SetTitle("Title");
        handler.SetDescription("Description");
        handler.SetPreviewFile(preview.c_str());
        handler.m_visibility = visibility;
        handler.m_updating = false;
        handler.m_updateSelection = 0;
        return Run([] { Handler().UploadFile(); });
    }
    static uint32_t Update(uint64_t id, uint32_t selection)
    {
        Handler().m_updating = true;
        Handler().m_updateSelection = selection;
        return Run([id] { Handler().UpdateFile(id); });
    }
    // A local file of that many bytes (sparse, so large ones cost nothing).
    std::string File(const std::string& name, int64_t size)
    {
        const std::filesystem::path path = m_root.Path() / "local" / name;
        std::filesystem::create_directories(path.parent_path());
        m_root.Write("local/" + name, size > 0 ? "x" : "");
        if (size > 0)
            std::filesystem::resize_file(path, uintmax_t(size));
        return path.string();
    }
    std::filesystem::path UserFolder() const { return m_root.Path() / "Quarn"; }

    TempFolder m_root;
};

// The editor application's tests without the whole program: a fresh model
// (ModelTest), three 2D views and a 3D view as plain widgets of known sizes,
// the drawing objects, and helpers that act on a modal dialog once it is up.
#pragma once

#include "editor/app/dialog_support.h"
#include "editor/app/editing_seam.h"
#include "editor/app/ui_seam.h"
#include "editor/app/wingdi_paint.h"
#include "editor/app/wingdi_views.h"
#include "tests/editor/model/model_fixture.h"
#include "tests/editor/app/modal.h"
#include "tests/support/test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class EditorAppTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        WINGDI_ResetViewState();
        WINGDI_CreateGDIObjects();
        const int kinds[4] = {VIEW_TOP, VIEW_FRONT, VIEW_SIDE, VIEW_3D};
        for (int i = 0; i < 4; ++i) {
            m_views[i] = std::make_unique<QWidget>();
            m_views[i]->resize(400, 300);
            WINGDI_AddView(m_views[i].get(), kinds[i]);
        }
        UI_ClearAsked();
    }
    void TearDown() override
    {
        UI_StopScripting();
        WINGDI_ResetViewState();
        for (auto& view : m_views)
            view.reset();
        ModelTest::TearDown();
    }

    // The application's editing hooks in place of the model's defaults.
    static void UseEditingHooks()
    {
        EditorHooks hooks = EDITOR_GetHooks();
        EDITORAPP_FillEditingHooks(hooks);
        EDITOR_SetHooks(hooks);
    }

    QWidget* View(int kind) const { return m_views[kind].get(); }
    ViewRecord& Record(int kind) const { return *WINGDI_FindWindow(m_views[kind].get()); }

    template <class T> static T* Find(QWidget* dialog, int id)
    {
        T* control = DLG_Find<T>(dialog, id);
        EXPECT_NE(control, nullptr) << "no control " << id;
        return control;
    }

    static void Press(QWidget* dialog, int id)
    {
        if (auto* button = DLG_Find<QAbstractButton>(dialog, id))
            button->click();
        else
            ADD_FAILURE() << "no button " << id;
    }

    // Where a dialog's field lives: the page of a sheet, shown as a click on
    // its tab shows it, or the dialog itself (page -1, or no sheet).
    static QWidget* Holder(QWidget* dialog, int page)
    {
        auto* sheet = dynamic_cast<CPropertySheet*>(dialog);
        if (page < 0 || !sheet)
            return dialog;
        sheet->ShowPage(page);
        return sheet->Page(page);
    }

    // Opens a modal dialog, lets act work it once it is up and presses the
    // button (OK or Cancel); fails, naming the dialog, when none opened.
    static void RunDialog(const std::string& name, const std::function<void()>& open,
                          const std::function<void(QWidget*)>& act, int button)
    {
        bool opened = false;
        TEST_OnModal([&](QWidget* dialog) {
            opened = true;
            act(dialog);
            Press(dialog, button);
        });
        open();
        EXPECT_TRUE(opened) << name << " did not open";
    }

    std::unique_ptr<QWidget> m_views[4];
};

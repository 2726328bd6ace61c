// QuarnEd, the level editor.
#include "editor/app/app_main.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    return EDITOR_Run(argc, argv);
}

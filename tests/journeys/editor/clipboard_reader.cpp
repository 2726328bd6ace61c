// A second program on the test's X server that reads QuarnEd's clipboard as
// another editor's Paste does: the block, taken from the X server under the
// editor's private type, through the editor's own block reader. It prints
// each face the block holds, every field named, then its corners, one a
// line, and ends with 0; with 1 when the clipboard holds no block, 2 when
// the block does not read.
#include "editor/model/editing/clipboard_block.h"
#include "tests/editor/model/fields/record_fields.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>

#include <cstdio>
#include <string>

static int reader_Print()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasFormat("application/x-quarned-selection"))
        return 1;
    const QByteArray bytes = data->data("application/x-quarned-selection");
    ClipboardBlock block;
    std::string reason;
    if (!CLIPBOARD_ReadBlock(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()), block,
                             reason)) {
        printf("%s\n", reason.c_str());
        return 2;
    }
    for (ClipboardFace& face : block.faces) {
        printf("face %s\n", FIELDS_Line(FIELDS_Places(face.props, FIELDS_Face())).c_str());
        for (EditorVertex& corner : face.vertices)
            printf("corner %s\n", FIELDS_Line(FIELDS_Places(corner, FIELDS_VertexData())).c_str());
    }
    return 0;
}

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    QTimer::singleShot(0, [&application] { application.exit(reader_Print()); });
    return application.exec();
}

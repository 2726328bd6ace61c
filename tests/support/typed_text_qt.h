// What a text field of a fixed size in bytes shows of a text typed key by
// key: each character goes in while the field has room for the whole of it.
#pragma once

#include <QString>

inline QString TEST_TypedIntoBytes(const QString& typed, int bytes)
{
    QString kept;
    for (char32_t character : typed.toUcs4()) {
        const QString one = QString::fromUcs4(&character, 1);
        if ((kept + one).toUtf8().size() <= bytes)
            kept += one;
    }
    return kept;
}

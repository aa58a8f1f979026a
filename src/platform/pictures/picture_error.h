#pragma once

#include "forms/runtime_error.h"

#include <QString>

namespace pictures {

// The one shape of every picture loading failure: which file, and why.
inline forms::RuntimeError pictureError(const QString &displayName, const QString &cause)
{
    return forms::RuntimeError(
        QStringLiteral("Файл «%1»: не удалось прочитать рисунок — %2").arg(displayName, cause));
}

} // namespace pictures

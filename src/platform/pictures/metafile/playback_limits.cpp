/*
 * Throws the errors that end or trim a metafile's playback, and keeps the running totals that
 * decide when. Each spend adds to its total before testing it, so a total past its limit stays
 * there and later spends of that kind throw too.
 */
#include "playback_limits.h"

#include "forms/runtime_error.h"

namespace pictures::metafile {

void refuseCorrupt(const QString &what)
{
    throw forms::RuntimeError(QStringLiteral("повреждённый метафайл: ") + what);
}

void refuseRecord(const QString &what)
{
    throw DamagedRecord(QStringLiteral("повреждённый метафайл: ") + what);
}

void refuseTooComplex(const QString &what)
{
    throw forms::RuntimeError(QStringLiteral("метафайл слишком сложный: ") + what);
}

void WorkBudget::spendPoints(std::int64_t count)
{
    // Tested before the total is touched. A count equal to a limit passes: eight shapes of 500000
    // points reach 4000000 and are accepted, one more point is refused.
    if (count > kMaxPointsPerShape)
        refuseTooComplex(QStringLiteral("фигура из %1 точек").arg(count));
    points_ += count;
    if (points_ > kMaxPointsPerFile)
        refuseTooComplex(QStringLiteral("больше %1 точек").arg(kMaxPointsPerFile));
}

void WorkBudget::spendCrossings(double count)
{
    crossings_ += count;
    if (crossings_ > kMaxCrossingsPerFile)
        refuseTooComplex(QStringLiteral("фигуры пересекают строки рисунка больше %1 раз")
                             .arg(kMaxCrossingsPerFile, 0, 'g', 3));
}

void WorkBudget::spendImagePixels(std::int64_t count)
{
    imagePixels_ += count;
    if (imagePixels_ > kMaxImagePixelsPerFile)
        refuseTooComplex(QStringLiteral("картинки внутри метафайла больше %1 мегапикселей")
                             .arg(kMaxImagePixelsPerFile >> 20));
}

bool WorkBudget::enterNested()
{
    // A refused entry leaves the depth unchanged, so only a true result is paired with
    // leaveNested().
    if (nesting_ >= kMaxNestedMetafiles)
        return false;
    ++nesting_;
    return true;
}

void WorkBudget::checkClock() const
{
    if (clock_.elapsed() > kMaxPlayMilliseconds)
        refuseTooComplex(QStringLiteral("рисование заняло больше секунды"));
}

} // namespace pictures::metafile

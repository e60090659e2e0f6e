/*
 * Holds the clip choice within its limits and turns it into the values to submit. The setters
 * clamp on the way in, so the texts and the result can use the stored numbers unchecked; rounding
 * to whole seconds happens only on the way out.
 */
#include "clipcomposermodel.h"

#include <QtMath>

void ClipComposerModel::setStreamTitle(const QString &title)
{
    m_streamTitle = title;
    Q_EMIT changed();
}

QString ClipComposerModel::defaultTitleFor(const QString &streamTitle)
{
    // The stream's title is kept as it is, untrimmed.
    return streamTitle.trimmed().isEmpty() ? QStringLiteral("Live clip") : streamTitle + QStringLiteral(" clip");
}

void ClipComposerModel::setDuration(double seconds)
{
    // 10 becomes 15 and 70 becomes 60.
    m_duration = qBound<double>(minDuration, seconds, maxDuration);
    Q_EMIT changed();
}

void ClipComposerModel::setOffset(double seconds)
{
    // A larger offset lies further back: from 178, back5 asks for 183 and stays at 180; from 3,
    // forward5 asks for -2 and lands on 0, the live edge.
    m_offset = qBound<double>(0, seconds, maxOffset);
    Q_EMIT changed();
}

QString ClipComposerModel::durationText() const
{
    return QString::number(qRound(m_duration)) + QLatin1Char('s');
}

QString ClipComposerModel::positionText() const
{
    return m_offset > 0 ? QString::number(qRound(m_offset)) + QStringLiteral("s ago") : QStringLiteral("Live edge");
}

ClipComposerModel::Result ClipComposerModel::result(const QString &typedTitle) const
{
    const QString title = typedTitle.trimmed();
    // The 100 character limit cuts a typed title after trimming.
    return {qRound(m_duration), qRound(m_offset), title.isEmpty() ? defaultTitle() : title.left(titleLimit)};
}

QVariantMap ClipComposerModel::resultFor(const QString &typedTitle) const
{
    const Result r = result(typedTitle);
    return {{QStringLiteral("duration"), r.duration}, {QStringLiteral("endOffset"), r.endOffset}, {QStringLiteral("title"), r.title}};
}

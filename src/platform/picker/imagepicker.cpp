/*
 * Turns a dialog's signals into an awaitable choice. pickImage() emits the request and sleeps
 * until give() emits `answered`; answer() and cancel() both end there, an empty path standing for
 * no choice.
 */
#include "imagepicker.h"

#include "core/async/lateguard.h"

#include <QCoroSignal>
#include <QDir>
#include <QStandardPaths>
#include <QUrl>

QUrl ImagePicker::startFolder()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    const bool there = !pictures.isEmpty() && QDir(pictures).exists();
    return QUrl::fromLocalFile(there ? pictures : QDir::homePath());
}

QCoro::Task<std::optional<QString>> DialogImagePicker::pickImage()
{
    const LateGuard guard(this);
    m_waiting = true;
    Q_EMIT pickRequested();
    const QString path = co_await qCoro(this, &DialogImagePicker::answered);
    if (!guard || path.isEmpty())
        co_return std::nullopt;
    co_return path;
}

void DialogImagePicker::answer(const QString &fileUrlOrPath)
{
    const QUrl url(fileUrlOrPath);
    // Only files on this machine: the dialog hands back file addresses.
    const QString path = url.isLocalFile() ? url.toLocalFile() : (url.scheme().isEmpty() ? fileUrlOrPath : QString());
    give(path);
}

void DialogImagePicker::cancel()
{
    give(QString());
}

void DialogImagePicker::give(const QString &path)
{
    if (!m_waiting)
        return;
    // Cleared before emitting, so a request begun while the answer is delivered keeps its own
    // flag.
    m_waiting = false;
    Q_EMIT answered(path);
}

#include "imagepicker.h"

#include "core/async/lateguard.h"

#include <QCoroSignal>
#include <QUrl>

QCoro::Task<std::optional<QString>> DialogImagePicker::pickImage()
{
    const LateGuard guard(this);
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
    Q_EMIT answered(path);
}

void DialogImagePicker::cancel()
{
    Q_EMIT answered(QString());
}

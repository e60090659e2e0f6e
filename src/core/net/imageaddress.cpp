#include "imageaddress.h"

#include "webaddress.h"

#include <QUrl>
#include <atomic>

namespace {

// Set once when the loader's library loads; read by every thread that lays out text.
std::atomic<ImageAddress::Builder> current{nullptr};

} // namespace

void ImageAddress::setBuilder(Builder builder)
{
    current.store(builder);
}

QString ImageAddress::of(const QString &address)
{
    const Builder builder = current.load();
    if (!builder)
        return {};
    const QString trimmed = address.trimmed();
    if (!WebAddress::isWebAddress(trimmed) || !WebAddress::isWebAddress(QUrl(trimmed, QUrl::StrictMode)))
        return {};
    return builder(trimmed);
}

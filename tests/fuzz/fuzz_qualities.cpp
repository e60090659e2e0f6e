// The quality labels of the mobile "stream" reply (their order read from the raw bytes) and what the
// live screen does with them.
#include "discovery/streamreaders.h"
#include "fuzzsupport.h"
#include "live/livequalities.h"

ZV_FUZZ_TARGET
{
    const QByteArray input = Fuzz::bytes(data, size);
    const auto value = Fuzz::json(input);
    const QJsonObject body = value && value->isObject() ? value->toObject() : QJsonObject();
    const StreamDetail::Qualities read = StreamReaders::readQualities(body, input);
    LiveQualities qualities;
    for (const auto &[label, address] : read) {
        qualities.insert(label, address);
        LiveQualities::height(label);
    }
    // Labels also come alone, as the raw lines of the input.
    for (const QByteArray &line : input.split('\n'))
        LiveQualities::height(QString::fromUtf8(line));
    qualities.setOwnAuto(QStringLiteral("https://cdn.example/master.m3u8"));
    qualities.lowestLabel();
    qualities.autoAddress();
    for (const QString &label : qualities.labels()) {
        qualities.nextLowerLabel(label);
        qualities.downgradeTarget(label);
    }
    return 0;
}

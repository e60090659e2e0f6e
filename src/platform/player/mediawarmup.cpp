#include "mediawarmup.h"

#include "mediasources.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QTimer>
#include <QVideoSink>

namespace MediaWarmUp {

void soon(QObject *context)
{
    QTimer::singleShot(0, context, [] {
        // The hold on local sources stands before any player is made.
        if (!MediaSources::holdToWeb())
            return;
        // Without a source the pipeline never leaves its null state: taking it apart here is cheap.
        QMediaPlayer player;
        QAudioOutput audio;
        QVideoSink sink;
        player.setAudioOutput(&audio);
        player.setVideoSink(&sink);
    });
}

} // namespace MediaWarmUp

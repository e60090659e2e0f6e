#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>

// The Font Awesome 6 Free Solid glyphs the shared views draw (family "Font Awesome 6 Free", weight
// 900), by what they stand for. One place, so a font update that moves a glyph is one edit.
class ZvGlyphs : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString wifi READ wifi CONSTANT)
    Q_PROPERTY(QString rotateRight READ rotateRight CONSTANT)
    Q_PROPERTY(QString xmark READ xmark CONSTANT)
    Q_PROPERTY(QString shield READ shield CONSTANT)
    Q_PROPERTY(QString gem READ gem CONSTANT)
    Q_PROPERTY(QString star READ star CONSTANT)
    Q_PROPERTY(QString certificate READ certificate CONSTANT)
    Q_PROPERTY(QString check READ check CONSTANT)
    Q_PROPERTY(QString award READ award CONSTANT)
    Q_PROPERTY(QString towerBroadcast READ towerBroadcast CONSTANT)
    Q_PROPERTY(QString link READ link CONSTANT)
    Q_PROPERTY(QString inbox READ inbox CONSTANT)
    Q_PROPERTY(QString arrowLeft READ arrowLeft CONSTANT)
    Q_PROPERTY(QString volumeHigh READ volumeHigh CONSTANT)
    Q_PROPERTY(QString volumeXmark READ volumeXmark CONSTANT)
    Q_PROPERTY(QString eye READ eye CONSTANT)
    Q_PROPERTY(QString play READ play CONSTANT)
    Q_PROPERTY(QString pause READ pause CONSTANT)
    Q_PROPERTY(QString sliders READ sliders CONSTANT)

public:
    explicit ZvGlyphs(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

    static QString wifi() { return glyph(0xF1EB); }
    static QString rotateRight() { return glyph(0xF01E); } // arrow-rotate-right, the refresh arrow
    static QString xmark() { return glyph(0xF00D); }
    static QString shield() { return glyph(0xF132); }
    static QString gem() { return glyph(0xF3A5); }
    static QString star() { return glyph(0xF005); }
    static QString certificate() { return glyph(0xF0A3); } // the seal under the verified tick
    static QString check() { return glyph(0xF00C); }
    static QString award() { return glyph(0xF559); }
    static QString towerBroadcast() { return glyph(0xF519); } // live signal
    static QString link() { return glyph(0xF0C1); }
    static QString inbox() { return glyph(0xF01C); }
    static QString arrowLeft() { return glyph(0xF060); }
    static QString volumeHigh() { return glyph(0xF028); }
    static QString volumeXmark() { return glyph(0xF6A9); }
    static QString eye() { return glyph(0xF06E); }
    static QString play() { return glyph(0xF04B); }
    static QString pause() { return glyph(0xF04C); }
    static QString sliders() { return glyph(0xF1DE); } // the quality choice

    static QString glyph(char32_t codePoint) { return QString::fromUcs4(&codePoint, 1); }
};

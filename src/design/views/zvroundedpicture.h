#pragma once

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QQuickImageResponse;

// A picture cut to rounded corners with the painter, for the software renderer (which draws no
// shaders, so ZvImageCut can't). It asks the engine's image provider for an image:// `source` at
// `decodeWidth` pixels, as the Image beside it does (the app's decoded-image cache answers the second
// ask), or reads a qrc: or file: one itself, and paints it with Image's crop, fit or stretch,
// antialiased along the corners.
class ZvRoundedPicture : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(int decodeWidth READ decodeWidth WRITE setDecodeWidth NOTIFY decodeWidthChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    // Image.Stretch, Image.PreserveAspectFit or Image.PreserveAspectCrop.
    Q_PROPERTY(int fillMode READ fillMode WRITE setFillMode NOTIFY fillModeChanged)
    // Only the upper corners rounded (a picture at the top of a card whose lower part is square).
    Q_PROPERTY(bool squareBottom READ squareBottom WRITE setSquareBottom NOTIFY squareBottomChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)

public:
    explicit ZvRoundedPicture(QQuickItem *parent = nullptr);
    ~ZvRoundedPicture() override;

    QUrl source() const { return m_source; }
    void setSource(const QUrl &source);
    int decodeWidth() const { return m_decodeWidth; }
    void setDecodeWidth(int width);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    int fillMode() const { return m_fillMode; }
    void setFillMode(int mode);
    bool squareBottom() const { return m_squareBottom; }
    void setSquareBottom(bool square);
    bool loaded() const { return !m_image.isNull(); }

    void paint(QPainter *painter) override;

    // Where a picture of `picture` pixels lands in `box` for a fill mode (Image's values).
    static QRectF placed(const QSizeF &picture, const QRectF &box, int fillMode);

Q_SIGNALS:
    void sourceChanged();
    void decodeWidthChanged();
    void radiusChanged();
    void fillModeChanged();
    void squareBottomChanged();
    void loadedChanged();

protected:
    void componentComplete() override;

private:
    void request();
    void dropResponse();
    void take(const QImage &image);
    QImage readLocal() const;
    // Sets a property; true (after its signal) when the value changed.
    template<typename T>
    bool assign(T &field, const T &value, void (ZvRoundedPicture::*changed)());

    QUrl m_source;
    int m_decodeWidth = 0;
    qreal m_radius = 0;
    int m_fillMode = 2; // Image.PreserveAspectCrop
    bool m_squareBottom = false;
    QImage m_image;
    QPointer<QQuickImageResponse> m_response;
};

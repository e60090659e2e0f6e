#pragma once

#include <QMetaType>
#include <QQmlEngine>
#include <QString>
#include <functional>

// One in-app banner, fixed once made: a title, an optional message and an optional action. The action's
// label is a fixed text, or a text read anew at each look (a text of the table, so that a shown banner
// follows a language switch).
class ZvBannerData
{
    Q_GADGET
    QML_VALUE_TYPE(zvBannerData)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(QString actionLabel READ actionLabel CONSTANT)
    Q_PROPERTY(bool hasMessage READ hasMessage CONSTANT)
    Q_PROPERTY(bool showsAction READ showsAction CONSTANT)

public:
    ZvBannerData() = default;
    ZvBannerData(QString title, QString message = {}, QString actionLabel = {}, std::function<void()> onTap = {});
    ZvBannerData(QString title, QString message, std::function<QString()> actionLabel, std::function<void()> onTap);

    const QString &title() const { return m_title; }
    const QString &message() const { return m_message; }
    QString actionLabel() const { return m_labelText ? m_labelText() : m_actionLabel; }
    const std::function<void()> &onTap() const { return m_onTap; }

    // A blank message leaves the card with its title line only.
    bool hasMessage() const;
    // The action button needs both a label and something to run.
    bool showsAction() const;

private:
    QString m_title;
    QString m_message;
    QString m_actionLabel;
    std::function<QString()> m_labelText;
    std::function<void()> m_onTap;
};

Q_DECLARE_METATYPE(ZvBannerData)

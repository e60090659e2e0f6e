#pragma once

#include <QList>
#include <QMetaType>
#include <QQmlEngine>
#include <QString>
#include <QStringList>

// The notes of one build, in Persian in both languages.
struct ChangelogEntry
{
    Q_GADGET
    QML_VALUE_TYPE(changelogEntry)
    Q_PROPERTY(QString version MEMBER version CONSTANT)
    Q_PROPERTY(int code MEMBER code CONSTANT)
    Q_PROPERTY(QStringList items MEMBER items CONSTANT)

public:
    QString version; // the version name shown
    int code = 0; // the build the notes belong to
    QStringList items;

    bool operator==(const ChangelogEntry &other) const = default;
};

// The built-in release notes, newest first, and up to which build the user has seen them.
class AppChangelog
{
public:
    static const QList<ChangelogEntry> &entries();
    static int lastSeenCode();
    // Raises when the store cannot keep it.
    static void markSeen(int code);
    // The notes above the last seen build and not above `build`, newest first; none below build 1.
    static QList<ChangelogEntry> pendingForLocalBuild(int build);
};

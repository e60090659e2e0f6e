/*
 * Keeps one process-wide table of weak pointers, so a destroyed object reads as null.
 */
#include "providers.h"

QHash<const QMetaObject *, QPointer<QObject>> &Providers::table()
{
    static QHash<const QMetaObject *, QPointer<QObject>> provided;
    return provided;
}

bool Providers::provideAs(QObject *object, const QMetaObject *type)
{
    if (!object || !type)
        return false;
    auto &provided = table();
    auto it = provided.find(type);
    // Providing the same object again succeeds and another live one is refused; an entry whose
    // object has died is overwritten below.
    if (it != provided.end() && !it->isNull())
        return it->data() == object;
    provided.insert(type, object);
    return true;
}

void Providers::withdraw(QObject *object)
{
    if (!object)
        return;
    auto &provided = table();
    for (auto it = provided.begin(); it != provided.end();) {
        // One object may stand under several types, so the walk goes on after a match.
        if (it->data() == object)
            it = provided.erase(it);
        else
            ++it;
    }
}

QObject *Providers::object(const QMetaObject *type)
{
    const auto &provided = table();
    auto it = provided.find(type);
    return it == provided.end() ? nullptr : it->data();
}

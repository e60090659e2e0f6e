#pragma once

#include <QHash>
#include <QJSEngine>
#include <QObject>
#include <QPointer>
#include <type_traits>

class QQmlEngine;

// The app-wide objects by type. The app root provides each one it makes and withdraws it before it
// goes; everything else finds them here, so no state object needs to know the root.
class Providers
{
public:
    // Makes `object` the provided instance of type T (the static type: a QQmlPropertyMap, say, reports
    // a dynamic meta-object of its own). The first one stays: a later one of the same type is refused
    // (returns false).
    template<typename T>
    static bool provide(T *object)
    {
        return provideAs(object, &T::staticMetaObject);
    }
    static bool provideAs(QObject *object, const QMetaObject *type);
    // Forgets `object` wherever it is provided.
    static void withdraw(QObject *object);

    // The provided object of type T, or null.
    template<typename T>
    static T *get()
    {
        return qobject_cast<T *>(object(&T::staticMetaObject));
    }
    // The same, lent to QML: the engine never owns it.
    template<typename T>
    static T *lendToQml()
    {
        T *provided = get<T>();
        if (provided)
            QJSEngine::setObjectOwnership(provided, QJSEngine::CppOwnership);
        return provided;
    }

    static QObject *object(const QMetaObject *type);

private:
    static QHash<const QMetaObject *, QPointer<QObject>> &table();
};

// QML's singleton of type T is the provided instance. A class declares QML_ELEMENT and QML_SINGLETON,
// derives from ProvidedSingleton<T> and has no default constructor.
template<typename T>
class ProvidedSingleton
{
public:
    static T *create(QQmlEngine *, QJSEngine *)
    {
        // Qt 6.4 default-constructs a singleton whose class is default-constructible and never calls
        // create(): QML would get a copy of its own.
        static_assert(!std::is_default_constructible_v<T>,
                      "A provided singleton must not be default-constructible, or QML makes its own copy "
                      "instead of using the provided one: give its constructor a required argument.");
        return Providers::lendToQml<T>();
    }

protected:
    ProvidedSingleton() = default;
};

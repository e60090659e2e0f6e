/*
 * Checks that a list set again on RowListModel is told to its views as one removed and one
 * inserted range between the rows the two lists share at their start and end. Lists are written as
 * names parted by spaces, and rows() turns them into the maps the model holds. One table of before
 * and after lists serves two tests: setRows() listens to the model's signals, and
 * delegatesReadTheirRows() sets the same lists under a QML Instantiator and compares its
 * delegates. The last test binds the model to a signal through follow().
 */
#include "design/screen/rowlistmodel.h"

#include <QAbstractItemModelTester>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

class TestRowListModel : public QObject
{
    Q_OBJECT

    // "a b c" as rows, each a map of one text.
    static QVariantList rows(const QString &names)
    {
        QVariantList out;
        // Skipping empty parts makes "" a list of no rows, which "first rows" and "all gone" need;
        // otherwise it would be one row with an empty name.
        for (const QString &name : names.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            out << QVariantMap{{QStringLiteral("name"), name}};
        return out;
    }

private Q_SLOTS:
    // What a list set again tells its views, in order: "removed i-j", "inserted i-j" (and "changed" or
    // "reset", were they told). A row that differs is made anew: a delegate reads its row once.
    void setRows_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QStringList>("told");
        QTest::newRow("the same rows: nothing") << "a b c"
                                                << "a b c" << QStringList{};
        QTest::newRow("first rows") << ""
                                    << "a b" << QStringList{"inserted 0-1"};
        QTest::newRow("all gone") << "a b"
                                  << "" << QStringList{"removed 0-1"};
        // Row a is shared at the start and c at the end, so only row 1 goes and comes back.
        QTest::newRow("one row differs") << "a b c"
                                         << "a x c" << QStringList{"removed 1-1", "inserted 1-1"};
        QTest::newRow("a row before the others") << "a b c"
                                                 << "x a b c" << QStringList{"inserted 0-0"};
        QTest::newRow("rows after the others") << "a b"
                                               << "a b c d" << QStringList{"inserted 2-3"};
        QTest::newRow("a row out of the middle") << "a b c"
                                                 << "a c" << QStringList{"removed 1-1"};
        QTest::newRow("the last rows go") << "a b c d"
                                          << "a b" << QStringList{"removed 2-3"};
        // The shared start is a; at the end c meets d, so nothing is shared there. Rows 1-2 (b c)
        // go and 1-3 (x c d) come, so c is made anew although both lists have it.
        QTest::newRow("one changed and one more") << "a b c"
                                                  << "a x c d" << QStringList{"removed 1-2", "inserted 1-3"};
        QTest::newRow("all new, fewer") << "a b c"
                                        << "x y" << QStringList{"removed 0-2", "inserted 0-1"};
        // Adding an a at any place would give the same list. The shared start is counted first and
        // takes both old rows, so the new one is told at 2.
        QTest::newRow("a repeated row added") << "a a"
                                              << "a a a" << QStringList{"inserted 2-2"};
    }

    void setRows()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QStringList, told);
        RowListModel model;
        // Made before the first setRows, so it also checks the model's consistency while the list
        // is first filled; its findings fail the test.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Filled before the connections below, so that heard holds only what the second list
        // causes.
        model.setRows(rows(before));
        QStringList heard;
        const auto range = [](int first, int last) { return QStringLiteral("%1-%2").arg(first).arg(last); };
        connect(&model, &QAbstractItemModel::dataChanged, this, [&](const QModelIndex &first, const QModelIndex &last) {
            heard << QStringLiteral("changed ") + range(first.row(), last.row());
        });
        connect(&model, &QAbstractItemModel::rowsInserted, this,
                [&](const QModelIndex &, int first, int last) { heard << QStringLiteral("inserted ") + range(first, last); });
        connect(&model, &QAbstractItemModel::rowsRemoved, this,
                [&](const QModelIndex &, int first, int last) { heard << QStringLiteral("removed ") + range(first, last); });
        connect(&model, &QAbstractItemModel::modelReset, this, [&] { heard << QStringLiteral("reset"); });
        int counts = 0;
        connect(&model, &RowListModel::countChanged, this, [&] { ++counts; });
        int replaced = 0;
        connect(&model, &RowListModel::rowsReplaced, this, [&] { ++replaced; });

        // The return value says whether anything differed, so it is false just for the row that
        // expects no signals.
        QCOMPARE(model.setRows(rows(after)), !told.isEmpty());
        QCOMPARE(heard, told);
        QCOMPARE(model.rows(), rows(after));
        QCOMPARE(model.count(), rows(after).size());
        // The count is told once for the whole change, and not at all if it ends as it began: "a b
        // c" to "a x c" passes through two rows but ends at three, so 0.
        QCOMPARE(counts, rows(before).size() == rows(after).size() ? 0 : 1);
        // Once for each list that differs, even where rows were both removed and inserted.
        QCOMPARE(replaced, told.isEmpty() ? 0 : 1);
        for (int i = 0; i < model.count(); ++i)
            QCOMPARE(model.data(model.index(i), Qt::UserRole), rows(after).at(i));
    }

    // Delegates as QML makes them, for the same lists: each reads its own row and place, and the
    // delegate of a row kept at either end is the one it had.
    void delegatesReadTheirRows_data() { setRows_data(); }

    void delegatesReadTheirRows()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        RowListModel model;
        model.setRows(rows(before));
        QQmlEngine engine;
        QQmlComponent component(&engine);
        // Required properties make the model supply modelData and index for each delegate.
        // QtObject delegates need no window, so the test runs without a GUI.
        component.setData(R"(
            import QtQml
            import QtQml.Models
            Instantiator {
                delegate: QtObject {
                    required property var modelData
                    required property int index
                    readonly property string name: modelData.name
                }
            })",
                          QUrl());
        // The model is set at creation, so the first delegates exist when this returns. Declared
        // after the model and the engine, the Instantiator is destroyed before them.
        std::unique_ptr<QObject> made(component.createWithInitialProperties({{"model", QVariant::fromValue(&model)}}));
        QVERIFY2(made, qPrintable(component.errorString()));
        // Asks the Instantiator anew on each call. Its objectAt is reached by name; a call that
        // fails leaves a null in the list.
        const auto delegates = [&] {
            QList<QObject *> out;
            for (int i = 0; i < made->property("count").toInt(); ++i) {
                QObject *delegate = nullptr;
                QMetaObject::invokeMethod(made.get(), "objectAt", Q_RETURN_ARG(QObject *, delegate), Q_ARG(int, i));
                out << delegate;
            }
            return out;
        };
        // Later only the pointers of kept rows are compared, as the delegate of a removed row may
        // be deleted by then.
        const QList<QObject *> first = delegates();

        model.setRows(rows(after));
        const QList<QObject *> now = delegates();
        const QStringList names = after.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QCOMPARE(now.size(), names.size());
        for (int i = 0; i < now.size(); ++i) {
            QVERIFY(now.at(i));
            QCOMPARE(now.at(i)->property("name").toString(), names.at(i));
            // A kept delegate must follow its row: in "a b c" to "x a b c" the one for a goes from
            // index 0 to 1.
            QCOMPARE(now.at(i)->property("index").toInt(), i);
        }
        // What the two lists share at their start and at their end kept its delegates.
        const QStringList old = before.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        qsizetype head = 0;
        while (head < std::min(old.size(), names.size()) && old.at(head) == names.at(head)) {
            QCOMPARE(now.at(head), first.at(head));
            ++head;
        }
        // Taking head off the bound keeps a row from being counted at both ends. For "a a" to "a a
        // a" head is 2 and no tail is left; for "a b c" to "a c" head is 1, and the new delegate 1
        // must be the old delegate 2.
        for (qsizetype tail = 1; tail <= std::min(old.size(), names.size()) - head && old.at(old.size() - tail) == names.at(names.size() - tail); ++tail)
            QCOMPARE(now.at(names.size() - tail), first.at(old.size() - tail));
    }

    // A screen's list follows its signal, set at once and again on each.
    void followsItsSource()
    {
        QObject source;
        QVariantList now = rows("a b");
        RowListModel model;
        // The lambda captures now by reference, so each signal reads the list as it is then.
        model.follow(&source, &QObject::objectNameChanged, [&] { return now; });
        QCOMPARE(model.rows(), rows("a b"));
        now = rows("a c");
        // The signal comes only when the name differs; the source starts with none, so this sends
        // it.
        source.setObjectName(QStringLiteral("again"));
        QCOMPARE(model.rows(), rows("a c"));
    }
};

QTEST_GUILESS_MAIN(TestRowListModel)
#include "tst_rowlistmodel.moc"

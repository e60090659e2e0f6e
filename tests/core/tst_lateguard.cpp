#include "core/async/lateguard.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QTest>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

#include "support/testenv.h"

namespace {
// What the owner waits for. A signal of its own: Qt hands a private signal's tag (objectNameChanged's)
// to a connected functor as a null reference, which the undefined-behaviour sanitizer rightly reports.
class Gate : public QObject
{
    Q_OBJECT
public:
    void open() { Q_EMIT opened(); }
Q_SIGNALS:
    void opened();
};

// An owner as the view-models are: a generation member bumped whenever a newer load starts.
class Owner : public QObject
{
    Q_OBJECT
public:
    quint64 generation = 0;

    // A coroutine member as the app writes them: guard, suspend, then ask whether to apply.
    QCoro::Task<bool> loadAfter(Gate *gate)
    {
        const LateGuard guard(this, generation);
        co_await qCoro(gate, &Gate::opened);
        co_return guard.alive();
    }
};

// Holds an object on a page of its own, so that once the object is gone the page can be made
// unreadable: any later read of the object's memory then crashes instead of passing unnoticed.
class GuardPage
{
public:
    GuardPage()
        : m_size(size_t(sysconf(_SC_PAGESIZE)))
        , m_page(mmap(nullptr, m_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0))
    {
        if (sizeof(Owner) > m_size || m_page == MAP_FAILED)
            qFatal("no page for the owner");
    }
    ~GuardPage() { munmap(m_page, m_size); }

    Owner *make() { return new (m_page) Owner; }
    void destroyAndSeal(Owner *owner)
    {
        owner->~Owner();
        mprotect(m_page, m_size, PROT_NONE);
    }

private:
    size_t m_size;
    void *m_page;
};
} // namespace

class TestLateGuard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aliveWhileNothingChanged()
    {
        Owner owner;
        owner.generation = 3;
        const LateGuard plain(&owner);
        const LateGuard withGeneration(&owner, owner.generation);
        QVERIFY(plain.alive());
        QVERIFY(withGeneration.alive());
        QVERIFY(bool(withGeneration));
    }

    void deadAfterTheGenerationMovesOn()
    {
        Owner owner;
        const LateGuard guard(&owner, owner.generation);
        const LateGuard plain(&owner);
        ++owner.generation;
        QVERIFY(!guard.alive());
        QVERIFY(!guard);
        // Without a generation only the owner's life counts.
        QVERIFY(plain.alive());
    }

    void deadAfterTheOwnerIsDeleted()
    {
        GuardPage page;
        Owner *owner = page.make();
        owner->generation = 7;
        const LateGuard plain(owner);
        const LateGuard withGeneration(owner, owner->generation);
        QVERIFY(withGeneration.alive());
        page.destroyAndSeal(owner);
        QVERIFY(!plain.alive());
        // The generation lived inside the owner: reading it now would fault on the sealed page.
        QVERIFY(!withGeneration.alive());
    }

    void nullOwnerIsNeverAlive()
    {
        const quint64 generation = 0;
        QVERIFY(!LateGuard(nullptr).alive());
        QVERIFY(!LateGuard(nullptr, generation).alive());
    }

    void acrossACoAwait_data()
    {
        QTest::addColumn<QString>("whileSuspended");
        QTest::addColumn<bool>("alive");
        QTest::newRow("nothing happens") << "nothing" << true;
        QTest::newRow("a newer load starts") << "bump" << false;
        QTest::newRow("the owner is deleted") << "delete" << false;
    }

    void acrossACoAwait()
    {
        QFETCH(QString, whileSuspended);
        QFETCH(bool, alive);
        Gate gate;
        GuardPage page;
        Owner *owner = page.make();
        QCoro::Task<bool> task = owner->loadAfter(&gate);
        QVERIFY(!task.isReady());
        const bool deleted = whileSuspended == QLatin1String("delete");
        if (whileSuspended == QLatin1String("bump"))
            ++owner->generation;
        else if (deleted)
            page.destroyAndSeal(owner);
        gate.open();
        QCOMPARE(runSync(std::move(task)), alive);
        if (!deleted)
            owner->~Owner();
    }
};

QTEST_GUILESS_MAIN(TestLateGuard)
#include "tst_lateguard.moc"

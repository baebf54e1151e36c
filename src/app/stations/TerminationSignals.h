#pragma once
// SIGTERM and SIGINT (a desktop logout, Ctrl+C in a terminal) as a Qt signal on the event
// loop. The handler only writes a byte into a socket pair; a socket notifier reads it on the
// event loop, where anything may be done.

#include <QObject>

class QSocketNotifier;

class TerminationSignals final : public QObject {
    Q_OBJECT
public:
    // One a program: it installs the process's handlers, and restores the default ones when
    // it goes.
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    bool installed() const { return notifier_ != nullptr; }

signals:
    void terminationRequested(int signalNumber);

private:
    QSocketNotifier* notifier_ = nullptr;
};

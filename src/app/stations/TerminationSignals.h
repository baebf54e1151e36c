#pragma once
// The system's request to end the program (SIGTERM and SIGINT: a desktop logout, Ctrl+C in a
// terminal; on Windows the console's Ctrl+C, close, log-off and shutdown events and the end of
// the session) as a Qt signal on the event loop, where anything may be done. On POSIX the
// handler only writes a byte into a socket pair that a socket notifier reads; on Windows see
// TerminationSignalsWindows.cpp.

#include <QObject>

class TerminationSignals final : public QObject {
    Q_OBJECT
public:
    // One a program: it installs the process's handlers, and restores the default ones when
    // it goes.
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    bool installed() const { return listener_ != nullptr; }

signals:
    // SIGTERM for a logout or shutdown, SIGINT for Ctrl+C. On Windows the program ends soon
    // after the handlers return: what must reach the disk is written by them.
    void terminationRequested(int signalNumber);

private:
    // What hears the system: a socket notifier, or on Windows a filter of the native events.
    QObject* listener_ = nullptr;
};

#include "app/stations/TerminationSignals.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QMetaObject>

#include <windows.h>

#include <csignal>

namespace {

TerminationSignals* instance = nullptr;
// Set once the event loop has handled a console event: the console handler runs on a thread
// of its own, and the system ends the process when it returns.
HANDLE handled = nullptr;

BOOL WINAPI onConsoleEvent(DWORD event)
{
    if (instance == nullptr)
        return FALSE;
    const int signalNumber = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? SIGINT : SIGTERM;
    ResetEvent(handled);
    QMetaObject::invokeMethod(
        instance,
        [signalNumber] {
            emit instance->terminationRequested(signalNumber);
            SetEvent(handled);
        },
        Qt::QueuedConnection);
    // Windows allows about five seconds after a close, log-off or shutdown event.
    WaitForSingleObject(handled, 4000);
    return TRUE;
}

// The end of the session reaches a program with windows as WM_ENDSESSION to each of them; the
// process may end as soon as the message is answered, so the signal is emitted right here.
class SessionEndFilter final : public QObject, public QAbstractNativeEventFilter {
public:
    explicit SessionEndFilter(TerminationSignals* owner) : QObject(owner), owner_(owner) { }
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "windows_generic_MSG")
            return false;
        const MSG* msg = static_cast<const MSG*>(message);
        if (msg->message == WM_ENDSESSION && msg->wParam != FALSE && !ended_) {
            ended_ = true;
            emit owner_->terminationRequested(SIGTERM);
        }
        return false;
    }

private:
    TerminationSignals* owner_;
    bool ended_ = false;
};

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    if (instance != nullptr)
        return;
    handled = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (handled == nullptr)
        return;
    instance = this;
    auto* filter = new SessionEndFilter(this);
    listener_ = filter;
    QCoreApplication::instance()->installNativeEventFilter(filter);
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

TerminationSignals::~TerminationSignals()
{
    if (!listener_)
        return;
    SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    QCoreApplication::instance()->removeNativeEventFilter(
        static_cast<SessionEndFilter*>(listener_));
    delete listener_;
    instance = nullptr;
    CloseHandle(handled);
    handled = nullptr;
}

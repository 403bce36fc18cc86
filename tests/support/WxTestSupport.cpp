/*
 * Runs the event loop for tests and swaps global hooks and log targets for a scope. The guard
 * publishes itself through a static pointer, through which AllowRealModal takes it out of the
 * modal hooks and later puts it back. Log capture restores the previous target before it deletes
 * its own.
 */
#include "WxTestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/log.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

bool yieldUntil(const std::function<bool()>& condition, int timeoutMs)
{
    wxStopWatch watch;
    while (!condition()) {
        // The condition is tested before the clock, so one that already holds succeeds even with a
        // timeout of zero.
        if (watch.Time() > timeoutMs)
            return false;
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
        wxMilliSleep(5);
    }
    return true;
}

void yieldFor(int milliseconds)
{
    wxStopWatch watch;
    // The extra second leaves the condition, not the timeout, to end the wait.
    yieldUntil([&] { return watch.Time() >= milliseconds; }, milliseconds + 1000);
}

UnexpectedDialogGuard* UnexpectedDialogGuard::s_instance = nullptr;

UnexpectedDialogGuard::UnexpectedDialogGuard()
{
    s_instance = this;
    Register();
}

UnexpectedDialogGuard::~UnexpectedDialogGuard()
{
    s_instance = nullptr;
}

int UnexpectedDialogGuard::Enter(wxDialog* dialog)
{
    ADD_FAILURE() << "unexpected modal dialog \"" << dialog->GetTitle() << "\"";
    return wxID_CANCEL;
}

AllowRealModal::AllowRealModal()
{
    if (UnexpectedDialogGuard::instance())
        UnexpectedDialogGuard::instance()->Unregister();
}

AllowRealModal::~AllowRealModal()
{
    if (UnexpectedDialogGuard::instance())
        UnexpectedDialogGuard::instance()->Register();
}

class LogCapture::Target : public wxLog
{
public:
    wxString text;

protected:
    void DoLogTextAtLevel(wxLogLevel, const wxString& msg) override { text += msg + "\n"; }
};

LogCapture::LogCapture() : m_target(new Target), m_previous(wxLog::SetActiveTarget(m_target)) {}

LogCapture::~LogCapture()
{
    wxLog::SetActiveTarget(m_previous);
    delete m_target;
}

wxString LogCapture::text() const
{
    // wxLog may hold back messages until a flush, so the text is read after one.
    wxLog::FlushActive();
    return m_target->text;
}

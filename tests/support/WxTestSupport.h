// Helpers shared by the GUI tests.
#pragma once

#include <functional>
#include <wx/modalhook.h>
#include <wx/string.h>

// Runs the event loop until the condition holds or the time runs out; returns the condition.
bool yieldUntil(const std::function<bool()>& condition, int timeoutMs = 5000);

// Processes pending events for a short moment, for checks that something did not happen.
void yieldFor(int milliseconds);

// Installed for the whole test run: a modal dialog that no wxTEST_DIALOG expectation answered
// fails the test and is cancelled instead of being shown.
class UnexpectedDialogGuard : public wxModalDialogHook
{
public:
    UnexpectedDialogGuard();
    ~UnexpectedDialogGuard() override;

    static UnexpectedDialogGuard* instance() { return s_instance; }

protected:
    int Enter(wxDialog* dialog) override;

private:
    static UnexpectedDialogGuard* s_instance;
};

// Lets a test show a dialog for real (to see its show and hide events) and end it from
// inside its modal loop.
class AllowRealModal
{
public:
    AllowRealModal();
    ~AllowRealModal();
};

// Collects the text of every log message while it is alive, and restores the previous target.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    wxString text() const;

private:
    class Target;
    Target* m_target;
    class wxLog* m_previous;
};

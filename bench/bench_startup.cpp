// Start-up benchmark: the time from process start to the end of the first paint of the main
// window, and the peak memory, of the launcher beside a bare borderless 480 x 360 frame that
// paints the same picture. Each run is a fresh process started in the game folder.
//
//   bench_startup [GAME_FOLDER [RUNS]]     (on an X display; the folder defaults to the demo)
#include "LauncherApp.h"

#include <wx/dcclient.h>
#include <wx/eventfilter.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Carries the number of the pipe's write end from measure to the child. Its presence is also part
// of how main tells a child from the process that was started by hand.
const char* const reportVariable = "BENCH_REPORT_FD";

// This clock is common to all processes of the machine, so a moment taken in the child can be set
// against one taken in the parent.
long long monotonicNanoseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// The least a program needs to show the picture the way the launcher does.
class BareFrame : public wxFrame
{
public:
    // The picture is looked up in the current folder, which measure sets before it starts the
    // child.
    BareFrame()
        : wxFrame(nullptr, wxID_ANY, "Bare frame", wxDefaultPosition, wxSize(480, 360),
                  wxCLIP_CHILDREN | wxBORDER_NONE),
          m_image("launchermn.jpg", wxBITMAP_TYPE_JPEG)
    {
    }

private:
    void onPaint(wxPaintEvent&)
    {
        wxPaintDC dc(this);
        const wxSize size = dc.GetSize();
        // The picture is scaled on the first paint, once the size of the drawing area is known,
        // and the bitmap is kept for later paints.
        if (!m_bitmap.IsOk() && m_image.IsOk())
            m_bitmap = wxBitmap(m_image.Scale(size.x, size.y, wxIMAGE_QUALITY_NORMAL));
        if (m_bitmap.IsOk())
            dc.DrawBitmap(m_bitmap, 0, 0, false);
    }

    wxImage m_image;
    wxBitmap m_bitmap;

    wxDECLARE_EVENT_TABLE();
};

wxBEGIN_EVENT_TABLE(BareFrame, wxFrame)
    EVT_PAINT(BareFrame::onPaint)
wxEND_EVENT_TABLE()

class BareApp : public wxApp
{
public:
    bool OnInit() override
    {
        // The JPEG handler must be registered before BareFrame is made, because its constructor
        // loads the picture.
        wxInitAllImageHandlers();
        auto frame = new BareFrame;
        frame->Centre(wxBOTH | wxCENTRE_ON_SCREEN);
        frame->Show(true);
        return true;
    }
};

// Writes the moment the first paint of a top-level window has been handled to the report
// descriptor, then ends the program.
class FirstPaintReporter : public wxEventFilter
{
public:
    explicit FirstPaintReporter(int descriptor) : m_descriptor(descriptor) {}

    // A filter sees an event before its handler does. Queuing the report puts it after the paint
    // handler has returned, so the time includes the drawing. Event_Skip lets the event take its
    // usual course.
    int FilterEvent(wxEvent& event) override
    {
        if (!m_seen && event.GetEventType() == wxEVT_PAINT &&
            dynamic_cast<wxTopLevelWindow*>(event.GetEventObject())) {
            // Set at once, so a second paint arriving before the queued report runs does not queue
            // another.
            m_seen = true;
            wxTheApp->CallAfter([this] { report(); });
        }
        return Event_Skip;
    }

private:
    void report()
    {
        const long long paintedAt = monotonicNanoseconds();
        if (write(m_descriptor, &paintedAt, sizeof paintedAt) != sizeof paintedAt)
            std::perror("bench_startup: report");
        // Ends the event loop, which lets wxEntry return in runChild and the child exit normally.
        wxTheApp->ExitMainLoop();
    }

    int m_descriptor;
    bool m_seen = false;
};

// Runs one of the two programs inside the child. The filter is in place before wxEntry, so the
// first paint cannot be missed, and it is removed before reporter goes out of scope. main has
// already made sure that the variable exists.
int runChild(char* program, bool bare)
{
    FirstPaintReporter reporter(std::atoi(std::getenv(reportVariable)));
    wxEvtHandler::AddFilter(&reporter);
    // An instance set before wxEntry is used in place of the application that the launcher
    // registers.
    if (bare)
        wxApp::SetInstance(new BareApp);
    // The launcher takes no arguments of its own: the child sees only its name.
    int argc = 1;
    char* argv[] = {program, nullptr};
    const int status = wxEntry(argc, argv);
    wxEvtHandler::RemoveFilter(&reporter);
    return status;
}

struct Sample
{
    double milliseconds;
    double peakMiB;
};

// Starts this same program in the given mode and fills sample; false means that a step failed,
// nothing was painted or the child exited with an error. The clock starts before fork, so process
// creation and program loading are part of the figure.
bool measure(const std::string& self, const char* mode, const std::string& folder, Sample& sample)
{
    int report[2];
    if (pipe(report) != 0)
        return false;
    const long long startedAt = monotonicNanoseconds();
    const pid_t child = fork();
    // The child leaves through _exit on failure, so the parent's buffered output and exit handlers
    // are not run a second time. The write end of the pipe stays open across execl.
    if (child == 0) {
        close(report[0]);
        if (chdir(folder.c_str()) != 0)
            _exit(127);
        setenv(reportVariable, std::to_string(report[1]).c_str(), 1);
        execl(self.c_str(), self.c_str(), mode, static_cast<char*>(nullptr));
        _exit(127);
    }
    // With the parent's copy closed, a child that dies without reporting ends the read below with
    // 0 bytes instead of blocking it.
    close(report[1]);
    long long paintedAt = 0;
    const bool painted = read(report[0], &paintedAt, sizeof paintedAt) == sizeof paintedAt;
    close(report[0]);
    int status = 0;
    rusage usage{};
    // painted is tested last, so a child that reported nothing is still waited for. wait4 gives
    // the usage of this one child.
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !painted)
        return false;
    sample.milliseconds = (paintedAt - startedAt) / 1e6;
    // Linux reports ru_maxrss in KiB.
    sample.peakMiB = usage.ru_maxrss / 1024.0;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Sorts its own copy and needs at least one value. 21 values give the one at index 10; an even
// count gives the upper of the two middle values.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Figures
{
    std::vector<double> milliseconds;
    std::vector<double> peakMiB;

    void print(const char* name) const
    {
        std::printf("%-10s first paint: median %7.1f ms, best %7.1f ms;   peak memory: median "
                    "%6.1f MiB\n",
                    name, median(milliseconds),
                    *std::min_element(milliseconds.begin(), milliseconds.end()), median(peakMiB));
    }
};

} // namespace

int main(int argc, char** argv)
{
    // Both conditions are needed: without the variable, a single argument is the game folder.
    if (argc == 2 && std::getenv(reportVariable)) {
        if (std::strcmp(argv[1], "--launcher") == 0)
            return runChild(argv[0], false);
        if (std::strcmp(argv[1], "--bare") == 0)
            return runChild(argv[0], true);
    }
    // An absolute path, because the child changes its folder before execl and a relative one would
    // no longer lead here.
    const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe");
    const std::string folder =
        argc > 1 ? argv[1] : (self.parent_path().parent_path() / "demo" / "game").string();
    // Text that is no number becomes 0 and is raised to 1, so the medians have a value to work on.
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 21;
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "bench_startup needs an X display (scripts/with-display.sh)\n");
        return 2;
    }

    Figures launcher, bare;
    // Two warm-up rounds come first: 21 runs mean 23 passes, the passes at -2 and -1 being
    // measured but not kept.
    for (int run = -2; run < runs; ++run) {
        Sample launcherSample{}, bareSample{};
        if (!measure(self, "--launcher", folder, launcherSample) ||
            !measure(self, "--bare", folder, bareSample)) {
            std::fprintf(stderr, "bench_startup: a run in %s failed\n", folder.c_str());
            return 1;
        }
        if (run < 0)
            continue; // warming the file cache
        launcher.milliseconds.push_back(launcherSample.milliseconds);
        launcher.peakMiB.push_back(launcherSample.peakMiB);
        bare.milliseconds.push_back(bareSample.milliseconds);
        bare.peakMiB.push_back(bareSample.peakMiB);
    }

    std::printf("%d runs each, in %s\n", runs, folder.c_str());
    launcher.print("launcher");
    bare.print("bare frame");
    const double ratio = median(launcher.milliseconds) / median(bare.milliseconds);
    const double extra = median(launcher.peakMiB) - median(bare.peakMiB);
    // The goals are judged on the unrounded figures: a ratio of 1.1504 prints as 1.150 and still
    // counts as missed. A missed goal does not change the exit code.
    std::printf("time: %.3f x the bare frame (goal: at most 1.15 x)   %s\n", ratio,
                ratio <= 1.15 ? "met" : "MISSED");
    std::printf("memory: %+.1f MiB beside the bare frame (goal: at most 4 MiB)   %s\n", extra,
                extra <= 4.0 ? "met" : "MISSED");
    return 0;
}
